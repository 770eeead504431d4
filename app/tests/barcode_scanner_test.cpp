/*
 * Sends scans through a pseudo-terminal and watches them arrive in an open trade edit. Port number
 * 9 in the settings text goes with the variable BROVAN_COM9, so both are set, and the scanner's
 * start function installed, before the dialog begins.
 */
#include "app/barcode_scanner.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "common/registry_settings.h"
#include "common/text.h"
#include "masterdata/price_list_dialogs.h"
#include "platform/gui/scripted_host.h"
#include "platform/serial/testing/pty.h"

namespace {

// A code scanned on the serial line lands in the barcode field of the trade article edit.
TEST(BarcodeScannerTest, ScanOverThePortFillsTheTradeEditsBarcode) {
    TestPty pty;
    ASSERT_TRUE(pty.Ok());
    const SettingsFlags saved = g_settingsFlags;
    ::setenv("BROVAN_COM9", pty.SlavePath().c_str(), 1);
    gui::ScriptedHost host;
    gui::ScopedHost scoped(host);
    g_settingsFlags.bBarcRS232 = 1;
    StrCopyBounded(g_settingsFlags.sPortParams, "9,9600,N,8,1");
    SetBarcodeScannerStart(StartSerialBarcodeScanner);
    {
        // The inner block ends the dialog's life before the start function and the settings are
        // put back.
        ItemRec rec{};
        StrCopyBounded(rec.sifra_blagajne, "01");
        StrCopyBounded(rec.sifra_robe, "1001");
        CTradePriceEditDlg edit;
        edit.m_pRec = &rec;
        edit.Begin();
        ::unsetenv("BROVAN_COM9");
        // Runs Qt events for up to three seconds and returns whatever the field holds by then, so
        // a timeout shows up as a mismatch with the real text.
        auto waitFor = [&](const std::string& want) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            while (edit.ItemText(CTradePriceEditDlg::kBarcode) != want && std::chrono::steady_clock::now() < end)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            return edit.ItemText(CTradePriceEditDlg::kBarcode);
        };
        ASSERT_TRUE(pty.Send("#3850123456789#\r\n"));
        EXPECT_EQ(waitFor("3850123456789"), "3850123456789");
        // A code longer than the field is refused whole, never cut.
        host.Clear();
        // 17 digits, against the 13 that fitted above. The recorded texts were cleared first, so
        // the loop ends on a new message or at the deadline.
        ASSERT_TRUE(pty.Send("#38501234567890123#\r\n"));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (host.Texts().empty() && std::chrono::steady_clock::now() < end)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_FALSE(host.Texts().empty());
        EXPECT_EQ(host.Texts().back(), "Barkod je predug: 38501234567890123");
        EXPECT_EQ(edit.ItemText(CTradePriceEditDlg::kBarcode), "3850123456789");
    }
    SetBarcodeScannerStart(nullptr);
    g_settingsFlags = saved;
}

}  // namespace
