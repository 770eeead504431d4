#pragma once
// The dialog that prices one selling line (a wholesale document line, a production order line):
// document and article fields on the left, the calculator on the right. Leaving the quantity, VPC,
// discount or MPC after typing in it runs the calculator with that field's code. Nothing is stored
// here: on OK the caller stores the line. What a kind of document does on opening (purchase cost,
// start values) is its own PriceLine.

#include <string>

#include "common/list.h"
#include "db/doc_header.h"
#include "db/item_row.h"
#include "platform/gui/dialog.h"

class CSellingLineDlg : public gui::Dialog {
    Q_OBJECT

public:
    enum ControlId {
        kDocument = 2115, kPartner = 1238, kNumber = 2108, kDate = 1008,
        kCode = 1722, kName = 1718, kLongName = 1720, kGroup = 1061, kSubGroup = 1748, kUnit = 1726,
        kCurrency = 2146, kCostCentre = 2051, kCost = 2148, kKind = 1914, kMargin = 2156, kCostResult = 2349,
        kVat = 1742, kConsTax = 1744, kQuantity = 2134, kVpc = 2138, kDiscount = 2141, kMpc = 1225,
        kFeePieces = 2147, kFeePrice = 2145,
        kVpcTotal = 2287, kBase = 2162, kBaseTotal = 2161, kVatUnit = 2285, kVatTotal = 2286,
        kPpUnit = 1230, kPpTotal = 1231, kFee = 2166, kFeeTotal = 2159, kRetailValue = 2168,
        kMpcOpen = 1226, kMkd = 2284, kActive = 1133, kVatNotDeducted = 2157,
        kLoss = 1743, kTare1 = 2135, kTare2 = 2137, kGross = 2136, kKeyboard = 1841,
    };

    ~CSellingLineDlg() override;

    // Inputs set by the caller.
    bool m_bNew = false;
    ItemRec* m_pLine = nullptr;
    const DocHeaderRec* m_pHeader = nullptr;
    std::string m_mkd;
    std::string m_mkdCaption;

    // Runs the calculator with a code as leaving a field does (99: display only).
    void RunCalc(int code);

protected:
    struct Shape {
        int templateId;
        const char* caption;
        const char* newTitle;     // the title of a new line
        const char* changeTitle;  // the title of a changed line
    };
    CSellingLineDlg(const Shape& shape, QWidget* parent);

    // The purchase cost and the start values of the line on opening (consumption tax 0 and the
    // prices by SellingLineStart); the recipe calculation may use the work list.
    virtual void PriceLine(ItemRec& line, ListAnchor* workList) = 0;

    void OnInitDialog() override;
    void OnOK() override;

private:
    void ShowValues();

    Shape shape_;
    ListAnchor* work_ = nullptr;  // the recipe calculation's working list
};
