// An operator list request printed by the report program into a PDF, read back with pdftotext.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/operators.h"
#include "common/text.h"
#include "report/app/catalog.h"
#include "report/testing/mirvex_sandbox.h"

namespace {

using Answer = gui::ScriptedHost::PrintAnswer;
using report::testing::PdfText;

// The request names no register, and the two operators belong to different ones, so both names
// appear only if the list is not limited to a single register.
TEST(OperatorListPrint, OperatorsOfEveryRegisterPrint) {
    report::testing::MirvexSandbox sandbox;
    struct Operator {
        const char* reg;
        const char* name;
        const char* id;
        int32_t active;
    };
    // One operator is active and the other is not, which gives the page a reason to show both DA
    // and NE.
    for (const Operator& o : {Operator{"01", "Ivana", "R7", 1}, Operator{"02", "Marko", "R8", 0}}) {
        OperatorRec op{};
        StrCopyBounded(op.sifra_blagajne, o.reg);
        StrCopyBounded(op.ime, o.name);
        // The id is expected in brackets after the name, as in Ivana (R7).
        StrCopyBounded(op.id_radnika, o.id);
        // The two codes are expected in one column joined by a slash, 4321 / 8765. Both operators
        // have the same codes, surname and number, so only the name and id tell their rows apart.
        StrCopyBounded(op.sifra, "4321");
        StrCopyBounded(op.sifra_druga, "8765");
        StrCopyBounded(op.tip, "B");
        StrCopyBounded(op.key_operatera, "VMO");
        StrCopyBounded(op.mat_ime, o.name);
        StrCopyBounded(op.mat_prezime, "Horvat");
        StrCopyBounded(op.mat_broj, "12345678901");
        op.aktivan = o.active;
        ASSERT_GT(sandbox.InsertFixtureRow("operateri", kOperatorFields, &op), 0);
    }
    sandbox.AddRequest("002", "800", "A", {2026, 12, 14, 10, 0, 0, 0}, [](ReportRequest& r) {
        // The date in the title is expected from this field; the request sets no dateFrom or
        // dateTo.
        StrCopyBounded(r.serverDate, "14.12.2026");
        StrCopyBounded(r.operatorName, "Pero Perić");
    });
    const std::string pdf = sandbox.Root() + "/800.pdf";
    gui::ScriptedHost host;
    host.QueuePrint({Answer::Kind::Pdf, pdf});
    EXPECT_EQ(sandbox.Run("mirvex002", MirvexCatalog(), host, 60000), 0);
    const std::string text = PdfText(pdf);
    for (const char* expected :
         {"ISPIS OPERATERA NA DATUM: 14.12.2026", "Ime u blg.(id)", "Šifra I/II", "Ivana (R7)", "Marko (R8)",
          "4321 / 8765", "DA", "NE", "Horvat", "12345678901", "Operater: Pero Perić", "M.P.",
          "Odgovorna osoba", "Stranica: 1"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    std::filesystem::remove(pdf);
}

}  // namespace
