#include "common/number.h"
#include "db/wholesale_msgs.h"

#include <gtest/gtest.h>

#include <string>

#include "db/tests/document_fixture.h"

namespace {

using dbaccess::CopyKey;

class WholesaleMsgsTest : public dbtest::DocumentTest {
protected:
    // "broj_ulaza/mkd/msg01/int01" of every row, by id.
    std::string Rows() {
        std::string out;
        for (int32_t id = 1; id <= 9; ++id) {
            WholesaleMsgRec r{};
            sql::HostVar key[] = {sql::In(id)};
            if (SqlExec(sql::SelectSql("velmsg", kWholesaleMsgFields, "WHERE id = @p1"), key,
                        sql::BindAll(kWholesaleMsgFields, &r)) == 0) {
                out += std::string(out.empty() ? "" : " ") + r.broj_ulaza + "/" + r.mkd + "/" + r.msg01 + "/" +
                       NumberText(r.int01);
            }
        }
        return out;
    }
};

TEST_P(WholesaleMsgsTest, DefaultAndDocumentRows) {
    // A default that does not exist yet: the caller's record with the default key.
    WholesaleMsgRec rec{};
    CopyKey(rec.mkd, "01");
    CopyKey(rec.msg01, "Hvala  ");
    rec.int01 = 1600;
    ASSERT_EQ(QDbGetDfltVelMsg(&conn, &rec, "FAK", errmsg), 1) << errmsg;
    EXPECT_STREQ(rec.broj_ulaza, "FAK_DFLT");
    EXPECT_STREQ(rec.mkd, "01");
    EXPECT_STREQ(rec.msg01, "Hvala") << "trimmed also without a row";

    ASSERT_EQ(QDbSaveVelMsg(&conn, &rec, errmsg), 1) << errmsg;
    EXPECT_EQ(Rows(), "FAK_DFLT/01/Hvala/1600");

    // Read back by kind word and MKD: the kind word is never the MKD.
    WholesaleMsgRec dflt{};
    CopyKey(dflt.mkd, "01");
    ASSERT_EQ(QDbGetDfltVelMsg(&conn, &dflt, "FAK", errmsg), 1) << errmsg;
    EXPECT_GT(dflt.id, 0);
    EXPECT_STREQ(dflt.msg01, "Hvala");
    WholesaleMsgRec other{};
    CopyKey(other.mkd, "FAK");
    ASSERT_EQ(QDbGetDfltVelMsg(&conn, &other, "01", errmsg), 1) << errmsg;
    EXPECT_EQ(other.id, 0);

    // Saved under a document number: a row of its own, the default stays.
    WholesaleMsgRec doc = dflt;
    CopyKey(doc.broj_ulaza, "IRP250000001");
    CopyKey(doc.msg01, "Dokument");
    ASSERT_EQ(QDbSaveVelMsg(&conn, &doc, errmsg), 1) << errmsg;
    EXPECT_EQ(Rows(), "FAK_DFLT/01/Hvala/1600 IRP250000001/01/Dokument/1600");

    // The second save of the document updates its row, whatever id the record held.
    for (int32_t id : {0, dflt.id}) {
        doc.id = id;
        doc.int01 = 1200 + id;
        ASSERT_EQ(QDbSaveVelMsg(&conn, &doc, errmsg), 1) << errmsg;
    }
    EXPECT_EQ(Rows(), "FAK_DFLT/01/Hvala/1600 IRP250000001/01/Dokument/" + NumberText(1200 + dflt.id));

    WholesaleMsgRec read{};
    CopyKey(read.broj_ulaza, "IRP250000001");
    CopyKey(read.mkd, "01");
    ASSERT_EQ(QDbGetVelMsg(&conn, &read, errmsg), 1) << errmsg;
    EXPECT_STREQ(read.msg01, "Dokument");

    // A second row of one document is refused by the database itself.
    WholesaleMsgRec twin = read;
    EXPECT_EQ(Insert("velmsg", kWholesaleMsgFields, &twin), 0);
}

TEST_P(WholesaleMsgsTest, ASaveInsideTheCallersTransactionLeavesItAlone) {
    WholesaleMsgRec rec{};
    CopyKey(rec.broj_ulaza, "PON_DFLT");
    CopyKey(rec.mkd, "02");
    conn.callerOwnsTransaction = 1;
    EXPECT_EQ(QDbSaveVelMsg(&conn, &rec, errmsg), 1) << errmsg;
    conn.callerOwnsTransaction = 0;
    EXPECT_EQ(fake->Count(sql::FakeOp::Begin) + fake->Count(sql::FakeOp::Commit) +
                  fake->Count(sql::FakeOp::Rollback),
              0);

    fake->Fail(sql::FakeOp::Execute, "SELECT id FROM velmsg");
    EXPECT_EQ(QDbSaveVelMsg(&conn, &rec, errmsg), 0);
    EXPECT_EQ(std::string(errmsg).rfind("Error SELECT QDbSaveVelMsg:\n ", 0), 0u) << errmsg;
}

INSTANTIATE_TEST_SUITE_P(Engines, WholesaleMsgsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
