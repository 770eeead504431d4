/*
 * Checks how partners are numbered, listed, searched, updated and matched by OIB, on each engine
 * the suite is instantiated with. Partner() builds records, the fixture saves them, and list
 * queries fill a shared list that Names() turns into strings and empties. Drawing a code and
 * saving a partner are separate calls, and the numbering has to hold when two clients do both at
 * once. Many functions reuse the caller's record or text buffers for their answer, so the tests
 * also check what those hold after a failure.
 */
#include "db/partners.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "db/tests/document_fixture.h"
#include "schema/testing/two_clients.h"

namespace {

using ::testing::StartsWith;

// The OIB goes into two fields, text_cetiri and porezni_broj; the duplicate check further down
// runs a statement that names text_cetiri.
PartnerRec Partner(const char* code, const char* reg, const char* name, const char* oib = "", int32_t active = 1) {
    PartnerRec r{};
    dbaccess::CopyKey(r.sifra_partnera, code);
    dbaccess::CopyKey(r.sifra_blagajne, reg);
    dbaccess::CopyKey(r.naziv_partnera, name);
    dbaccess::CopyKey(r.text_cetiri, oib);
    dbaccess::CopyKey(r.porezni_broj, oib);
    dbaccess::CopyKey(r.tip_partnera, "R1");
    dbaccess::CopyKey(r.telefon, "01 234 567");
    dbaccess::CopyKey(r.datum_aktiviranja, "05.03.2024");
    r.aktivan = active;
    return r;
}

class PartnersTest : public dbtest::DocumentTest {
protected:
    void Add(const PartnerRec& r) { ASSERT_EQ(QDbSavePartneri(&conn, &r, errmsg), 1) << r.sifra_partnera << errmsg; }

    // Many partners in one transaction of the caller.
    void AddMany(int count, const char* reg) {
        // The flag tells the save functions that a transaction is already open. It is set only
        // after the begin and cleared before the commit, so the helper itself closes what it
        // opened.
        ASSERT_EQ(SqlBeginTransaction(&conn, errmsg), 1);
        conn.callerOwnsTransaction = 1;
        for (int i = 0; i < count; ++i) {
            char code[11], name[41];
            // Codes start at 1 but names at 0: the first row is 0000001 with "Partner 000", and 50
            // rows end at 0000050 with "Partner 049". The padding makes text order equal number
            // order.
            std::snprintf(code, sizeof code, "%07d", i + 1);
            std::snprintf(name, sizeof name, "Partner %03d", i);
            Add(Partner(code, reg, name));
        }
        conn.callerOwnsTransaction = 0;
        ASSERT_EQ(SqlCommit(&conn, errmsg), 1);
    }

    // Empties the shared list after copying, so a second call without a new query returns nothing.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (auto* r = ListFirstAs<PartnerRec>(list); r != nullptr; r = ListNextAs(r)) {
            names.emplace_back(r->naziv_partnera);
        }
        ListClear(list);
        return names;
    }

    // No partners and no draws yet.
    void Clear() {
        // Both tables have to go: drawn codes are remembered apart from the partners, so deleting
        // partners alone would let the numbering run on.
        EXPECT_GE(SqlExec("DELETE FROM partneri"), 0);
        EXPECT_GE(SqlExec("DELETE FROM brojac_dokumenata"), 0);
    }

    // The start value "x" makes a failed draw visible: the function must empty the buffer itself.
    // The return code is kept in last, since the method already returns the code.
    std::string Draw() {
        char code[11] = "x";
        last = QDbGetTemPartner(&conn, code, errmsg);
        return code;
    }
    // Starts at -1, which neither a successful draw (1) nor a refused one (0) gives.
    int last = -1;
};

TEST_P(PartnersTest, NextCodeIsOneAboveTheHighestNumber) {
    struct Case {
        std::vector<const char*> codes;
        const char* expected;
    };
    // Only codes of exactly seven digits count. A123456, SVI and the eight-digit 12345678 are
    // passed over, so 0000009 is followed by 0000010.
    const Case cases[] = {
        {{}, "0000001"},
        {{"0004711"}, "0004712"},
        {{"0004711", "A123456"}, "0004712"},
        {{"0000009", "K999999", "SVI"}, "0000010"},
        {{"0000009", "12345678"}, "0000010"},
        {{"9999998"}, "9999999"},
    };
    // The last round matters after the loop: 9999998 is stored and 9999999 drawn but not saved,
    // which leaves no seven-digit code for the next draw.
    for (const Case& c : cases) {
        Clear();
        int n = 0;
        for (const char* code : c.codes) {
            // Codes alternate between registers 01 and 02, starting with 01. The draw takes no
            // register, so one sequence serves them all.
            Add(Partner(code, ++n % 2 == 0 ? "02" : "01", code));
        }
        EXPECT_EQ(Draw(), c.expected) << c.codes.size();
        EXPECT_EQ(last, 1) << errmsg;
    }
    // A draw counts although its code was not used yet; past the seven digits there is no code.
    EXPECT_EQ(Draw(), "");
    EXPECT_EQ(last, 0);
    EXPECT_STREQ(errmsg, "Error :\n Nema slobodne šifre partnera (9999999)");
    Clear();
    EXPECT_EQ(Draw(), "0000001");
    EXPECT_EQ(Draw(), "0000002");
    // Only two codes have been drawn since the clearing, so here the stored partner and not the
    // earlier draws uses up the range.
    Add(Partner("9999999", "01", "Zadnji"));
    EXPECT_EQ(Draw(), "");
    EXPECT_EQ(last, 0);

    Add(Partner("0000001", "02", "Prvi"));
    PartnerRec twice = Partner("0000001", "02", "Drugi");
    EXPECT_EQ(QDbSavePartneri(&conn, &twice, errmsg), 0) << "a register holds a code once";
    EXPECT_THAT(std::string(errmsg), StartsWith("Error  SQL INSERT partneri \n "));
}

TEST_P(PartnersTest, TwoClientsNumberingAtOnceNeverShareACode) {
    constexpr int kPartners = 30;
    // The fixture gives up its own connection before the clients open theirs. The wrapper goes
    // before the session it wraps.
    SqlDisconnect(&conn);
    fake.reset();
    session.reset();

    const std::vector<std::string> codes = schema::testing::RunTwoClients(
        [this] { return OpenAnother(); },
        [](int client, DbConnection* mine, const schema::testing::EmitLine& emit) {
            // A client reports each result through emit instead of asserting, so the comparison
            // happens in one place after both have finished.
            for (int i = 0; i < kPartners; ++i) {
                char err[kErrMsgSize] = "";
                PartnerRec r = Partner("", client == 0 ? "01" : "02", "Novi");
                // The draw writes straight into the record, and && skips the save when the draw
                // failed.
                const bool ok = QDbGetTemPartner(mine, r.sifra_partnera, err) == 1 && QDbSavePartneri(mine, &r, err) == 1;
                emit(ok ? r.sifra_partnera : "failed");
            }
        });
    session = OpenAnother();
    ASSERT_TRUE(session);
    // The wrapper is built anew around the fresh session because Count() below works through conn.
    fake = std::make_shared<sql::FakeSession>(session);
    SqlAttachSession(&conn, fake);

    ASSERT_EQ(codes.size(), 2u * kPartners);
    const std::set<std::string> distinct(codes.begin(), codes.end());
    EXPECT_EQ(distinct.count("failed"), 0u);
    EXPECT_EQ(distinct.size(), codes.size()) << "a code was given twice";
    // The clients save to different registers, and a code must be unique only within a register.
    // The database would therefore accept a shared code, and only counting distinct codes, 60 for
    // two times 30, exposes it.
    EXPECT_EQ(Count("SELECT COUNT(DISTINCT sifra_partnera) FROM partneri"), 2 * kPartners);
}

TEST_P(PartnersTest, ListsLimitedToFiftyOneRowsAndAMarker) {
    AddMany(50, "01");
    ASSERT_EQ(QDbGetPar(&conn, list, 1, "01", 0, errmsg), 1);
    EXPECT_EQ(Names().size(), 50u) << "no marker for 50";

    Add(Partner("0000051", "01", "Partner 050"));
    Add(Partner("0000052", "01", "Partner 051", "", 0));
    // Both this query and the next full one give 52 entries, for different reasons: here 51 rows
    // and the marker, there 52 partners without a marker.
    ASSERT_EQ(QDbGetPar(&conn, list, 1, "01", 0, errmsg), 1);
    std::vector<std::string> names = Names();
    ASSERT_EQ(names.size(), 52u);
    EXPECT_EQ(names[50], "Partner 050");
    EXPECT_EQ(names[51], "<break>");
    ASSERT_EQ(QDbGetPar(&conn, list, 1, "01", 1, errmsg), 1);
    EXPECT_EQ(Names().size(), 52u) << "every row, inactive included, no marker";

    ASSERT_EQ(QDbGetTraPar(&conn, list, 1, "01", "partner", 0, errmsg), 1);
    names = Names();
    ASSERT_EQ(names.size(), 52u);
    EXPECT_EQ(names[51], "<break>");
    // Asking for all rows lifts the limit but not the active filter in this search, so 51 of the
    // 52 partners come back.
    ASSERT_EQ(QDbGetTraPar(&conn, list, 1, "01", "", 1, errmsg), 1);
    EXPECT_EQ(Names().size(), 51u) << "the active ones";
    ASSERT_EQ(QDbGetPar(&conn, list, 1, "02", 0, errmsg), 1);
    EXPECT_TRUE(Names().empty());
}

TEST_P(PartnersTest, NameSearchIgnoresCaseOfCroatianLetters) {
    for (const PartnerRec& r :
         {Partner("0000001", "01", "Čokolada d.o.o."), Partner("0000002", "01", "čajana"),
          Partner("0000003", "01", "Ćevabdžinica"), Partner("0000004", "01", "ĐURĐA obrt"),
          Partner("0000005", "01", "šuma"), Partner("0000006", "01", "Žuto", "", 0),
          Partner("0000007", "02", "čarapa")}) {
        Add(r);
    }
    struct Case {
        const char* prefix;
        int32_t active;
        const char* expected;
    };
    // č, ć and c are distinct letters, so "c" finds nothing. čajana comes before Čokolada,
    // although by bytes the capital Č would sort first, and čarapa stays out because it belongs to
    // register 02.
    const Case cases[] = {
        {"č", 1, "čajana|Čokolada d.o.o.|"},
        {"ČA", 1, "čajana|"},
        {"ć", 1, "Ćevabdžinica|"},
        {"đurđ", 1, "ĐURĐA obrt|"},
        {"Š", 1, "šuma|"},
        {"ž", 1, ""},
        {"ž", 0, "Žuto|"},
        {"c", 1, ""},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(QDbGetTraPar(&conn, list, c.active, "01", c.prefix, 1, errmsg), 1) << errmsg;
        std::string found;
        for (const std::string& n : Names()) {
            found += n + "|";
        }
        EXPECT_EQ(found, c.expected) << c.prefix;
    }
}

TEST_P(PartnersTest, SinglePartnerReadsUpdateByCodeAndOib) {
    Add(Partner("0000001", "01", "Prvi d.o.o.", "11111111111"));
    Add(Partner("0000001", "02", "Prvi d.o.o.", "11111111111"));
    Add(Partner("0000002", "01", "Drugi", "22222222222", 0));
    Add(Partner("0000003", "03", "Treći", "33333333333"));
    Exec("UPDATE partneri SET sifra_vrste_poreza = 'PDV\t', mjesto = 'Zagreb\t'");

    PartnerRec rec{};
    ASSERT_EQ(QDbGetPartner(&conn, &rec, 1, "01", "0000001", errmsg), 1) << errmsg;
    EXPECT_STREQ(rec.naziv_partnera, "Prvi d.o.o.");
    EXPECT_STREQ(rec.mjesto, "Zagreb") << "trailing tab trimmed";
    EXPECT_STREQ(rec.sifra_vrste_poreza, "PDV\t") << "the tax kind stays as stored";
    EXPECT_STREQ(rec.datum_aktiviranja, "05.03.2024");
    // The OIB exists, but its partner is inactive; asking with 0 instead of 1 finds it.
    EXPECT_EQ(QDbGetZukPart(&conn, &rec, 1, "01", "22222222222", errmsg), 0);
    EXPECT_STREQ(errmsg, "Error - The request not found !!");
    ASSERT_EQ(QDbGetZukPart(&conn, &rec, 0, "01", "22222222222", errmsg), 1);
    EXPECT_STREQ(rec.sifra_partnera, "0000002");
    ASSERT_EQ(QDbGetOibPart(&conn, &rec, 1, "02", "11111111111", errmsg), 1);
    EXPECT_STREQ(rec.sifra_blagajne, "02");

    // The update changes the partner in every register, and only the columns it names.
    PartnerRec changed = Partner("0000001", "09", "Prvi novi", "11111111111", 0);
    // The phone is a column the update leaves alone, so the old number must survive in both rows.
    // Register 09 has no such partner and does not restrict the update.
    dbaccess::CopyKey(changed.telefon, "099");
    ASSERT_EQ(QDbUpdatePartneri(&conn, &changed, errmsg), 1) << errmsg;
    EXPECT_STREQ(errmsg, "QDbUpdatePartneri");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM partneri WHERE naziv_partnera = 'Prvi novi' AND aktivan = 0 "
                    "AND telefon = '01 234 567'"),
              2);
    PartnerRec nobody = Partner("0000099", "01", "Nitko");
    // An update that matches no partner counts as a failure here.
    EXPECT_EQ(QDbUpdatePartneri(&conn, &nobody, errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error  SQL UPDATE QDbUpdatePartneri \n "));

    char name[81] = "";
    ASSERT_EQ(QDbGetPartDesc(&conn, "0000003", "03", name, errmsg), 1);
    EXPECT_STREQ(name, "Treći");
    // The partner exists only in register 03. On a miss the text also lands in the name buffer, so
    // a caller must check the result before using the name.
    EXPECT_EQ(QDbGetPartDesc(&conn, "0000003", "01", name, errmsg), 0);
    EXPECT_STREQ(name, "  Not found");
    EXPECT_STREQ(errmsg, "  Not found");

    // The OIB in the same register: free for its own partner, taken for another.
    char reg[11] = "x";
    // Filled in advance to show that the free case clears both buffers.
    char owner[81] = "x";
    EXPECT_EQ(QDbDblOibPartner(&conn, "11111111111", "0000001", "01", reg, owner, errmsg), kOibFree);
    EXPECT_STREQ(reg, "");
    EXPECT_STREQ(owner, "");
    EXPECT_EQ(QDbDblOibPartner(&conn, "11111111111", "0000005", "01", reg, owner, errmsg), kOibTaken);
    EXPECT_STREQ(reg, "01");
    EXPECT_STREQ(owner, "Prvi novi");
    EXPECT_THAT(std::string(errmsg), StartsWith("Error exist :\n"));
    // A failed query has its own result, so it can be mistaken neither for a free OIB nor for a
    // taken one.
    fake->Fail(sql::FakeOp::Execute, "text_cetiri");
    EXPECT_EQ(QDbDblOibPartner(&conn, "11111111111", "0000005", "01", reg, owner, errmsg), kOibCheckError);

    // The same OIB on another register is offered for the take-over.
    PartnerRec mine = Partner("", "04", "Moj", "33333333333");
    ASSERT_EQ(QDbGetOibPartner(&conn, &mine, errmsg), 1) << errmsg;
    EXPECT_STREQ(mine.sifra_partnera, "0000003");
    EXPECT_STREQ(mine.sifra_blagajne, "03");
    // The only holder of this OIB is in the record's own register, which the search passes over.
    PartnerRec alone = Partner("", "03", "Sam", "33333333333");
    EXPECT_EQ(QDbGetOibPartner(&conn, &alone, errmsg), 0);
    EXPECT_STREQ(alone.naziv_partnera, "Sam") << "left as the caller filled it";
}

INSTANTIATE_TEST_SUITE_P(Engines, PartnersTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
