/*
 * Runs RequestBillPrint against a database holding one receipt and checks the request file it
 * leaves in the sandbox root. The fixture sets the global parameters, operator and date and
 * inserts the receipt's line, header and payment, so nearly all of the expected text is known
 * beforehand. One test compares the file line by line; the other makes the receipt unreadable in
 * two ways and expects a message and no file.
 */
#include "db/bill_print_request.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/operators.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "common/testing/pos_sandbox.h"
#include "common/text.h"
#include "db/item_row.h"
#include "db/receipt_records.h"
#include "platform/paths/paths.h"
#include "schema/testing/database_test.h"

namespace {

namespace fs = std::filesystem;

class BillPrintRequestTest : public schema::testing::DataAccessTest {
protected:
    void SetUp() override {
        DataAccessTest::SetUp();
        // Without a session nothing has been saved yet. TearDown tests the same condition,
        // otherwise it would copy the zeroed saved records over the globals.
        if (!session) {
            return;
        }
        savedParams_ = qparams;
        savedOperator_ = g_currentOperator;
        savedDate_ = g_serverDateTime;
        // The program folder gets an executable script named mirvex003 that ends at once with
        // status 0, so starting it succeeds and does nothing.
        fs::create_directories(box.dir / "bin");
        std::ofstream(box.dir / "bin" / "mirvex003") << "#!/bin/sh\nexit 0\n";
        fs::permissions(box.dir / "bin" / "mirvex003", fs::perms::owner_all);
        PathsSetProgramFolder((box.dir / "bin").string());

        StrCopyBounded(qparams.RedJedan, "Firma d.o.o.");
        StrCopyBounded(qparams.RedDva, "Ulica 1");
        StrCopyBounded(qparams.RedTri, "Zagreb");
        StrCopyBounded(qparams.RedCetiri, "OIB 123");
        StrCopyBounded(qparams.RedPet, "Tel 01");
        StrCopyBounded(qparams.NoteTask, "Napomena");
        StrCopyBounded(qparams.Footer, "Hvala");
        StrCopyBounded(g_registrySettings.LocalRow5, "Lokal");
        StrCopyBounded(g_currentOperator.ime, "Ana Anić");
        StrCopyBounded(g_currentOperator.id_radnika, "0000007");
        StrCopyBounded(g_serverDateTime.dateText, "14.12.2026");

        // The three rows belong together through register 01 and receipt number 100, which the
        // header keeps in arhivski_racun and the other two in broj_racuna.
        ItemRec line{};
        StrCopyBounded(line.sifra_blagajne, "01");
        StrCopyBounded(line.broj_racuna, "100");
        StrCopyBounded(line.sifra_robe, "A1");
        Insert("dnevni_racuni", kItemFields, &line);
        ReceiptHeaderRec header{};
        StrCopyBounded(header.sifra_blagajne, "01");
        StrCopyBounded(header.arhivski_racun, "100");
        StrCopyBounded(header.br_ulaz, "ZAK250000009");
        StrCopyBounded(header.datum, "14.12.2026");
        Insert("glava_dnevnih_racuna", kReceiptHeaderFields, &header);
        ReceiptPaymentRec payment{};
        StrCopyBounded(payment.sifra_blagajne, "01");
        StrCopyBounded(payment.broj_racuna, "100");
        StrCopyBounded(payment.sifra_np, "G");
        Insert("iz_placanja", kReceiptPaymentFields, &payment);
    }
    void TearDown() override {
        if (session) {
            qparams = savedParams_;
            g_currentOperator = savedOperator_;
            g_serverDateTime = savedDate_;
            PathsSetProgramFolder("");
        }
        DataAccessTest::TearDown();
    }
    // The id column is left out of both the statement and the bound values; the two must skip the
    // same column or the parameters shift. rec is untyped, so it has to be the record that fields
    // describes. A failed ASSERT leaves only this helper, and SetUp goes on.
    void Insert(const char* table, sql::Fields fields, const void* rec) {
        dbaccess::Writer w({.name = "TestInsert"}, &conn, errmsg);
        w.Run(sql::InsertSql(table, fields, "id").c_str(), sql::BindAll(fields, rec, "id"), "Error INSERT :\n %s");
        ASSERT_EQ(w.Finish(), 1) << errmsg;
    }
    // Looks only at the top level of the sandbox root, so the script under bin is not visited;
    // rfind with position 0 tests for a name beginning with the prefix.
    std::vector<fs::path> Requests() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(box.root)) {
            if (e.path().filename().string().rfind("MIRVEX003570", 0) == 0) {
                out.push_back(e.path());
            }
        }
        return out;
    }

    postest::PosSandbox box;
    QParams savedParams_{};
    OperatorRec savedOperator_{};
    ServerDateTime savedDate_{};
};

TEST_P(BillPrintRequestTest, WritesTheRequestLineByLine) {
    ASSERT_EQ(RequestBillPrint(&conn, "01", "100", 0), 1) << (box.host.Texts().empty() ? "" : box.host.Texts()[0]);
    EXPECT_EQ(postest::Sleeps(), std::vector<int>{100});
    const std::vector<fs::path> files = Requests();
    ASSERT_EQ(files.size(), 1u);
    std::vector<std::string> lines;
    const std::string text = postest::ReadAll(files[0]);
    // The last line must end with CRLF too: "003\r\n570\r\n" gives ends at 3 and 8 and stops at
    // 10, while a tail without CRLF fails the assertion.
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), 31u);
    std::vector<std::string> want(31);
    want[0] = "003";
    want[1] = "570";
    want[7] = "ZAK250000009";
    want[10] = "0";
    want[11] = "100";
    want[12] = "Firma d.o.o.";
    want[13] = "Ulica 1";
    want[14] = "Zagreb";
    want[15] = "OIB 123";
    want[16] = "Lokal";
    want[17] = "Napomena";
    want[18] = "Hvala";
    want[20] = "01";
    want[21] = "Ana Anić";
    want[22] = "0000007";
    want[23] = "14.12.2026";
    want[30] = "A";
    for (size_t i = 0; i < 31; ++i) {
        if (i >= 2 && i <= 4) {
            continue;  // the file's own path and the connection
        }
        EXPECT_EQ(lines[i], want[i]) << "line " << i + 1;
    }
}

TEST_P(BillPrintRequestTest, UnreadableReceiptWritesNoRequest) {
    EXPECT_EQ(RequestBillPrint(&conn, "01", "999", 0), 0);
    EXPECT_EQ(box.host.Texts(), std::vector<std::string>{"Error get stavke računa!!"});
    EXPECT_TRUE(Requests().empty());

    box.host.Clear();
    // As many failures as there are open attempts, so no retry gets through. The messages were
    // cleared first, so the count of one below covers this call alone.
    fake->FailOpen("dne_np_cursor", dbaccess::kOpenAttempts);
    EXPECT_EQ(RequestBillPrint(&conn, "01", "100", 0), 0);
    ASSERT_EQ(box.host.Texts().size(), 1u);
    EXPECT_NE(box.host.Texts()[0].find("dne_np_cursor"), std::string::npos) << box.host.Texts()[0];
    EXPECT_TRUE(Requests().empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, BillPrintRequestTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
