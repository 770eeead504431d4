/*
 * Supplies texts in three languages from two sources. The built-in table is compiled in;
 * LoadUiTexts copies one of its columns into UiTexts, and UiText hands out the slots from there.
 * The other source is language_table, read one text at a time by DbGetTranslate and Translate,
 * read as a whole by QDbGetLanguage and changed by QDbSaveLanguage. Translate asks the database on
 * each call and keeps no cache, whereas a change of LangDefault reaches UiTexts only when
 * LoadUiTexts runs again.
 */
#include "common/translations.h"

#include <cstring>
#include <string_view>

#include "common/db_access.h"
#include "common/db_core.h"
#include "common/params.h"
#include "common/text.h"
#include "common/trace.h"
#include "platform/sql/text.h"

char UiTexts[kUiTextCount][kUiTextSize] = {};

namespace {

// One interface text in the three languages; LoadUiTexts picks one of the members for the whole
// table.
struct UiTextRow {
    const char* en;
    const char* slo;
    const char* cro;
};

// The position in the table is the slot number less one, so a row inserted or removed in the
// middle would shift the texts of the slots after it. The empty rows 30 to 32 keep the later
// numbers in place. With fewer rows than kUiTextCount the remaining pointers would be null and the
// check below could not be evaluated, so the program would not compile.
constexpr UiTextRow kUiTextTable[kUiTextCount] = {
    {"Bangle must be activated ???", "Zapestnica mora biti aktivna???", "Narukvica mora biti aktivna ???"},  // 1
    {"Change bangle", "Zamenjajte zapestnico", "Zamjenite narukvicu"},  // 2
    {"Bangle can be coded", "Zapestnica se lahko kodira", "Narukvica se može kodirati"},  // 3
    {"?** Locker **?", "?** Omarica **?", "?** Ormarić **?"},  // 4
    {"?** Must be activated **?", "?** Morate je aktivirati **?", "?** Morate je aktivirati **?"},  // 5
    {"Bangle not deleted !!", "Brisanje zapestnice ni uspelo !!", "Brisanje narukvice nije uspjelo !!"},  // 6
    {"Bangle not coded !!", "Knjiženje zapestnice ni uspelo !!", "Knjiženje narukvice nije uspjelo !!"},  // 7
    {"Bangle not for coding !!", "Zapestnica ni za kodiranje !!", "Narukvica nije za kodiranje !!"},  // 8
    {"Put bangle for", "Stavite zapestnico za", "Stavite narukvicu za"},  // 9
    {"STOP CODING", "PRENEHANJE KNJIŽENJA ", "PREKID KNJIŽENA"},  // 10
    {"D E B T H", "D O L G", "D U G"},  // 11
    {"G U E S T", "G O S T", "G O S T"},  // 12
    {"Locker is closed", "Zaprta omarica številka", "Zatvoren ormarić broj"},  // 13
    {"Bangle no:", "Št. zapestnice:", "Narukvica br."},  // 14
    {"Change Bangle - Bangle have Debth or Locker ??", "Zamenjajte zapestnico - Dolg ali zaklenjeno omarico !!", "Zamjenite narukvicu - Ima dug ili ormarić ??"},  // 15
    {"Bangle is not readable ..", "Učitanje ure nije uspelo ..", "Učitanje narukvice nije uspjelo .."},  // 16
    {"*Search*", "*Pregledovanje*", "*Pretraživanje*"},  // 17
    {"*By code*", "*Po šifri*", "*Po šifri*"},  // 18
    {"*By name*", "*Po nazivu*", "*Po nazivu*"},  // 19
    {"Join paym.", "Skupaj pla.", "Skupa napl."},  // 20
    {"TOGETHER", "SKUPAJ", "UKUPNO"},  // 21
    {"Desk for bill only", "Miza je samo za račun", "Stol je samo za račun"},  // 22
    {"Bill is empty", "Račun nima postavke", "Račun nema stavke ????"},  // 23
    {"Client unknown", "Neznan klijent", "Nepoznat klijent"},  // 24
    {"Out off date", "Pretečen datum", "Istekao datum"},  // 25
    {"Rest items, checkup on F9 !!", "Ostanek kosi, blagajna - videti F9 !!", "Ostale stavke, blagajna - vidjeti F9 !!"},  // 26
    {"Partner unknow", "Neznan partner", "Nepoznat partner"},  // 27
    {"CHANGED", "SPREMEMBA", "I Z M J E N A"},  // 28
    {"Point", "Točke", "Bodovi"},  // 29
    {"", "", ""},  // 30
    {"", "", ""},  // 31
    {"", "", ""},  // 32
    {"Error taskable part of bill!", "Error davek sposoben del z računa!!", "Error oporezivi dio računa!"},  // 33
    {"Way of payment", "Načini plačila", "Načini plaćanja"},  // 34
    {"Tip", "Napitnina", "Napojnica"},  // 35
    {"Chose Table", "Izbrati za namizen", "Odaberi stol"},  // 36
    {"Maintance with cash register", "Upravljanje z blagajno", "Rukovanje blagajnom"},  // 37
    {"Days reports", "Dnevna poročila", "Dnevni izvještaji"},  // 38
    {"Reports from arhiv", "Arhivska poročila", "Arhivski izvještaji"},  // 39
    {"QUIT", "IZHOD", "IZLAZ"},  // 40
    {"Z - FINISH OF ACCOUNT", "Z - ZAKLJUČNI OBRAČUN", "Z - KONAČAN OBRAČUN"},  // 41
    {"X - TEMPORALY ACCOUNT", "X - ZAČASNI OBRAČUN", "X - PRIVREMEN OBRAČUN"},  // 42
    {"X - OPERATERS", "X- OPERATERJA", "X - DJELATNIKA"},  // 43
    {"REPORT OF PAYMENT WAY", "PREGLED PLAČIL", "PREGLED PLAĆANJA"},  // 44
    {"REPORT OF GOODS", "MATERIALNI IZPIS", "MATERIJALAN ISPIS"},  // 45
    {"DAYS BILL REPORT", "IZPIS DNEVNIH RAČUNOV", "ISPIS DNEVNIH RAČUNA"},  // 46
    {"TRANSFER DATA", "PRENOS PROMETA", "PRIJENOS PROMETA"},  // 47
    {"ACCOUNT Z - FROMA ARHIV", "IZPIS Z - IZ ARHIVE", "ŠTAMPA  Z - IZ ARHIVE"},  // 48
    {"DAY BILLS FROM ARHIV", "- KONTROLNI IZPIS", "KONTROLNA TRAKA"},  // 49
    {"BILL FROM ARHIV", "IZPIS RAČUNOV", "ŠTAMPA RAČUNA"},  // 50
    {"WAIT - PRIPARE THE ACCOUNT", "Wait - working!!", "PRIČEKAJTE - PRIPREMAM OBRAČUN"},  // 51
    {"YOU CANN'T FINISH THE ACCOUNT BECAUSE THERE ARE\nOPEN BILLS", "ERROR --> OTPRTE MIZE", "Error --> POSTOJE OTVORENE STAVKE"},  // 52
    {"The bill is empty ???", "Nima stavke ???", "Nepostoje stavke računa ???"},  // 53
    {"String lenght must be 12 character!!", "12 karaktera .", "Dužina mora biti 12 karaktera ."},  // 54
    {"String lenght must be 8 character!!", "8 karaktera .", "Dužina mora biti 8 karaktera ."},  // 55
    {"Print day bills !!", "Izpis dnevnih računov !!", "Štampa dnevnih računa !!"},  // 56
};

// Checks all texts while compiling. It counts bytes, not letters, so a letter such as č takes two
// in UTF-8. A text may have at most 63 bytes, because the slot of 64 also holds the terminating
// zero; the English text of slot 52 has 58 and fits.
constexpr bool UiTextsFit() {
    for (const UiTextRow& row : kUiTextTable) {
        for (const char* text : {row.en, row.slo, row.cro}) {
            if (std::string_view(text).size() >= kUiTextSize) {
                return false;
            }
        }
    }
    return true;
}
static_assert(UiTextsFit(), "every interface text fits its slot");


}  // namespace

// Slots count from 1 and the array from 0, so slot 56 is the element with index 55. The returned
// pointer leads into UiTexts itself, and a later LoadUiTexts changes the text behind it.
const char* UiText(int slot) {
    if (slot < 1 || slot > kUiTextCount) {
        return "";
    }
    return UiTexts[slot - 1];
}

// A null language is taken as an empty code and so ends in Croatian like any other unknown code.
void LoadUiTexts(const char* language) {
    std::string_view lang(language != nullptr ? language : "");
    for (int i = 0; i < kUiTextCount; ++i) {
        const UiTextRow& row = kUiTextTable[i];
        // The comparison is exact: "en" or "EN " with a blank would give Croatian.
        const char* text = lang == "EN" ? row.en : lang == "SLO" ? row.slo : row.cro;
        // Copies the text with its terminating zero. No length is checked here, because the
        // static_assert above has already proved that each text fits its slot.
        std::memcpy(UiTexts[i], text, std::strlen(text) + 1);
    }
}

void LoadUiTexts() {
    LoadUiTexts(qparams.LangDefault);
}

// Looks up one text by its three keys. The connection argument is not used. The value is read into
// a local buffer first, so that a failed read cannot leave half a result in the caller's text.
int DbGetTranslate(DbConnection*, const char* form, const char* variable, const char* language, char* text) {
    char lang[4], formKey[4], varKey[16];
    char found[256] = "";
    dbaccess::CopyKey(lang, language);
    dbaccess::CopyKey(formKey, form);
    dbaccess::CopyKey(varKey, variable);
    // The error text stays in this function; the caller gets only the 0 and cannot tell a missing
    // row from a failed read.
    char errmsg[kErrMsgSize];
    static const dbaccess::RowSpec spec{
        .name = "DbGetTranslate",
        .sql = "  SELECT COALESCE(var_value, '') FROM language_table WHERE jezik = @p1 AND form_name = @p2 "
               "AND var_name = @p3 ",
        .errorText = "",
        .enterTrace = "DbGetTranslate() BEG",
        .exitTrace = "DbGetTranslate(), ok = %d  END",
    };
    int result = dbaccess::ReadRow(spec, {sql::Out(found)}, {sql::In(lang), sql::In(formKey), sql::In(varKey)}, errmsg,
                                   dbaccess::NoRow::Fails);
    if (result == 1) {
        // Copies all 256 bytes and not just the text up to its end, so a smaller buffer at the
        // caller would be overrun even by a short text.
        std::memcpy(text, found, sizeof found);
    }
    return result;
}

// Places the default in the buffer first and lets DbGetTranslate overwrite it. Since that function
// leaves the buffer alone on failure, its result needs no check. A row that exists with an empty
// text does replace the default, and the result is then empty.
const char* Translate(const char* form, const char* variable, const char* defaultText) {
    // Shared by all calls: a caller that needs two translations at once must copy the first before
    // asking for the second.
    static char buffer[256];
    sql::CopyText(buffer, sizeof buffer, defaultText != nullptr ? defaultText : "", sizeof buffer);
    char formKey[4], varKey[16], lang[4];
    dbaccess::CopyKey(formKey, form);
    dbaccess::CopyKey(varKey, variable);
    dbaccess::CopyKey(lang, qparams.LangDefault);
    DbGetTranslate(&g_dbConnection, formKey, varKey, lang, buffer);
    // Cuts blanks and tabs from the end, from the default as well as from a stored text: "Total
    // \t" becomes "Total". The test for n > 0 stops the loop at the start of a text that is all
    // blanks.
    size_t n = std::strlen(buffer);
    while (n > 0 && (buffer[n - 1] == ' ' || buffer[n - 1] == '\t')) {
        buffer[--n] = '\0';
    }
    return buffer;
}

int QDbGetLanguage(DbConnection*, ListAnchor* list, char* errmsg) {
    static const dbaccess::ReadSpec spec{
        .name = "QDbGetLanguage",
        .cursor = "llanguage_cursor",
        .sql = "/* llanguage_cursor 22 nohold */ SELECT jezik, form_name, var_name, var_value FROM language_table "
               "ORDER BY form_name, var_name, jezik ",
        .errorText = "Error reading language  :\n %s",
        .enterTrace = "QDbGetLanguage() BEG",
        .exitTrace = "QDbGetLanguage(), ok = %d  END",
    };
    // The texts are trimmed in the row handler, before Append puts the row into the list.
    return dbaccess::ReadList<TranslationRec>(spec, kTranslationFields, list, {}, errmsg, [](TranslationRec& row) {
        StrTrim(row.jezik, 0);
        StrTrim(row.form_name, 0);
        StrTrim(row.var_name, 0);
        StrTrim(row.var_value, 0);
        return dbaccess::RowAction::Append;
    });
}

// Runs the one statement that belongs to the mode and leaves the outcome to Finish().
int QDbSaveLanguage(DbConnection* conn, const char* language, const char* form, const char* variable,
                    const char* text, int mode, char* errmsg) {
    char lang[4], formKey[4], varKey[16], value[511];
    dbaccess::CopyKey(lang, language);
    dbaccess::CopyKey(formKey, form);
    dbaccess::CopyKey(varKey, variable);
    // A null text is stored as an empty one. The limit of 255 counts characters; at two bytes each
    // they take 510 bytes, and with the terminating zero they fill the 511 of the buffer.
    sql::CopyText(value, sizeof value, text != nullptr ? text : "", 255);
    static const dbaccess::WriteSpec spec{
        .name = "QDbSaveLanguage",
        .nameInErrmsg = true,
        .beginFailTrace = "QDbSaveLanguage(), ok = 0",
        .endFailTrace = "",
        .enterTrace = "",
        .exitTrace = "QDbSaveLanguage(), ok = %d",
    };
    dbaccess::Writer w(spec, conn, errmsg);
    switch (mode) {
        case 1:
            // The order of the bound values follows the numbers in each statement: here the text
            // is @p1 and the keys come after it, while the insert below has the keys first and the
            // text as @p4.
            w.Run("  UPDATE language_table SET var_value = @p1 WHERE jezik = @p2 AND form_name = @p3 AND var_name = @p4 ",
                  {sql::In(value), sql::In(lang), sql::In(formKey), sql::In(varKey)},
                  "Error on update language:\n %s");
            break;
        case 2:
            w.Run("  INSERT INTO language_table (jezik, form_name, var_name, var_value ) values (@p1, @p2, @p3, @p4) ",
                  {sql::In(lang), sql::In(formKey), sql::In(varKey), sql::In(value)},
                  "Error insert language params:\n %s");
            break;
        case 3:
            w.Run("  DELETE FROM language_table WHERE jezik = @p1 AND form_name = @p2 AND var_name = @p3 ",
                  {sql::In(lang), sql::In(formKey), sql::In(varKey)}, "Error delete language paramas:\n %s");
            break;
        // No statement is run, but Finish() below still closes the writer and gives the result.
        default:
            break;
    }
    return w.Finish();
}
