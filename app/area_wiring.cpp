// The area dialogs that the main screen's commands open, wired to their commands once the area has
// built them. A command without a line here stays on the screen, disabled.

#include <string>
#include <utility>

#include "app/barcode_scanner.h"
#include "app/counter_dialogs.h"
#include "app/firm_dialogs.h"
#include "app/main_view.h"
#include "app/registry_params_dlg.h"
#include "common/db_config.h"
#include "common/launchers.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "devices/backup_dlg.h"
#include "devices/register_work_log_dlg.h"
#include "devices/service_params_dlg.h"
#include "masterdata/allowed_payment_dialog.h"
#include "masterdata/calc_condition_dialogs.h"
#include "masterdata/cost_centre_dialogs.h"
#include "masterdata/default_doc_type_dialog.h"
#include "masterdata/default_payment_dialog.h"
#include "masterdata/discount_dialogs.h"
#include "masterdata/doc_type_dialogs.h"
#include "masterdata/group_dialogs.h"
#include "masterdata/partner_dialogs.h"
#include "masterdata/price_list_dialogs.h"
#include "masterdata/operator_dialogs.h"
#include "masterdata/package_article_dialogs.h"
#include "masterdata/payment_method_dialogs.h"
#include "masterdata/register_picker.h"
#include "masterdata/register_dialogs.h"
#include "masterdata/void_reason_dialogs.h"
#include "stock/calculation_list_dlg.h"
#include "stock/component_receipt_dlgs.h"
#include "stock/inventory_book_dlg.h"
#include "stock/component_dlgs.h"
#include "stock/recipe_version_dlgs.h"
#include "stock/prod_order_list_dlg.h"
#include "stock/stock_state_dlg.h"
#include "ui/exchange_rate_dlg.h"
#include "wholesale/master_import_dlg.h"
#include "wholesale/price_list_prepare_dlg.h"
#include "wholesale/register_review_dlg.h"
#include "wholesale/wholesale_doc_list_dlg.h"
#include "wholesale/wholesale_message_dlg.h"
#include "wholesale/ze_export_dlg.h"

namespace {

int RunExchangeRate(int) {
    ExchangeRateSettings settings;
    settings.homeCurrency = qparams.ValuDefault;
    settings.secondCurrency = qparams.ValuSecond;
    settings.language = qparams.LangDefault;
    settings.workingRegister = g_registrySettings.Blagajna;
    settings.rate = qparams.TecajValDva;
    settings.storeConfig = [](const std::string& config, const std::string& group, const std::string& subgroup,
                              const std::string& key, const std::string& value) {
        return ConfigSetString(config.c_str(), group.c_str(), subgroup.c_str(), key.c_str(), value.c_str());
    };
    settings.startKeyboard = [] { StartOnScreenKeyboard(); };
    CExchangeRateDlg dlg(settings);
    const int result = dlg.DoModal();
    if (result == gui::IDOK) {
        qparams.TecajValDva = settings.rate;
    }
    return result;
}

template <class Dlg>
int RunDialog(int) {
    Dlg dlg;
    return dlg.DoModal();
}

// A master-data dialog of the working register, the firm's description as its info line.
template <class Dlg>
int RunMasterData(int) {
    Dlg dlg;
    StrCopyBounded(dlg.m_szInfoLine, g_registrySettings.FirVlasnik);
    return dlg.DoModal();
}

// The article groups of one division from the main screen: every group, no picker.
template <int Trade>
int RunGroups(int) {
    CGroupListDlg dlg;
    dlg.m_bTrade = Trade;
    dlg.m_bAll = 1;
    return dlg.DoModal();
}

// A calculation-condition dialog of the working register, the firm owner line as caption.
template <class Dlg>
int RunConditions(int) {
    Dlg dlg;
    StrCopyBounded(dlg.m_szCaption, g_registrySettings.FirVlasnik);
    return dlg.DoModal();
}

// The backup in the mode its command chose (1 direct, 0 normal).
int RunBackup(int mode) {
    CBackupDlg dlg;
    dlg.m_bDirect = mode;
    return dlg.DoModal();
}

// The operators of the working register, the firm owner line as caption; no picker.
int RunOperators(int) {
    COperatorListDlg dlg;
    StrCopyBounded(dlg.m_szCaption, g_registrySettings.FirVlasnik);
    return dlg.DoModal();
}

// The cost centres of every firm and both activities, to create and change them.
int RunCostCentres(int) {
    CCostCentreDlg dlg;
    dlg.m_bManage = 1;
    dlg.m_bTrade = 1;
    dlg.m_bNonTrade = 1;
    return dlg.DoModal();
}

// The service menu, handed the registry parameters dialog and the firm's register picker.
int RunServiceMenu(int) {
    ServiceMenuHooks hooks;
    hooks.registryDialog = [] {
        CRegistryParamsDlg dlg;
        return dlg.DoModal();
    };
    hooks.pickRegister = PickFirmRegister;
    CServiceParamsDlg dlg(std::move(hooks));
    return dlg.DoModal();
}

}  // namespace

void WireAreaDialogs() {
    WireAreaDialog(1003, RunExchangeRate);
    // The firm selection from its button and from the firm and cost-centre captions.
    for (int command : {2022, 2230, 2231}) {
        WireAreaDialog(command, RunDialog<CFirmSelectDlg>);
    }
    WireAreaDialog(32798, RunDialog<CDocCounterListDlg>);
    WireAreaDialog(32791, RunDialog<CRegisterWorkLogDlg>);
    WireAreaDialog(32771, RunBackup);
    WireAreaDialog(32772, RunServiceMenu);
    WireAreaDialog(2037, RunMasterData<CPayMethodListDlg>);
    WireAreaDialog(2051, RunMasterData<CDocTypeListDlg>);
    WireAreaDialog(1467, RunMasterData<CDefaultDocTypeDlg>);
    WireAreaDialog(1988, RunMasterData<CAllowedPayMethodDlg>);
    // Free discounts, void reasons, default payments, partners.
    WireAreaDialog(2012, RunMasterData<CDiscountListDlg>);
    WireAreaDialog(1468, RunMasterData<CVoidReasonDlg>);
    WireAreaDialog(2061, RunMasterData<CDefaultPayMethodDlg>);
    // Partners to administer: neither picker nor click-to-choose.
    WireAreaDialog(2033, RunMasterData<CPartnerListDlg>);
    // Article groups of products and of trade goods.
    WireAreaDialog(1227, RunGroups<0>);
    WireAreaDialog(1229, RunGroups<1>);
    // The Z-reading export to the central system.
    WireAreaDialog(2298, RunDialog<CZeExportDlg>);
    WireAreaDialog(2301, RunDialog<CControlTapeDlg>);
    WireAreaDialog(2032, RunOperators);
    WireAreaDialog(1001, RunCostCentres);
    // The master-data import from the central system and the price-list preparation.
    WireAreaDialog(2299, RunDialog<CMasterDataImportDlg>);
    WireAreaDialog(2300, RunDialog<CPriceListPrepareDlg>);
    // The retail price lists of the working register (the main screen chose it by activity).
    WireAreaDialog(2163, RunDialog<CTradePriceListDlg>);
    WireAreaDialog(1223, RunDialog<CProductPriceListDlg>);
    SetBarcodeScannerStart(StartSerialBarcodeScanner);
    // The register list with its copy and delete dialogs.
    WireAreaDialog(2017, RunDialog<CRegisterListDlg>);
    // The wholesale documents and the default texts of their printouts.
    WireAreaDialog(1233, RunDialog<CWholesaleDocListDlg>);
    WireAreaDialog(1234, RunDialog<CDefaultMsgDlg>);
    // Line and header calculation conditions, package articles.
    WireAreaDialog(2069, RunConditions<CLineConditionDlg>);
    WireAreaDialog(2068, RunConditions<CHeaderConditionDlg>);
    WireAreaDialog(2302, RunDialog<CPackageArticleDlg>);
    // Calculations of received trade goods and the purchase inventory book.
    WireAreaDialog(2019, RunDialog<CCalcListDlg>);
    WireAreaDialog(1226, RunDialog<CInventoryBookDlg>);
    // Component receipts.
    WireAreaDialog(2018, RunDialog<CComponentReceiptListDlg>);
    WireAreaDialog(1224, RunDialog<CComponentListDlg>);
    WireAreaDialog(1225, RunDialog<CRecipeIdDlg>);
    // Production orders.
    WireAreaDialog(1228, RunDialog<CProdOrderListDlg>);
    // Stock per cost centre and the purchase cost of products.
    WireAreaDialog(1231, RunDialog<CComponentStockDlg>);
    WireAreaDialog(1232, RunDialog<CGoodsStockDlg>);
    WireAreaDialog(1230, RunDialog<CProductCostDlg>);
}
