/*
 * Opens the program's windows one after another from a table and measures them against an 800x600
 * screen. Each table row pairs a name for the failure text with a function that builds the window,
 * hands it the records it works on and begins it. The loop at the end shows the window, checks its
 * size and the place of its group frames, and destroys it before the next is built. The records,
 * lists and the owner window are locals of the test and outlive the windows that point to them.
 */
#include <QGroupBox>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/counter_dialogs.h"
#include "ui/date_entry_dialog.h"
#include "app/firm_dialogs.h"
#include "app/login_dlg.h"
#include "app/main_frame.h"
#include "app/main_view.h"
#include "app/registry_params_dlg.h"
#include "app/tests/operator_db_test.h"
#include "devices/lcd_setup_dlg.h"
#include "devices/pos_printer_setup_dlg.h"
#include "devices/reader_setup_dlg.h"
#include "devices/service_editors.h"
#include "devices/service_params_dlg.h"
#include "masterdata/allowed_payment_dialog.h"
#include "masterdata/calc_condition_dialogs.h"
#include "masterdata/cost_centre_dialogs.h"
#include "masterdata/default_doc_type_dialog.h"
#include "masterdata/default_payment_dialog.h"
#include "masterdata/discount_dialogs.h"
#include "masterdata/doc_type_dialogs.h"
#include "masterdata/group_dialogs.h"
#include "masterdata/group_filter_dialogs.h"
#include "masterdata/partner_dialogs.h"
#include "masterdata/price_list_dialogs.h"
#include "masterdata/operator_dialogs.h"
#include "masterdata/package_article_dialogs.h"
#include "masterdata/payment_method_dialogs.h"
#include "masterdata/register_dialogs.h"
#include "masterdata/register_picker.h"
#include "masterdata/void_reason_dialogs.h"
#include "platform/gui/scripted_host.h"
#include "ui/calendar_dlg.h"
#include "ui/ean_search_dlg.h"
#include "stock/calculation_header_dlg.h"
#include "stock/calculation_lines_dlg.h"
#include "stock/calculation_list_dlg.h"
#include "stock/component_receipt_dlgs.h"
#include "stock/auto_transfer.h"
#include "stock/inventory_book_dlg.h"
#include "stock/component_dlgs.h"
#include "stock/recipe_line_dlgs.h"
#include "stock/recipe_version_dlgs.h"
#include "stock/prod_order_header_dlg.h"
#include "stock/prod_order_line_dlg.h"
#include "stock/prod_order_lines_dlg.h"
#include "stock/prod_order_list_dlg.h"
#include "stock/prod_order_totals_dlg.h"
#include "stock/component_card_dlg.h"
#include "stock/stock_state_dlg.h"
#include "wholesale/master_import_dlg.h"
#include "wholesale/price_list_prepare_dlg.h"
#include "wholesale/register_review_dlg.h"
#include "wholesale/wholesale_doc_list_dlg.h"
#include "wholesale/wholesale_header_dlg.h"
#include "wholesale/wholesale_message_dlg.h"
#include "wholesale/ze_export_dlg.h"
#include "ui/exchange_rate_dlg.h"
#include "ui/message_dlg.h"
#include "ui/notice_dlg.h"
#include "ui/quantity_dlg.h"

namespace {

// The smallest screen the program runs on, less the caption of a window on it.
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
// Qt's size() leaves out the window's caption, so this height is added before comparing. A dialog
// may therefore be 570 high at most: 570 + 30 = 600.
constexpr int kCaption = 30;

// Adds nothing to the database fixture; the separate name lets this suite be instantiated for the
// engines on its own.
class DialogSizesTest : public OperatorDbTest {};

// Every window the program can open, initialised and shown as the program opens it, fits the
// 800x600 screen, and every group frame lies inside its window.
TEST_P(DialogSizesTest, EveryDialogFitsTheSmallestScreen) {
    // The host is installed before a window is built, so a message shown during Begin goes to it
    // and does not wait for a user.
    gui::ScriptedHost host;
    gui::ScopedHost scoped(host);
    // Dialogs opened over another window start small and grow only by what they hold.
    QWidget owner;
    ExchangeRateSettings rates;
    // An empty list for the counter edit. It is a plain pointer, so it is destroyed by hand after
    // the loop.
    ListAnchor* counters = ListCreate();
    // The records below are value-initialised: numbers are zero and texts empty. The edit dialogs
    // keep pointers to them, so the records have to live until the loop is over.
    BusinessUnitRec firm{};
    PaymentMethodRec method{};
    DocTypeRec docType{};
    FreeDiscountRec discount{};
    GroupingRec grouping{};
    PartnerRec partner{};
    CostCentreRec costCentre{};
    RegisterCommRec registerRec{};
    OperatorRec operatorRec{};
    ConfigRowRec configRow{};
    TranslationRec languageRow{};
    ItemRec article{};
    DocHeaderRec wholesaleHeader{};
    WholesaleMsgRec wholesaleMsg{};
    // This header serves the calculation, component receipt and production order windows alike. It
    // is not reset between them, so what one window writes into it the next one sees.
    DocHeaderRec calculation{};
    InventoryBookRec bookRow{};
    ItemRec component{};
    RecipeVersionRec recipeVersion{};
    RecipeLineRec recipeLine{};
    ItemRec orderLine{};
    // Gives its list out through get(), and unlike the counters above it needs no ListDestroy at
    // the end of the test.
    OwnedList orderLines;
    // Holds a function and not a finished window, so building the table opens nothing and a window
    // exists only during its own turn in the loop.
    struct Window {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> open;
    };
    // Begins the dialog through its own class and only then turns it into a plain QWidget pointer,
    // which is all the loop needs. Fields a dialog reads in Begin have to be set before it is
    // passed in here. Deleting through the base pointer is sound because QWidget's destructor is
    // virtual.
    auto dialog = [](auto made) {
        made->Begin();
        return std::unique_ptr<QWidget>(std::move(made));
    };
    // The first row makes the main frame directly, without Begin. A new window needs a row here to
    // be measured; one that works on a record also needs the record set in its function, as the
    // edit rows show.
    const Window windows[] = {
        {"main frame", [] { return std::unique_ptr<QWidget>(std::make_unique<CMainFrame>()); }},
        {"about", [&] { return dialog(std::make_unique<CAboutDlg>()); }},
        {"login", [&] { return dialog(std::make_unique<CLoginDlg>()); }},
        {"permission", [&] { return dialog(std::make_unique<CPermissionDlg>()); }},
        {"registry parameters", [&] { return dialog(std::make_unique<CRegistryParamsDlg>()); }},
        {"date entry", [&] { return dialog(std::make_unique<CDateDlg>(&owner)); }},
        {"counter list", [&] { return dialog(std::make_unique<CDocCounterListDlg>(&owner)); }},
        {"counter edit",
         [&] {
             auto edit = std::make_unique<CDocCounterEditDlg>(&owner);
             // The mode and the list are filled in before the call to dialog(), because Begin runs
             // inside it.
             edit->mode = 1;
             edit->list = counters;
             return dialog(std::move(edit));
         }},
        {"firm selection", [&] { return dialog(std::make_unique<CFirmSelectDlg>(&owner)); }},
        {"firm edit",
         [&] {
             auto edit = std::make_unique<CFirmEditDlg>(&owner);
             edit->mode = 1;
             // The dialog gets the address of the test's record, not a copy made here.
             edit->record = &firm;
             return dialog(std::move(edit));
         }},
        {"calendar", [&] { return dialog(std::make_unique<CCalendarDlg>(&owner)); }},
        {"barcode search", [&] { return dialog(std::make_unique<CEanSearchDlg>(&owner)); }},
        {"exchange rate", [&] { return dialog(std::make_unique<CExchangeRateDlg>(rates, &owner)); }},
        {"message", [&] { return dialog(std::make_unique<CMessageDlg>(&owner)); }},
        {"notice", [&] { return dialog(std::make_unique<CNoticeDlg>(&owner)); }},
        {"quantity", [&] { return dialog(std::make_unique<CQuantityDlg>(&owner)); }},
        {"payment methods", [&] { return dialog(std::make_unique<CPayMethodListDlg>()); }},
        {"payment method edit",
         [&] {
             auto edit = std::make_unique<CPayMethodEditDlg>(&owner);
             // The pattern of most edit rows: build over the owner, point the dialog at an empty
             // record, then begin. With empty fields the size comes from the controls and not from
             // long texts.
             edit->m_pRec = &method;
             return dialog(std::move(edit));
         }},
        {"document types", [&] { return dialog(std::make_unique<CDocTypeListDlg>()); }},
        {"document type edit",
         [&] {
             auto edit = std::make_unique<CDocTypeEditDlg>(&owner);
             edit->m_pRec = &docType;
             return dialog(std::move(edit));
         }},
        {"allowed payment methods", [&] { return dialog(std::make_unique<CAllowedPayMethodDlg>()); }},
        {"default document type", [&] { return dialog(std::make_unique<CDefaultDocTypeDlg>()); }},
        {"register picker", [&] { return dialog(std::make_unique<CRegisterPickDlg>()); }},
        {"Z-reading export", [&] { return dialog(std::make_unique<CZeExportDlg>()); }},
        {"master-data import", [&] { return dialog(std::make_unique<CMasterDataImportDlg>()); }},
        {"price-list preparation", [&] { return dialog(std::make_unique<CPriceListPrepareDlg>()); }},
        {"control tape", [&] { return dialog(std::make_unique<CControlTapeDlg>()); }},
        {"wholesale documents", [&] { return dialog(std::make_unique<CWholesaleDocListDlg>()); }},
        {"wholesale header",
         [&] {
             auto header = std::make_unique<CWholesaleHeaderDlg>(&owner);
             // This dialog works on two records at once, the document header and its message
             // texts, so both pointers are set before Begin.
             header->m_pHeader = &wholesaleHeader;
             header->m_pMsg = &wholesaleMsg;
             // Opened as a new document, in keeping with the empty header.
             header->m_bNew = true;
             return dialog(std::move(header));
         }},
        {"default wholesale texts", [&] { return dialog(std::make_unique<CDefaultMsgDlg>()); }},
        {"receipts of a Z-reading", [&] { return dialog(std::make_unique<CZeReceiptsDlg>()); }},
        {"receipt view", [&] { return dialog(std::make_unique<CReceiptViewDlg>()); }},
        {"Z-reading date",
         [&] {
             auto date = std::make_unique<CZeDateDlg>(&owner);
             // The current date lies between the lower and the upper one, so the dialog starts
             // from a valid range.
             date->upper = "14.12.2026";
             date->current = "10.12.2026";
             date->lower = "01.01.2026";
             return dialog(std::move(date));
         }},
        {"auxiliary register picker", [&] { return dialog(std::make_unique<CAuxRegisterPickDlg>()); }},
        {"free discounts", [&] { return dialog(std::make_unique<CDiscountListDlg>()); }},
        {"free discount edit",
         [&] {
             auto edit = std::make_unique<CDiscountEditDlg>(&owner);
             // The discount record is empty as well, so this row measures the bare form.
             edit->m_pRec = &discount;
             return dialog(std::move(edit));
         }},
        {"void reasons", [&] { return dialog(std::make_unique<CVoidReasonDlg>()); }},
        {"void reason edit", [&] { return dialog(std::make_unique<CVoidReasonEditDlg>(&owner)); }},
        {"default payment methods", [&] { return dialog(std::make_unique<CDefaultPayMethodDlg>()); }},
        {"partners", [&] { return dialog(std::make_unique<CPartnerListDlg>()); }},
        {"partner edit",
         [&] {
             auto edit = std::make_unique<CPartnerEditDlg>(&owner);
             edit->m_pRec = &partner;
             return dialog(std::move(edit));
         }},
        {"groups", [&] { return dialog(std::make_unique<CGroupListDlg>()); }},
        {"group edit",
         [&] {
             auto edit = std::make_unique<CGroupEditDlg>(&owner);
             edit->m_pRec = &grouping;
             return dialog(std::move(edit));
         }},
        {"group filter", [&] { return dialog(std::make_unique<CGroupFilterDlg>(&owner)); }},
        {"price-list print options", [&] { return dialog(std::make_unique<CPriceListPrintDlg>(&owner)); }},
        {"POS printer setup", [&] { return dialog(std::make_unique<CPosPrinterSetupDlg>(1, "01", &owner)); }},
        {"escape test", [&] { return dialog(std::make_unique<CEscTestDlg>(1, &owner)); }},
        {"customer display setup", [&] { return dialog(std::make_unique<CLcdSetupDlg>("POS PRINTER LCD", &owner)); }},
        {"serial reader setup", [&] { return dialog(std::make_unique<CReaderSetupDlg>(&owner)); }},
        {"cost centres", [&] { return dialog(std::make_unique<CCostCentreDlg>()); }},
        {"cost centre edit",
         [&] {
             auto edit = std::make_unique<CCostCentreEditDlg>(&owner);
             edit->m_pRec = &costCentre;
             return dialog(std::move(edit));
         }},
        {"operators", [&] { return dialog(std::make_unique<COperatorListDlg>()); }},
        {"trade price list", [&] { return dialog(std::make_unique<CTradePriceListDlg>()); }},
        {"product price list", [&] { return dialog(std::make_unique<CProductPriceListDlg>()); }},
        {"trade article edit",
         [&] {
             auto edit = std::make_unique<CTradePriceEditDlg>(&owner);
             // The trade edit and the product edit below share one article record; only one of the
             // two windows exists at a time.
             edit->m_pRec = &article;
             return dialog(std::move(edit));
         }},
        {"product article edit",
         [&] {
             auto edit = std::make_unique<CProductPriceEditDlg>(&owner);
             edit->m_pRec = &article;
             return dialog(std::move(edit));
         }},
        {"operator edit",
         [&] {
             auto edit = std::make_unique<COperatorEditDlg>(&owner);
             // The empty operator record stands in for a row of the operator list, so nothing has
             // to be added to the database first.
             edit->m_pRec = &operatorRec;
             return dialog(std::move(edit));
         }},
        {"service menu", [&] { return dialog(std::make_unique<CServiceParamsDlg>(ServiceMenuHooks{}, &owner)); }},
        {"configuration list", [&] { return dialog(std::make_unique<CServiceConfigDlg>(&owner)); }},
        {"configuration row", [&] { return dialog(std::make_unique<CServiceConfigEditDlg>(configRow, &g_dbConnection, &owner)); }},
        {"language texts", [&] { return dialog(std::make_unique<CLanguageTextsDlg>(&owner)); }},
        {"language text", [&] { return dialog(std::make_unique<CLanguageTextEditDlg>(languageRow, &g_dbConnection, &owner)); }},
        {"registers", [&] { return dialog(std::make_unique<CRegisterListDlg>()); }},
        {"register edit",
         [&] {
             auto edit = std::make_unique<CRegisterEditDlg>(&owner);
             // An empty register record, given to the dialog before its fields are set up.
             edit->m_pRec = &registerRec;
             return dialog(std::move(edit));
         }},
        {"register copy", [&] { return dialog(std::make_unique<CRegisterCopyDlg>(&owner)); }},
        {"register delete", [&] { return dialog(std::make_unique<CRegisterDeleteDlg>(&owner)); }},
        {"line conditions", [&] { return dialog(std::make_unique<CLineConditionDlg>()); }},
        {"header conditions", [&] { return dialog(std::make_unique<CHeaderConditionDlg>()); }},
        {"package articles", [&] { return dialog(std::make_unique<CPackageArticleDlg>()); }},
        {"package edit", [&] { return dialog(std::make_unique<CPackageEditDlg>(&owner)); }},
        {"package component edit",
         [&] {
             auto edit = std::make_unique<CPackageEditDlg>(&owner);
             // The same class as in the row above, this time with its kind set to 0 before Begin.
             // Both openings get a row, so each is measured under a name of its own.
             edit->m_nKind = 0;
             return dialog(std::move(edit));
         }},
        {"calculations", [&] { return dialog(std::make_unique<CCalcListDlg>()); }},
        {"calculation header",
         [&] {
             auto edit = std::make_unique<CCalcHeaderDlg>(&owner);
             edit->m_pRec = &calculation;
             // The year is fixed, so the window's content does not depend on the day the test
             // runs.
             edit->m_nYear = 2024;
             return dialog(std::move(edit));
         }},
        {"calculation lines",
         [&] {
             auto lines = std::make_unique<CCalcLinesDlg>(&owner);
             // The lines window is given the header its lines belong to; here the header is empty.
             lines->m_pHeader = &calculation;
             return dialog(std::move(lines));
         }},
        {"component receipts", [&] { return dialog(std::make_unique<CComponentReceiptListDlg>()); }},
        {"component receipt header",
         [&] {
             auto edit = std::make_unique<CComponentReceiptDlg>(&owner);
             // The calculation header is used again, since this dialog takes the same record type.
             edit->m_pRec = &calculation;
             edit->m_nYear = 2024;
             return dialog(std::move(edit));
         }},
        {"component receipt lines",
         [&] {
             auto lines = std::make_unique<CComponentReceiptLinesDlg>(&owner);
             // As with the calculation lines, the header has to be set before Begin.
             lines->m_pHeader = &calculation;
             return dialog(std::move(lines));
         }},
        {"automatic transfer", [&] { return dialog(std::make_unique<CAutoTransferDlg>(&owner)); }},
        {"purchase inventory book", [&] { return dialog(std::make_unique<CInventoryBookDlg>()); }},
        {"inventory book entry",
         [&] {
             auto edit = std::make_unique<CInventoryBookEntryDlg>(&owner);
             // The book entry takes its row and, separately, the year it belongs to.
             edit->m_pRow = &bookRow;
             edit->m_nYear = 2024;
             return dialog(std::move(edit));
         }},
        {"components", [&] { return dialog(std::make_unique<CComponentListDlg>()); }},
        {"component edit",
         [&] {
             auto edit = std::make_unique<CComponentEditDlg>(&owner);
             edit->m_pRec = &component;
             // Marks the component as new, which suits a record without a code.
             edit->m_bNew = 1;
             return dialog(std::move(edit));
         }},
        {"recipe versions", [&] { return dialog(std::make_unique<CRecipeIdDlg>()); }},
        {"recipe version edit",
         [&] {
             auto edit = std::make_unique<CRecipeIdEditDlg>(&owner);
             // The version record is shared with the recipe lines window that follows.
             edit->m_pRec = &recipeVersion;
             return dialog(std::move(edit));
         }},
        {"recipe lines",
         [&] {
             auto lines = std::make_unique<CRecipeLinesDlg>(&owner);
             // The lines window hangs on a version and not on a document header, so it gets the
             // pointer to the version record.
             lines->m_pVersion = &recipeVersion;
             return dialog(std::move(lines));
         }},
        {"recipe line",
         [&] {
             auto edit = std::make_unique<CRecipeLineDlg>(&owner);
             edit->m_pRec = &recipeLine;
             // Set before Begin like the record itself, so the dialog is laid out with this flag
             // on.
             edit->m_bKeub = 1;
             return dialog(std::move(edit));
         }},
        {"production orders", [&] { return dialog(std::make_unique<CProdOrderListDlg>()); }},
        {"production order header",
         [&] {
             auto edit = std::make_unique<CProdOrderHeaderDlg>(&owner);
             edit->m_pRec = &calculation;
             // Header and year go in together, the same way as for the calculation and the
             // component receipt.
             edit->m_nYear = 2024;
             return dialog(std::move(edit));
         }},
        {"production order lines",
         [&] {
             auto lines = std::make_unique<CProdOrderLinesDlg>(&owner);
             // The order header is the shared calculation record again.
             lines->m_pHeader = &calculation;
             return dialog(std::move(lines));
         }},
        {"production order line",
         [&] {
             auto edit = std::make_unique<CProdOrderLineDlg>(&owner);
             // The line dialog needs the order's header besides the line itself, and both are
             // empty records.
             edit->m_pLine = &orderLine;
             edit->m_pHeader = &calculation;
             return dialog(std::move(edit));
         }},
        {"production order totals",
         [&] {
             auto totals = std::make_unique<CProdOrderTotalsDlg>(&owner);
             // The totals are opened over a list without lines, so the window is measured with
             // nothing to add up.
             totals->m_pLines = orderLines.get();
             totals->m_pHeader = &calculation;
             return dialog(std::move(totals));
         }},
        {"component stock", [&] { return dialog(std::make_unique<CComponentStockDlg>()); }},
        {"goods stock", [&] { return dialog(std::make_unique<CGoodsStockDlg>()); }},
        {"product cost", [&] { return dialog(std::make_unique<CProductCostDlg>()); }},
        {"stock card print",
         [&] {
             auto card = std::make_unique<CStockCardPrintDlg>(&owner);
             // This window has no record; its kind and year are the values it is given before
             // Begin.
             card->m_nKind = 4;
             card->m_nYear = 2024;
             return dialog(std::move(card));
         }},
        {"component card",
         [&] {
             auto card = std::make_unique<CComponentCardDlg>(&owner);
             // Only the year is set here, once more a fixed one.
             card->m_nYear = 2024;
             return dialog(std::move(card));
         }},
    };
    // The checks are EXPECTs, so a window that is too large is reported by name and the loop goes
    // on. One run lists all offenders, and the clean-up after the loop is still reached.
    for (const Window& w : windows) {
        // The pointer lives for one turn of the loop, so a window is destroyed before the next one
        // opens.
        std::unique_ptr<QWidget> window = w.open();
        // Qt gives a window that was never resized its final size when it is shown, so measuring
        // earlier would read a default size.
        window->show();
        const QSize size = window->size();
        EXPECT_LE(size.width(), kScreenWidth) << w.name;
        // The main frame is compared without the caption allowance and may use all 600. It is
        // recognised by the text in its table row, so renaming that row would add the 30 to it as
        // well.
        EXPECT_LE(size.height() + (w.name == std::string("main frame") ? 0 : kCaption), kScreenHeight) << w.name;
        // The search goes through all levels of children, so groups nested in other widgets are
        // found too, and hidden ones are checked like visible ones.
        for (const QGroupBox* group : window->findChildren<QGroupBox*>()) {
            // A group's own position is relative to its direct parent. mapTo carries its corner up
            // to the window, so that nested groups are compared in the window's coordinates.
            const QRect frame(group->mapTo(window.get(), QPoint(0, 0)), group->size());
            // The whole frame has to lie inside; touching the edge is allowed. In a window 300
            // high, a group starting at 250 with a height of 60 would reach 310 and fail.
            EXPECT_TRUE(window->rect().contains(frame))
                << w.name << ": group \"" << group->title().toStdString() << "\" is cut";
        }
    }
    // By now the counter edit that pointed to this list is gone, so the list can be freed.
    ListDestroy(&counters);
}

// The sizes are checked once per engine, because the windows are opened on the database of the
// fixture.
INSTANTIATE_TEST_SUITE_P(Engines, DialogSizesTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
