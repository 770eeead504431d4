#pragma once
// The item lists of a register's documents: the retail charge documents, one document (215 the
// charge, 2151 the charge with a row per selling price, 216 the return of a charge, 217 the goods
// issued to wholesale) or a period (225, 226, 227 the same three kinds); and the production
// orders, one order (201 its articles, 202 its components) or a period (203, 204), also for one
// customer (205, 206). One list per report: cost centre, code, name, unit, (partner,) VAT,
// quantity, price and value, the list's value under it. The members differ in their data call,
// title, layout and price (the component reports value each component at its newest receipt).

#include <cstddef>

#include "report/page/document_report.h"
#include "report/page/report_catalog.h"

struct RegisterListKind;

class CRptRegisterItemList : public CItemListReport {
public:
    CRptRegisterItemList(const char* date, int code);

    bool Prepare(char* errorText, size_t errorSize) override;

    const RegisterListKind& registerKind;
    char registerCode[11] = {};
    char printedNumber[26] = {};  // the document number as printed in the title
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
