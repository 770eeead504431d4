#pragma once
// The stock card of one component in one cost centre through one year (617 "KRM KARTICA
// KOMPONENTE"): every receipt and use with the running stock, the weighted average purchase price
// and the stock value, up to the day before the first register document of the year that is not
// posted yet. Nothing is read before "Prikaži".

#include <cstdint>
#include <string>
#include <vector>

#include "common/list.h"
#include "platform/gui/dialog.h"

class CFormatListCtrl;

// The running values of the card over movement rows (ItemRec of QDbGetKrmKomp, by posting day):
// rows after `to` end it, rows before `from` only move the values.
struct CardRow {
    int32_t day;
    std::string number;
    std::string unit;
    std::string registerCode;
    bool receipt;
    double inQty, inPrice, useQty, usePrice, stock, avgPrice, value;
};
struct CardTotals {
    std::vector<CardRow> rows;
    double received = 0, used = 0, stock = 0, avgPrice = 0, value = 0;
};
CardTotals ComputeCard(ListAnchor* movements, int32_t from, int32_t to);

class CComponentCardDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 617;
    enum ControlId {
        kList = 1070, kShow = 1784, kKeyboard = 2116, kExit = 2, kPeriod = 2277, kCode = 1030, kName = 2279,
        kYear = 1028, kCostCentre = 1031, kCaption = 2147, kFrom = 2078, kTo = 2079, kReceived = 2080,
        kUsed = 2081, kDifference = 2082, kStock = 2083, kAvgPrice = 2084, kValue = 2085, kFirstOpen = 2281,
        kPrintChoice = 2252,
    };
    static constexpr int kCodeColumn = 12;

    explicit CComponentCardDlg(QWidget* parent = nullptr);
    ~CComponentCardDlg() override;

    int32_t m_nYear = 0;
    char m_szMt[11] = "";
    std::string m_sMtCaption;
    char m_szCode[17] = "";
    std::string m_sName;
    char m_szRegisters[260] = "";

    CFormatListCtrl& List() const { return *list_; }
    const std::string& LastAllowedDate() const { return lastAllowed_; }
    void OnShow();
    void OnPeriod();
    void OnPrintChoice(int index);
    void OnDoubleClick(int row, int column);

protected:
    void OnInitDialog() override;

private:
    bool Checks();
    void FillCard();
    void FillRequest(const char* program);

    CFormatListCtrl* list_ = nullptr;
    ListAnchor* movements_ = nullptr;
    std::string lastAllowed_;
    std::string yearStart_;
    std::string from_;
    std::string to_;
};
