/*
 * Checks how a document list's place is clamped, loaded, changed and remembered, with the
 * program's settings store as the memory and FakeLookup in place of the database. The tests on
 * loading, changes and the register expect a store without values for these lists at their start.
 * FakeLookup answers from g_found and g_code, which OpeningRegister changes and sets back at its
 * end.
 */
#include "documents/doc_list_place.h"

#include <gtest/gtest.h>

#include <string>

#include "common/db_core.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "platform/settings/settings_store.h"

namespace {

TEST(DocListPlace, YearClampAndPrefix) {
    // The limits 2000 and 2036 stay as they are; 1999 and 2041 are pulled to the nearer one.
    const int years[][2] = {{1999, 2000}, {2000, 2000}, {2024, 2024}, {2036, 2036}, {2041, 2036}};
    for (const auto& y : years) {
        EXPECT_EQ(ClampDocListYear(y[0]), y[1]) << y[0];
    }
    // Over the clamped years the prefix is the kind and the year's last two digits.
    const struct {
        const char* kind;
        int year;
        const char* prefix;
    } prefixes[] = {
        {"IRP", 2024, "IRP24"}, {"PON", 2000, "PON00"}, {"GPI", 2009, "GPI09"},
        {"IRI24", 2036, "IRI36"},  // an old prefix keeps its kind
        {"", 2024, "24"},
    };
    // The years 2000 and 2009 show that the two digits keep their leading zero, as 00 and 09.
    for (const auto& p : prefixes) {
        EXPECT_EQ(DocListPrefix(p.kind, p.year), p.prefix) << p.kind << ' ' << p.year;
    }
}

TEST(DocListPlace, SearchModeChoosesItsReading) {
    using R = DocListRead;
    // Only the mode's own field decides: a date search ignores IRP24 in the number. Blanks count
    // as empty, and so does a date of a single dash. Mode 3 reads nothing, even with all three
    // fields filled.
    const struct {
        int mode;
        const char *number, *date, *name;
        R read;
    } cases[] = {
        {kSearchByNumber, "", "-", "", R::kAllByNumber},
        {kSearchByNumber, "  ", "-", "", R::kAllByNumber},
        {kSearchByNumber, "\t\n", "-", "", R::kAllByNumber},
        {kSearchByNumber, "IRP24", "-", "", R::kScanByNumber},
        {kSearchByDate, "IRP24", "", "", R::kAllByDate},
        {kSearchByDate, "", "-", "", R::kAllByDate},
        {kSearchByDate, "", "15.03.2024", "", R::kScanByDate},
        {kSearchByName, "", "15.03.2024", " \t", R::kAllByName},
        {kSearchByName, "", "-", "Kup", R::kScanByName},
        {3, "IRP", "15.03.2024", "Kup", R::kNone},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DocListReadOf(c.mode, c.number, c.date, c.name), c.read)
            << c.mode << " '" << c.number << "' '" << c.name << "'";
    }
}

// The kind is the index into these arrays: GPI is 3 for the orders, PON is 2 for the invoices.
constexpr const char* kOrderKinds[] = {"ZAK", "IRP", "IRI", "GPI"};
constexpr const char* kInvoiceKinds[] = {"IRP", "IRI", "PON"};

// The register the lookup was asked for, and what it answers.
std::string g_asked;
int g_found = 1;
const char* g_code = "02";

// The error text is filled on success as well, so the tests also show that opening a register does
// not pass it on.
int FakeLookup(DbConnection*, const char* preferred, const char*, char (&code)[11], char (&caption)[kRegisterOpisSize],
               char* errmsg) {
    g_asked = preferred;
    StrCopyBounded(code, g_code);
    StrCopyBounded(caption, "Trgovina");
    StrCopyBounded(errmsg, kErrMsgSize, "Error SQL");
    return g_found;
}

// The null means that the list has no key for its kind, which is then taken from the prefix; the
// fourth value is the register asked for when none is remembered.
constexpr DocListKeys kOrders = {"Nalog", kOrderKinds, nullptr, "01", FakeLookup};
constexpr DocListKeys kInvoices = {"Fakture", kInvoiceKinds, "iFaktWhat", "1", FakeLookup};

TEST(DocListPlace, LoadsWhatTheListRemembers) {
    SettingsStore& s = ProgramSettings();
    // Nothing is remembered yet, so the year passed to Load counts; further down the remembered
    // 2026 wins over 2024.
    DocListPlace fresh(kOrders);
    fresh.Load(2041);
    EXPECT_EQ(fresh.Year(), 2036);
    EXPECT_EQ(fresh.Prefix(), "ZAK36") << "the first kind in the clamped year";
    EXPECT_EQ(fresh.Kind(), 0);

    // The two blanks at the end are dropped on loading.
    s.SetString("Nalog", "szWorkTem", "GPI26  ");
    s.SetInt("Nalog", "iGodina", 2026);
    s.SetInt("Nalog", "iScan", kSearchByName);
    DocListPlace orders(kOrders);
    orders.Load(2024);
    EXPECT_EQ(orders.Year(), 2026);
    EXPECT_EQ(orders.Prefix(), "GPI26");
    EXPECT_EQ(orders.Kind(), 3) << "the kind follows the prefix";
    EXPECT_EQ(orders.Mode(), kSearchByName);

    // A list that keeps its kind apart starts with that kind's prefix; a kind out of range is the first.
    s.SetInt("Fakture", "iFaktWhat", 2);
    DocListPlace offers(kInvoices);
    offers.Load(2024);
    EXPECT_EQ(offers.Kind(), 2);
    EXPECT_EQ(offers.Prefix(), "PON24");
    // Three kinds allow 0 to 2.
    s.SetInt("Fakture", "iFaktWhat", 7);
    DocListPlace invoices(kInvoices);
    invoices.Load(2024);
    EXPECT_EQ(invoices.Kind(), 0);
}

TEST(DocListPlace, ChangesAreRemembered) {
    SettingsStore& s = ProgramSettings();
    DocListPlace place(kInvoices);
    place.Load(2024);
    place.SetKind(1);
    EXPECT_EQ(place.Prefix(), "IRI24");
    EXPECT_EQ(s.GetInt("Fakture", "iFaktWhat", -1), 1);
    place.SetYear(2050);
    EXPECT_EQ(place.Year(), 2036);
    EXPECT_EQ(place.Prefix(), "IRI36") << "the year keeps the kind";
    EXPECT_EQ(s.GetInt("Fakture", "iGodina", 0), 2036);
    EXPECT_EQ(s.GetString("Fakture", "szWorkTem", ""), "IRI36");
    // A kind of -1 falls back to the first, and the prefix keeps the year 2036.
    place.SetKind(-1);
    EXPECT_EQ(place.Kind(), 0);
    EXPECT_EQ(place.Prefix(), "IRP36");
    place.SetMode(kSearchByDate);
    EXPECT_EQ(s.GetInt("Fakture", "iScan", -1), kSearchByDate);
    place.SetRegister("02", "Trgovina");
    EXPECT_EQ(place.RegisterLine(), "02 - Trgovina");
    EXPECT_EQ(s.GetString("Fakture", "m_sMkd", ""), "02");
    EXPECT_STREQ(g_registrySettings.Blagajna, "02");

    // The order list keeps no kind of its own.
    DocListPlace orders(kOrders);
    orders.Load(2024);
    orders.SetKind(3);
    EXPECT_EQ(s.GetString("Nalog", "szWorkTem", ""), "GPI24");
    // The default -1 coming back shows that no kind was written.
    EXPECT_EQ(s.GetInt("Nalog", "iFaktWhat", -1), -1);
}

TEST(DocListPlace, OpeningRegister) {
    // Results 1 and 2 open the register if a code came with them; a blank code gets a message of
    // its own. For 0 and 3 the lookup's text is passed on.
    const struct {
        int found;
        const char* code;
        const char* problem;  // empty: opened
    } cases[] = {
        {1, "02", ""},
        {2, "02", ""},
        {0, "02", "Error SQL"},
        {3, "", "Error SQL"},
        {2, "", "Ne postoji dflt blagajna definirana u MT-u ??"},
        {1, " \t", "Ne postoji dflt blagajna definirana u MT-u ??"},
    };
    for (const auto& c : cases) {
        g_found = c.found;
        g_code = c.code;
        DocListPlace place(kOrders);
        std::string problem;
        EXPECT_EQ(place.OpenRegister(nullptr, "1", problem), c.problem[0] == '\0') << c.found << c.code;
        EXPECT_EQ(problem, c.problem) << c.found << c.code;
        if (problem.empty()) {
            EXPECT_EQ(place.RegisterLine(), "02 - Trgovina");
        }
    }
    // The first two cases opened 02, yet the last lookup still asked for 01: opening alone does
    // not remember the register.
    EXPECT_EQ(g_asked, "01") << "nothing remembered: the list's own fallback";
    ProgramSettings().SetString("Nalog", "m_sMkd", "05");
    DocListPlace place(kOrders);
    std::string problem;
    place.OpenRegister(nullptr, "1", problem);
    EXPECT_EQ(g_asked, "05");
    g_found = 1;
    g_code = "02";
}

}  // namespace
