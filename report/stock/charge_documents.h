#pragma once
// The item lists of a register's documents: the retail charge documents, one document (215 the
// charge, 2151 the charge with a row per selling price, 216 the return of a charge, 217 the goods
// issued to wholesale) or a period (225, 226, 227 the same three kinds); and the production
// orders, one order (201 its articles, 202 its components) or a period (203, 204), also for one
// customer (205, 206). One list per report: cost centre, code, name, unit, (partner,) VAT,
// quantity, price and value, the list's value under it. The members differ in their data call,
// title, layout and price (the component reports value each component at its newest receipt).

#include <cstddef>
#include <cstdint>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "report/report_catalog.h"
#include "report/report_page.h"

struct ItemListKind;

class CRptRegisterItemList : public CReportPage {
public:
    CRptRegisterItemList(const char* date, int code);

    bool Prepare(char* errorText, size_t errorSize) override;

    DbConnection* connection = &g_dbConnection;
    char dbError[kErrMsgSize] = {};
    char registerCode[11] = {};
    char printedNumber[26] = {};  // the document number as printed in the title
    double total = 0;

protected:
    void Header(platform::print::Surface& surface, platform::print::PrintInfo& info) override;
    void FormatRow(const void* row, int number) override;

private:
    bool LoadRows();
    // The purchase price and VAT rate of each component's newest receipt from 1 January of the work
    // year (line 18) to line 7; a failed read is shown once and the rows keep price 0.
    void PriceComponents();

    const ItemListKind& kind_;
};

class CRptPkvCharge : public CRptRegisterItemList {
public:
    explicit CRptPkvCharge(const char* date) : CRptRegisterItemList(date, 215) {}
};
class CRptPkvChargeByPrice : public CRptRegisterItemList {
public:
    explicit CRptPkvChargeByPrice(const char* date) : CRptRegisterItemList(date, 2151) {}
};
class CRptPkvReturn : public CRptRegisterItemList {
public:
    explicit CRptPkvReturn(const char* date) : CRptRegisterItemList(date, 216) {}
};
class CRptPkvWholesaleIssue : public CRptRegisterItemList {
public:
    explicit CRptPkvWholesaleIssue(const char* date) : CRptRegisterItemList(date, 217) {}
};
class CRptPkvChargePeriod : public CRptRegisterItemList {
public:
    explicit CRptPkvChargePeriod(const char* date) : CRptRegisterItemList(date, 225) {}
};
class CRptPkvReturnPeriod : public CRptRegisterItemList {
public:
    explicit CRptPkvReturnPeriod(const char* date) : CRptRegisterItemList(date, 226) {}
};
class CRptPkvWholesaleIssuePeriod : public CRptRegisterItemList {
public:
    explicit CRptPkvWholesaleIssuePeriod(const char* date) : CRptRegisterItemList(date, 227) {}
};
class CRptProductionOrder : public CRptRegisterItemList {
public:
    explicit CRptProductionOrder(const char* date) : CRptRegisterItemList(date, 201) {}
};
class CRptOrderComponents : public CRptRegisterItemList {
public:
    explicit CRptOrderComponents(const char* date) : CRptRegisterItemList(date, 202) {}
};
class CRptOrderItemsPeriod : public CRptRegisterItemList {
public:
    explicit CRptOrderItemsPeriod(const char* date) : CRptRegisterItemList(date, 203) {}
};
class CRptOrderComponentsPeriod : public CRptRegisterItemList {
public:
    explicit CRptOrderComponentsPeriod(const char* date) : CRptRegisterItemList(date, 204) {}
};
class CRptOrderItemsByCustomer : public CRptRegisterItemList {
public:
    explicit CRptOrderItemsByCustomer(const char* date) : CRptRegisterItemList(date, 205) {}
};
class CRptOrderComponentsByCustomer : public CRptRegisterItemList {
public:
    explicit CRptOrderComponentsByCustomer(const char* date) : CRptRegisterItemList(date, 206) {}
};

// The catalogue rows of the thirteen reports (program "002").
ReportCatalog RegisterItemListCatalog();
