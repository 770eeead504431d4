/*
 * Maps search modes, message kinds and print choices to readers, codes and report requests, and
 * stores new or changed document headers. A listing goes from ChooseWholesaleReader to
 * ReadWholesaleDocs, and each row is then marked from its booking note. A printout passes
 * WholesalePrintRefusal first, then FillWholesalePrintRequest, SetWholesalePrintPartner when a
 * partner is chosen, and FinishWholesalePrintRequest last. The order matters because the fill step
 * resets the whole request. The functions keep no state between calls; they work on their
 * arguments and one constant table, and the store also reads the last SQL code.
 */
#include "wholesale/wholesale_docs.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "common/dates.h"
#include "common/db_core.h"
#include "common/text.h"
#include "common/transaction_steps.h"
#include "db/doc_header_lists.h"
#include "db/doc_header_save.h"
#include "db/doc_lines.h"
#include "db/doc_numbering.h"
#include "documents/doc_list_place.h"
#include "platform/sql/outcome.h"
#include "ui/bgr_colour.h"

// The indices here differ from those of DefaultMsgKindCode: 1 is "IZD" here but "OTP" there, and 2
// is "PON" here but "IZD" there. An index of one function must not be passed to the other.
const char* WholesaleMsgKindKey(int kindIndex) { return kindIndex == 2 ? "PON" : kindIndex == 1 ? "IZD" : "FAK"; }

const char* DefaultMsgKindCode(int comboIndex) {
    static const char* const kinds[] = {"FAK", "OTP", "IZD", "PON"};
    // The range test comes before the array access, so an index such as -1 gives "PON" and never
    // reads outside the table.
    return comboIndex >= 0 && comboIndex < 4 ? kinds[comboIndex] : "PON";
}

int32_t ClampLeftMargin(int32_t value) {
    // Zero means "not set" and must be tested first, or the lower bound would turn it into 1200.
    // For example 0 gives 1600, 900 gives 1200 and 2000 gives 1800. A clamped value passes through
    // unchanged, so clamping on load and again on OK does no harm.
    if (value == 0) {
        return 1600;
    }
    if (value < 1200) {
        return 1200;
    }
    return value > 1800 ? 1800 : value;
}

int32_t ClampEmptySpace(int32_t value) {
    if (value == 0) {
        return 200;
    }
    return value > 300 ? 300 : value;
}

WholesaleReader ChooseWholesaleReader(int mode, const std::string& numberText, const std::string& dateText,
                                      const std::string& partnerText) {
    // The choice between a full read and a scan is made wholly in DocListReadOf; this switch only
    // translates its answer. A new DocListRead value needs a case here, otherwise it ends as None.
    switch (DocListReadOf(mode, numberText, dateText, partnerText)) {
        case DocListRead::kAllByNumber:
            return WholesaleReader::TemGet;
        case DocListRead::kScanByNumber:
            return WholesaleReader::TemScan;
        case DocListRead::kAllByDate:
            return WholesaleReader::DatGet;
        case DocListRead::kScanByDate:
            return WholesaleReader::DatScan;
        case DocListRead::kAllByName:
            return WholesaleReader::ParGet;
        case DocListRead::kScanByName:
            return WholesaleReader::ParScan;
        case DocListRead::kNone:
            break;
    }
    return WholesaleReader::None;
}

int ReadWholesaleDocs(DbConnection* conn, ListAnchor* out, WholesaleReader reader, const std::string& prefix,
                      int year, const std::string& numberText, const std::string& dateText,
                      const std::string& partnerText, const char* mkd, char* errmsg) {
    // Reads by number are narrowed by the prefix and do not receive the year; reads by date or
    // partner receive the year and not the prefix. The register goes to every reader.
    switch (reader) {
        case WholesaleReader::TemGet:
            return QDGetLstTemGlVel(conn, out, prefix.c_str(), mkd, errmsg);
        case WholesaleReader::TemScan:
            return QDScanLstTemGlVel(conn, out, prefix.c_str(), numberText.c_str(), mkd, errmsg);
        case WholesaleReader::DatGet:
            return QDGetLstDatGlVel(conn, out, year, mkd, errmsg);
        case WholesaleReader::DatScan:
            return QDScanLstDatGlVel(conn, out, year, dateText.c_str(), mkd, errmsg);
        case WholesaleReader::ParGet:
            return QDGetLstParGlVel(conn, out, year, mkd, errmsg);
        case WholesaleReader::ParScan:
            return QDScanLstParGlVel(conn, out, year, partnerText.c_str(), mkd, errmsg);
        case WholesaleReader::None:
            break;
    }
    // The caller's errmsg buffer must hold kErrMsgSize bytes, because that size is used as the
    // bound.
    StrCopyBounded(errmsg, kErrMsgSize, "Not supported");
    return 0;
}

WholesaleRowMark WholesaleRowMarkOf(const DocHeaderRec& h) {
    const bool final = h.text_dva[0] == 'T';
    const bool empty = h.text_dva[0] == '\0';
    // The image depends on the note alone, while the colour below also looks at promjenjivost.
    WholesaleRowMark m{final ? 2 : empty ? 0 : 1, true, 0};
    // This test comes first, so promjenjivost 0 decides the colour whatever the note says: a row
    // with a note "T" and promjenjivost 0 has image 2 but the colour 240, 100, 60 and not the
    // grey.
    if (h.promjenjivost == 0) {
        m.colour = Rgb(240, 100, 60);
    } else if (final) {
        m.colour = Rgb(200, 200, 200);
    } else if (empty) {
        m.colour = Rgb(60, 100, 240);
    } else {
        // The colour stays 0 here and has no meaning; the caller must look at coloured before
        // using it.
        m.coloured = false;
    }
    return m;
}

// True for the same notes that give image 1 in WholesaleRowMarkOf, so the two tests must be
// changed together.
bool WholesaleReadOnly(const DocHeaderRec& h) { return h.text_dva[0] != '\0' && h.text_dva[0] != 'T'; }

namespace {

constexpr const char kDocTitle[] = "VELEPRODAJNI DOKUMENT";
constexpr const char kRecap[] = "REKAPITULACIJA IZLAZNIH RAČUNA";
constexpr const char kRecapPartner[] = "REKAPITULACIJA IZLAZNIH RAČUNA PO PARTNERU";

// The null program is what marks a row as a heading; WholesalePrintRefusal refuses such a row for
// any document.
constexpr WholesalePrintEntry Heading(const char* text) { return {text, nullptr, "", PrintAsk::Nothing, nullptr, ""}; }

// The position in this table is the index the print functions work with, and WholesalePrintRefusal
// names rows 1 to 4 by number. Inserting or moving a row before them means changing its switch as
// well.
constexpr WholesalePrintEntry kPrintEntries[] = {
    Heading(""),
    {"Ispis fakture (A4)", "003", kDocTitle, PrintAsk::Nothing, "IRP", "500"},
    {"Ispis otprmnice  (A4)", "003", kDocTitle, PrintAsk::Nothing, "IRP", "501"},
    {"Ispis izdatnice (A4)", "003", kDocTitle, PrintAsk::Nothing, "IRI", "502"},
    {"Ispis ponude  (A4)", "003", kDocTitle, PrintAsk::Nothing, "PON", "510"},
    Heading("--"),
    {"Knjiga izlaznih računa (A4)", "002", "KNJIGA IZLAZNIH RAČUNA", PrintAsk::Period, nullptr, "120"},
    {"Izlazni računi po kupcu (A4)", "002", "KNJIGA IZLAZNIH RAČUNA PO PARTNERU", PrintAsk::PartnerPeriod, nullptr,
     "1201"},
    {"Usluga po izlaznim računima (A4)", "002", "USLUGA PO IZLAZNIM RAČUNIMA", PrintAsk::Period, nullptr, "1202"},
    Heading("-- Trgovina"),
    {"Fakture:  Zapisnik o promjeni cjena  (A4)", "002", "VELEPRODAJE ZAPISNIK O PROMJENI CIJENE", PrintAsk::Nothing,
     "IRP IRI", "121"},
    {"Fakture:  Storno zaduženja maloprodaje  (A4)", "002", "STORNO ZADUŽENJA MALOPRODAJE", PrintAsk::Nothing,
     "IRP IRI", "122"},
    {"Fakture:  Izlazna kalkulacija razd. maloprodaje  (A4)", "002", "VELEPRODAJA - IZLAZNA KALKULACIJA",
     PrintAsk::Nothing, "IRP IRI", "123"},
    Heading("-- Trgovina - Kupac svi periodično"),
    {"  0% Rekapitulacija izlaza (A4) ", "002", kRecap, PrintAsk::Period, nullptr, "140"},
    {"  5% Rekapitulacija izlaza  (A4) ", "002", kRecap, PrintAsk::Period, nullptr, "141"},
    {"10% Rekapitulacija izlaza  (A4) ", "002", kRecap, PrintAsk::Period, nullptr, "142"},
    {"25% Rekapitulacija izlaza  (A4) ", "002", kRecap, PrintAsk::Period, nullptr, "143"},
    Heading("-- Trgovina - Interni dokumenti  svi periodično"),
    {"  0% Rekapitulacija izlaza  (A4) ", "002", kRecap, PrintAsk::Period, nullptr, "145"},
    {"  5% Rekapitulacija izlaza  (A4) ", "002", kRecap, PrintAsk::Period, nullptr, "146"},
    {"10% Rekapitulacija izlaza  (A4) ", "002", kRecap, PrintAsk::Period, nullptr, "147"},
    {"25% Rekapitulacija izlaza  (A4) ", "002", kRecap, PrintAsk::Period, nullptr, "148"},
    Heading("-- Trgovina - Kupac jedan periodično"),
    {"  0% Rekapitulacija izlaza  (A4) ", "002", kRecapPartner, PrintAsk::PartnerPeriod, nullptr, "160"},
    {"  5% Rekapitulacija izlaza  (A4) ", "002", kRecapPartner, PrintAsk::PartnerPeriod, nullptr, "161"},
    {"10% Rekapitulacija izlaza  (A4) ", "002", kRecapPartner, PrintAsk::PartnerPeriod, nullptr, "162"},
    {"25% Rekapitulacija izlaza  (A4) ", "002", kRecapPartner, PrintAsk::PartnerPeriod, nullptr, "163"},
    Heading("-- Trgovina - Interni dokumenti  jedan periodično"),
    {"  0% Rekapitulacija izlaza  (A4) ", "002", kRecapPartner, PrintAsk::PartnerPeriod, nullptr, "165"},
    {"  5% Rekapitulacija izlaza  (A4) ", "002", kRecapPartner, PrintAsk::PartnerPeriod, nullptr, "166"},
    {"10% Rekapitulacija izlaza  (A4) ", "002", kRecapPartner, PrintAsk::PartnerPeriod, nullptr, "167"},
    {"25% Rekapitulacija izlaza  (A4) ", "002", kRecapPartner, PrintAsk::PartnerPeriod, nullptr, "168"},
    Heading("--"),
    {"Kalkulacija veleprodaje (P,R,U) (A4)", "002", "KALKULACIJA VELEPRODAJE (P,R,U)", PrintAsk::Nothing, "IRP IRI",
     "2204"},
};
// Catches an added or lost row at compile time, but not a changed order.
static_assert(std::size(kPrintEntries) == 35);

}  // namespace

std::span<const WholesalePrintEntry> WholesalePrintEntries() { return kPrintEntries; }

// Three outcomes: nullopt lets the print go on, a text is a refusal to show, and an empty string
// is a refusal without a text. Row 1 with a number starting "IRI" returns the text asking for an
// IRP document, while row 10 accepts it because its kinds are "IRP IRI". The number must not be
// null once the index is in range.
std::optional<std::string> WholesalePrintRefusal(int index, const char* documentNumber) {
    if (index < 0 || index >= static_cast<int>(std::size(kPrintEntries))) {
        return std::string();
    }
    const WholesalePrintEntry& e = kPrintEntries[index];
    char kind[4] = "";
    StrCopyBounded(kind, std::string_view(documentNumber).substr(0, 3));
    // The length test is needed because strstr finds an empty string in any text, so without it a
    // missing number would pass as an accepted kind. Rows with no kinds listed skip the test and
    // print without looking at the number.
    const bool accepted = e.program != nullptr &&
                          (e.accepted == nullptr || (std::strlen(kind) == 3 && std::strstr(e.accepted, kind) != nullptr));
    if (accepted) {
        return std::nullopt;
    }
    switch (index) {
        case 1:
        case 2:
            return "Odaberi dokument izlazne fakture - IRP";
        case 3:
            return "Odaberi dokument internog izlaza - IRI";
        case 4:
            return "Odaberi dokument ponude - PON";
        default:
            return std::string();
    }
}

void FillWholesalePrintRequest(ReportRequest& r, const WholesalePrintEntry& entry, const DocHeaderRec& h, int year,
                               const char* operatorName, const char* operatorId, const char* serverDate,
                               const char* firmCode, const char* firmName, const char* firmLine2) {
    // Clears whatever an earlier request left, so the partner and the report code must be set
    // after this call.
    r = ReportRequest{};
    StrCopyBounded(r.programCode, "003");
    StrCopyBounded(r.dateTo, h.datum_promjene);
    StrCopyBounded(r.key1, h.broj_ulaza);
    StrCopyBounded(r.title, kDocTitle);
    StrCopyBounded(r.param[11 - 11], h.naziv_partnera);
    StrCopyBounded(r.param[12 - 11], h.broj_fakture);
    StrCopyBounded(r.param[13 - 11], h.broj_dostavnice);
    StrCopyBounded(r.param[14 - 11], h.datum_narudzbe);
    StrCopyBounded(r.param[15 - 11], h.datum_racuna);
    StrCopyBounded(r.param[16 - 11], h.datum_upisa);
    std::snprintf(r.param[18 - 11], sizeof r.param[0], "%d", year);
    StrCopyBounded(r.param[20 - 11], h.sifra_partnera);
    StrCopyBounded(r.param[21 - 11], h.sifra_blagajne);
    StrCopyBounded(r.operatorName, operatorName);
    StrCopyBounded(r.operatorId, operatorId);
    StrCopyBounded(r.serverDate, serverDate);
    StrCopyBounded(r.firmCode, firmCode);
    StrCopyBounded(r.firmName, firmName);
    StrCopyBounded(r.firmLine2, firmLine2);
    StrCopyBounded(r.finalFlag, h.promjenjivost != 0 ? "T" : "");
    // A row with a program replaces the document defaults set above; a heading leaves "003" and
    // the document title.
    if (entry.program != nullptr) {
        StrCopyBounded(r.programCode, entry.program);
        StrCopyBounded(r.title, entry.title);
    }
}

// Must follow FillWholesalePrintRequest, which would otherwise put the document's own title and
// partner name back.
void SetWholesalePrintPartner(ReportRequest& r, const char* code, const char* name) {
    StrCopyBounded(r.title, code);
    StrCopyBounded(r.param[11 - 11], name);
}

void FinishWholesalePrintRequest(ReportRequest& r, const WholesalePrintEntry& entry) {
    StrCopyBounded(r.printMode, "A");
    StrCopyBounded(r.reportCode, entry.reportCode);
}

std::string OfferNumberProblem(const std::string& text) {
    if (text.empty()) {
        return "Unesi broj ponude ?";
    }
    // A text shorter than three characters also fails this comparison, so "PO" gets the prefix
    // message and not the length one.
    if (text.compare(0, 3, "PON") != 0) {
        return "Temeljnica ponude počinje sa [ PON ]";
    }
    if (text.size() != 12) {
        return "Temeljnica ponude nije ispravna - dužina je 12 znakova.";
    }
    // The length check above makes these subscripts valid. "PON240000017" passes with three
    // letters and nine digits, while "PON24000001X" fails at the last position.
    for (size_t i = 3; i < 12; ++i) {
        if (std::isdigit(static_cast<unsigned char>(text[i])) == 0) {
            return "Ne odgovarajući dokument temeljnice.";
        }
    }
    return {};
}

int StoreNewWholesaleDocument(DbConnection* conn, DocHeaderRec* header, const char* prefix, const char* mkd,
                              bool takeOffer, char* errmsg) {
    char keptNumber[sizeof header->broj_ulaza];
    StrCopyBounded(keptNumber, header->broj_ulaza);
    const int32_t keptId = header->id;
    // Another client may store the number drawn here first: its insert then meets the unique key.
    constexpr int kTries = 20;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        bool taken = false;
        // The steps run in order in one transaction: draw the number into the header, insert the
        // header, then take over the offer if asked. A step returns 0 to fail, and the third
        // returns 1 when there is no offer to take.
        const int ok = SqlRunInTransaction(
            conn,
            {[&](DbConnection* c, char* e) { return QDbNextTemFakt(c, header->broj_ulaza, prefix, mkd, e); },
             [&](DbConnection* c, char* e) {
                 const int inserted = QDbInsTemFakt(c, header, e);
                 // The SQL code is read straight after the insert, before another statement can
                 // replace it. Only a unique-key collision sets the flag; other errors end the
                 // loop without a retry.
                 taken = inserted == 0 && sql::IsUniqueViolation(SqlLastCode);
                 return inserted;
             },
             [&](DbConnection* c, char* e) { return takeOffer ? QDbUpdatePonuda(c, header, e) : 1; }},
            errmsg);
        if (ok == 1) {
            return 1;
        }
        // The failed attempt has already written its drawn number into the header, so the old
        // number and id go back before either a retry or the return to the caller.
        StrCopyBounded(header->broj_ulaza, keptNumber);
        header->id = keptId;
        if (!taken) {
            return 0;
        }
    }
    return 0;
}

int SaveChangedWholesaleDocument(DbConnection* conn, DocHeaderRec* header, char* errmsg) {
    // The journal is derived from the date text, so the date must be final before the call. Both
    // fields stay changed in the caller's record even when the save fails.
    header->dnevnik = DateToInt(header->datum_promjene);
    header->sifra_mjesta_troska[0] = '\0';
    return QDbSavTemTrg(conn, header, errmsg);
}
