/*
 * Checks the firm records (poslovni_sub) and the lookups that lead from a firm through its cost
 * centres to a cash register. The first fixture covers inserting, listing and updating firms; the
 * derived one adds fixed cost centres and registers, and its tests run tables of cases against
 * them. Several lookups change the working register in g_registrySettings, so the tests set it to
 * "01" before such calls and the fixture restores the settings afterwards. Failures are provoked
 * through the fake by cursor name or statement text, and the start of errmsg is compared.
 */
#include "db/business_units.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "common/params.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "db/tests/document_fixture.h"

namespace {

// One row for mjesto_troska. blgPossible is a list of register codes separated by spaces, and
// blgDflt may be empty, which the lookups treat as no default.
struct CostCentreSpec {
    const char* sifra;
    const char* sifPs;
    const char* djelatnost;
    const char* blgDflt;
    const char* blgPossible;
};

// The settings and the joint flag are saved whether or not there is a session, so TearDown can
// restore them unconditionally.
class BusinessUnitsTest : public dbtest::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        savedSettings = g_registrySettings;
        savedJoint = qparams.bJointMt;
    }
    void TearDown() override {
        g_registrySettings = savedSettings;
        qparams.bJointMt = savedJoint;
        DocumentTest::TearDown();
    }

    // The code is bound twice, as sifra and as opis, so a cost centre's description equals its
    // code; aktivan is fixed at 1. The bound buffers are locals and have to live until SqlExec
    // returns, which gives 0 on success.
    void AddCostCentre(const CostCentreSpec& c) {
        char sifra[11], sifPs[11], djelatnost[2], blgDflt[11], blgPossible[260];
        StrCopyBounded(sifra, c.sifra);
        StrCopyBounded(sifPs, c.sifPs);
        StrCopyBounded(djelatnost, c.djelatnost);
        StrCopyBounded(blgDflt, c.blgDflt);
        StrCopyBounded(blgPossible, c.blgPossible);
        ASSERT_EQ(SqlExec("INSERT INTO mjesto_troska (sifra, opis, sif_ps, djelatnost, blg_dflt, blg_possible, aktivan) "
                          "VALUES (@p1, @p2, @p3, @p4, @p5, @p6, 1)",
                          dbaccess::HostList{sql::In(sifra), sql::In(sifra), sql::In(sifPs), sql::In(djelatnost),
                                             sql::In(blgDflt), sql::In(blgPossible)}),
                  0)
            << SqlErrorText;
    }
    // Gives a register its description. A code may stand in a cost centre's list without such a
    // row, and one test depends on that.
    void AddRegister(const char* code, const char* opis) {
        char c[11], o[51];
        StrCopyBounded(c, code);
        StrCopyBounded(o, opis);
        ASSERT_EQ(SqlExec("INSERT INTO komunikacije (sifra_blagajne, opis_blagajne) VALUES (@p1, @p2)",
                          dbaccess::HostList{sql::In(c), sql::In(o)}),
                  0)
            << SqlErrorText;
    }
    // The returned record carries the sifra_ps and id that QDbInsPoslSub filled in. It uses EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    BusinessUnitRec NewFirm(const char* opis) {
        BusinessUnitRec rec{};
        StrCopyBounded(rec.opis_ps, opis);
        rec.aktivan = 1;
        EXPECT_EQ(QDbInsPoslSub(&conn, &rec, errmsg), 1) << errmsg;
        return rec;
    }
    // The codes in the order QDbGetPs delivers them, joined by spaces. The list is emptied first
    // so that only this read is counted.
    std::string Codes() {
        ListClear(list);
        EXPECT_EQ(QDbGetPs(&conn, list, errmsg), 1) << errmsg;
        std::string out;
        for (auto* r = ListFirstAs<BusinessUnitRec>(list); r != nullptr; r = ListNextAs(r)) {
            out += std::string(out.empty() ? "" : " ") + r->sifra_ps;
        }
        return out;
    }

    RegistrySettings savedSettings{};
    int32_t savedJoint = 0;
};

// Ten firms are needed to tell the two orders apart: as text "9" is above "10", so a text maximum
// would hand out 10 a second time, while the highest number, 10, leads to 11.
TEST_P(BusinessUnitsTest, NewCodesFollowTheHighestNumberNotTheHighestText) {
    EXPECT_EQ(NewFirm("Prva d.o.o., Zagreb").sifra_ps, std::string("1"));
    for (int i = 2; i <= 9; ++i) {
        NewFirm("Firma");
    }
    const BusinessUnitRec tenth = NewFirm("Deseta");
    EXPECT_STREQ(tenth.sifra_ps, "10");
    EXPECT_STREQ(NewFirm("Jedanaesta").sifra_ps, "11");
    // A code that is no number does not count.
    Exec("UPDATE poslovni_sub SET sifra_ps = 'X99' WHERE sifra_ps = '11'");
    // With 11 renamed to X99 the highest numeric code is 10 again, so 11 is given out once more.
    EXPECT_STREQ(NewFirm("Nova").sifra_ps, "11");
    // The record gets the id of its own row.
    EXPECT_GT(tenth.id, 0);
    // ReadCount returns the selected number, here the id itself and not a count of rows.
    EXPECT_EQ(dbaccess::ReadCount("SELECT id FROM poslovni_sub WHERE sifra_ps = '10'", {}), tenth.id);
    // After success errmsg holds the function's name, so a text in it does not by itself mean
    // failure.
    EXPECT_STREQ(errmsg, "QDbInsPoslSub");
    // Ordered by the code's text, as the list always was.
    EXPECT_EQ(Codes(), "1 10 11 2 3 4 5 6 7 8 9 X99");
}

TEST_P(BusinessUnitsTest, AFirmIsReadBackWithEveryFieldAndChangedById) {
    BusinessUnitRec rec{};
    StrCopyBounded(rec.opis_ps, "Šljivovica d.o.o., Đakovo, OIB 12345678901");
    StrCopyBounded(rec.opis_ps2, "Vlasnik Čedo Žižić");
    StrCopyBounded(rec.mt_t, "R1");
    // Two parts in one field: 7 characters and 97 blanks put the second part at offset 104. The
    // comparison after reading fails if the blanks are shortened or the text is cut.
    StrCopyBounded(rec.text_1, (std::string("OIB 123") + std::string(97, ' ') + "HR12 3456").c_str());
    StrCopyBounded(rec.operater_ime, "HR11 2222");
    StrCopyBounded(rec.datum, "29.02.2024");
    rec.number_1 = 2.5;
    rec.aktivan = 1;
    rec.promjenjiv = 1;
    ASSERT_EQ(QDbInsPoslSub(&conn, &rec, errmsg), 1) << errmsg;
    ASSERT_EQ(QDbGetPs(&conn, list, errmsg), 1) << errmsg;
    ASSERT_EQ(ListCount(list), 1u);
    BusinessUnitRec* read = ListFirstAs<BusinessUnitRec>(list);
    EXPECT_EQ(read->id, rec.id);
    EXPECT_STREQ(read->sifra_ps, "1");
    EXPECT_STREQ(read->opis_ps, rec.opis_ps);
    EXPECT_STREQ(read->opis_ps2, rec.opis_ps2);
    EXPECT_STREQ(read->text_1, rec.text_1);
    EXPECT_STREQ(read->operater_ime, "HR11 2222");
    EXPECT_STREQ(read->datum, "29.02.2024");
    EXPECT_EQ(read->number_1, 2.5);

    // The firm is made inactive as well as renamed; it must still come back from QDbGetPs, which
    // therefore lists inactive firms too.
    rec.aktivan = 0;
    StrCopyBounded(rec.opis_ps, "Novo ime");
    ASSERT_EQ(QDbUpdatePoslSub(&conn, &rec, errmsg), 1) << errmsg;
    EXPECT_STREQ(errmsg, "QDbUpdatePoslSub");
    ListClear(list);
    ASSERT_EQ(QDbGetPs(&conn, list, errmsg), 1) << errmsg;
    EXPECT_STREQ(ListFirstAs<BusinessUnitRec>(list)->opis_ps, "Novo ime");
    EXPECT_EQ(ListFirstAs<BusinessUnitRec>(list)->aktivan, 0);

    // No row has this id, and an update that finds no row counts as a failure with result 0, not
    // as a success that changed nothing.
    rec.id += 100;
    EXPECT_EQ(QDbUpdatePoslSub(&conn, &rec, errmsg), 0);
    EXPECT_EQ(std::string(errmsg).rfind("Error  SQL UPDATE poslovni_sub \n ", 0), 0u) << errmsg;
}

// Fails in turn the read of the highest code, the insert and the list. The second call gets as far
// as the INSERT because the first has used up the five failed opens; the row count then shows that
// neither call stored a firm.
TEST_P(BusinessUnitsTest, FailuresSaveNothingAndSayWhy) {
    fake->FailOpen("zuk_psmax_cursor", 5);
    BusinessUnitRec rec{};
    StrCopyBounded(rec.opis_ps, "A");
    EXPECT_EQ(QDbInsPoslSub(&conn, &rec, errmsg), 0);
    EXPECT_EQ(std::string(errmsg).rfind("Error QDbInsPoslSub get id number :\n ", 0), 0u) << errmsg;

    fake->Fail(sql::FakeOp::Execute, "INSERT INTO poslovni_sub");
    EXPECT_EQ(QDbInsPoslSub(&conn, &rec, errmsg), 0);
    EXPECT_EQ(std::string(errmsg).rfind("Error  SQL INSERT poslovni_sub \n ", 0), 0u) << errmsg;
    EXPECT_EQ(dbaccess::ReadCount("SELECT COUNT(*) FROM poslovni_sub", {}), 0);

    fake->FailOpen("zuk_ps_cursor", 5);
    EXPECT_EQ(QDbGetPs(&conn, list, errmsg), 0);
    EXPECT_EQ(std::string(errmsg).rfind("Error reading zuk_ps_cursor :\n ", 0), 0u) << errmsg;
}

// Cost centres of firm 1: 2001 (no activity, no default), 4001 (no activity, default 5, registers
// 5 11 12), 6001 (trade, default 7, registers 7 8). Firm 2 has one cost centre without a default.
class CostCentreLookupTest : public BusinessUnitsTest {
protected:
    void SetUp() override {
        BusinessUnitsTest::SetUp();
        if (!session) {
            // The inserts below need a connection.
            return;
        }
        AddCostCentre({"2001", "1", "", "", ""});
        AddCostCentre({"4001", "1", "", "5", "5 11 12"});
        AddCostCentre({"6001", "1", "T", "7", "7 8"});
        AddCostCentre({"2002", "2", "", "", "9"});
        AddRegister("5", "Šank");
        AddRegister("7", "Trgovina");
        AddRegister("12", "Terasa");
        // Register 01 is in none of the lists above, so any switch made by a lookup shows up as a
        // changed value.
        StrCopyBounded(g_registrySettings.Blagajna, "01");
        StrCopyBounded(g_registrySettings.OpisBlagajne, "Stara");
    }
};

// Result 1 means the preferred cost centre was found, 2 that another one was taken, 3 that there
// is none. In the joint case 6001 has activity T although the call passes an empty one, and it is
// found all the same.
TEST_P(CostCentreLookupTest, CostCentreOfAFirm) {
    struct Case {
        const char* what;
        int joint;
        const char* preferred;
        const char* activity;
        const char* unit;
        int result;
        const char* code;
        const char* possible;
    };
    const Case cases[] = {
        {"preferred one found", 0, "4001", "", "1", 1, "4001", "5 11 12"},
        {"not preferred: the first", 0, "9999", "", "1", 2, "2001", ""},
        {"activity T", 0, "", "T", "1", 2, "6001", "7 8"},
        {"joint ignores the activity", 1, "6001", "", "1", 1, "6001", "7 8"},
        {"no cost centre of the activity", 0, "", "T", "2", 3, "", ""},
        {"firm without cost centres", 1, "", "", "3", 3, "", ""},
    };
    for (const Case& c : cases) {
        // The buffers start uninitialised, so the cases with result 3 also show that the lookup
        // itself writes empty texts for the code and the register list.
        qparams.bJointMt = c.joint;
        char code[kCostCentreCodeSize], opis[kCostCentreOpisSize], dflt[11], possible[kRegisterListSize];
        EXPECT_EQ(QDbGetMtForPs(&conn, c.preferred, c.activity, c.unit, code, opis, dflt, possible, errmsg), c.result)
            << c.what;
        EXPECT_STREQ(code, c.code) << c.what;
        EXPECT_STREQ(possible, c.possible) << c.what;
        if (c.result == 3) {
            EXPECT_EQ(std::string(errmsg), std::string("Nije nađeno mjesto troška za firmu: ") + c.unit) << c.what;
        }
    }
    // Finding a cost centre must leave the working register alone; only the register lookups
    // switch it.
    EXPECT_STREQ(g_registrySettings.Blagajna, "01");
}

// QDbCheckMkdInPs looks at default registers: 9 is no default of firm 1, so the empty default of
// 2001 is passed over and 5 of 4001 is taken with result 2. Firm 2 has only an empty default,
// which also gives 2, but with no register and no switch, so callers must look at the register as
// well as the result. QDbGetMkdForPs searches the lists by whole code: 12 is in "5 11 12", while 1
// occurs there only inside other codes and gives 2.
TEST_P(CostCentreLookupTest, RegistersOfAFirmSwitchTheWorkingRegister) {
    struct Case {
        const char* what;
        // Arrays are passed by reference to keep their sizes in the type; a plain char pointer
        // would lose them.
        std::function<int(char (&)[11], char (&)[kRegisterOpisSize])> run;
        int result;
        const char* reg;       // the output register
        const char* working;   // the working register afterwards
        const char* opis;      // the output description
    };
    const Case cases[] = {
        {"default of preferred 5", [&](auto& r, auto& o) { return QDbCheckMkdInPs(&conn, "5", "", "1", r, o, errmsg); },
         1, "5", "5", "Šank"},
        {"first non-empty default", [&](auto& r, auto& o) { return QDbCheckMkdInPs(&conn, "9", "", "1", r, o, errmsg); },
         2, "5", "5", "Šank"},
        {"trade default", [&](auto& r, auto& o) { return QDbCheckMkdInPs(&conn, "", "T", "1", r, o, errmsg); }, 2,
         "7", "7", "Trgovina"},
        {"every default empty", [&](auto& r, auto& o) { return QDbCheckMkdInPs(&conn, "", "", "2", r, o, errmsg); },
         2, "", "01", ""},
        {"no cost centre of the activity",
         [&](auto& r, auto& o) { return QDbCheckMkdInPs(&conn, "", "T", "2", r, o, errmsg); }, 3, "", "01", ""},
        {"whole code 12 is possible", [&](auto& r, auto& o) { return QDbGetMkdForPs(&conn, "12", "1", r, o, errmsg); },
         1, "12", "12", "Terasa"},
        {"1 is not in 11 12", [&](auto& r, auto& o) { return QDbGetMkdForPs(&conn, "1", "1", r, o, errmsg); }, 2, "",
         "01", ""},
        {"firm without cost centres", [&](auto& r, auto& o) { return QDbGetMkdForPs(&conn, "5", "3", r, o, errmsg); },
         3, "", "01", ""},
    };
    for (const Case& c : cases) {
        // Reset for each case, since a successful one leaves its own register behind and the next
        // expectation of "01" would fail.
        StrCopyBounded(g_registrySettings.Blagajna, "01");
        char reg[11] = "", opis[kRegisterOpisSize] = "";
        EXPECT_EQ(c.run(reg, opis), c.result) << c.what << ": " << errmsg;
        EXPECT_STREQ(reg, c.reg) << c.what;
        EXPECT_STREQ(g_registrySettings.Blagajna, c.working) << c.what;
        EXPECT_STREQ(opis, c.opis) << c.what;
    }
    // A register without a row of its own is still switched to; the text says it has no description.
    StrCopyBounded(g_registrySettings.Blagajna, "01");
    char reg[11], opis[kRegisterOpisSize];
    // Register 11 is in the list of 4001 but has no komunikacije row. The result is still 1 even
    // though errmsg carries an error text.
    EXPECT_EQ(QDbGetMkdForPs(&conn, "11", "1", reg, opis, errmsg), 1);
    EXPECT_STREQ(g_registrySettings.Blagajna, "11");
    EXPECT_EQ(std::string(errmsg).rfind("Error select opis blagajne:\n ", 0), 0u) << errmsg;
}

// Firm 3 has two cost centres with empty defaults before the one with register 3, so the search
// has to go on past more than one of them. A firm whose defaults are all empty and a firm without
// cost centres give the same result 0 and the same text.
TEST_P(CostCentreLookupTest, FirstDefaultRegisterOfAFirm) {
    AddCostCentre({"2003", "3", "", "", ""});
    AddCostCentre({"2004", "3", "", "", ""});
    AddCostCentre({"2005", "3", "", "3", ""});
    struct Case {
        const char* what;
        std::function<int(char (&)[11])> run;
        int result;
        const char* reg;
    };
    const char* none = "Error - ne postoji definirana blagajna u mjestu troška";
    const Case cases[] = {
        {"after two empty defaults", [&](auto& r) { return QDbChangePsActBlg(&conn, r, "3", errmsg); }, 1, "3"},
        {"every default empty", [&](auto& r) { return QDbChangePsActBlg(&conn, r, "2", errmsg); }, 0, "01"},
        {"no cost centre", [&](auto& r) { return QDbChangePsActBlg(&conn, r, "4", errmsg); }, 0, "01"},
        {"of the trade activity", [&](auto& r) { return QDbChDjelPsActBlg(&conn, r, "1", "T", errmsg); }, 1, "7"},
        {"of the empty activity", [&](auto& r) { return QDbChDjelPsActBlg(&conn, r, "1", "", errmsg); }, 1, "5"},
    };
    for (const Case& c : cases) {
        StrCopyBounded(g_registrySettings.Blagajna, "01");
        // A marker text shows that success leaves errmsg untouched here, unlike QDbInsPoslSub,
        // which writes its name there.
        std::strcpy(errmsg, "before");
        // The working register's own buffer is the output argument, so a found code takes effect
        // directly, and on failure the old code must remain in it.
        EXPECT_EQ(c.run(g_registrySettings.Blagajna), c.result) << c.what;
        EXPECT_STREQ(g_registrySettings.Blagajna, c.reg) << c.what;
        EXPECT_STREQ(errmsg, c.result == 1 ? "before" : none) << c.what;
    }
    StrCopyBounded(g_registrySettings.Blagajna, "01");
    // A failed read gives 0 like a missing register, but with the cursor's error text, and the
    // register stays as it was.
    fake->FailOpen("zuk_acps_cursor", 5);
    EXPECT_EQ(QDbChangePsActBlg(&conn, g_registrySettings.Blagajna, "3", errmsg), 0);
    EXPECT_EQ(std::string(errmsg).rfind("Error reading zuk_acps_cursor :\n ", 0), 0u) << errmsg;
    EXPECT_STREQ(g_registrySettings.Blagajna, "01");
}

// Each fixture needs its own instantiation; the one for the base class does not cover the tests of
// the derived class.
INSTANTIATE_TEST_SUITE_P(Engines, BusinessUnitsTest, sql::testing::Engines(), sql::testing::EngineName);
INSTANTIATE_TEST_SUITE_P(Engines, CostCentreLookupTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
