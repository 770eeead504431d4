#pragma once
// The automatic transfer from a register's Z-reading: the trade goods it sold whose stock lies in
// another cost centre (a warehouse) leave each warehouse by an internal goods document (DRI, the
// quantities negative) and enter each selling cost centre by an internal component receipt (DKI)
// priced at their last purchase. Both carry the register and the Z-reading's number as invoice
// number; that key, looked for in the component receipts of every cost centre, refuses a second
// run. Every line is read and prepared first; then all documents and lines are written in one
// transaction with their numbers drawn inside it, so a run is stored whole or not at all.
// Dialog 644 "Automatska međuskladišnjica iz ZE čitanja" chooses the Z-reading.

#include <cstdint>
#include <functional>
#include <string>

#include "common/list.h"
#include "db/doc_header.h"
#include "platform/gui/dialog.h"

class CFormatListCtrl;

class CAutoTransferDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 644;
    enum ControlId {
        kNumberFilter = 2108, kNumberLabel = 2152, kSearch = 2154, kList = 2191, kYear = 1028,
        kRegisterButton = 2262, kRegister = 2263, kKeyboard = 1842,
    };

    explicit CAutoTransferDlg(QWidget* parent = nullptr);
    ~CAutoTransferDlg() override;

    CFormatListCtrl& List() const { return *list_; }
    int Year() const { return year_; }
    const char* RegisterCode() const { return register_; }

    // The choice after OK: empty unless a usable row was chosen.
    char m_szNumber[21] = "";
    char m_szRegister[11] = "";
    char m_szDate[16] = "";

    // 1 when the list was read; 0 after the error text.
    int LoadList();
    void OnYearKillFocus();

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    CFormatListCtrl* list_ = nullptr;
    ListAnchor* closings_ = nullptr;
    int year_ = 0;
    char register_[11] = "";
};

// What a run writes, per document and line, before any of it is stored.
struct AutoTransferPartner {
    char code[sizeof DocHeaderRec::sifra_partnera];
    char name[sizeof DocHeaderRec::naziv_partnera];
    char type[sizeof DocHeaderRec::tip_racuna];
};

// The Z-reading's lines to write (ItemRec, in the Z-reading's order): every component line whose
// article is a trade good of a warehouse (the register's price list), with the warehouse's newest
// purchase (of any year, dated on or before the Z-reading) as its values, sifra_mjesta_troska the
// warehouse, sifra_objekta the selling cost centre and kolicina the negated sold quantity. A line
// without such a purchase is told through warn and kept with zero values. 1, or 0 with errmsg;
// lines stays empty when the Z-reading has no component lines (the caller says so).
int PrepareAutoTransfer(const char* registerCode, const char* number, const char* date, ListAnchor* lines,
                        int32_t* componentLines, const std::function<void(const std::string&)>& warn, char* errmsg);

// Writes the goods documents (one per warehouse) and the component receipts (one per selling cost
// centre) of the prepared lines in one transaction, the documents numbered in the year's series
// inside it (drawn again when another client took a number meanwhile). The key found in the receipts
// of any cost centre fails the run with "Ovaj dokument je već proknjižen !". 1, or 0 with errmsg and
// nothing stored.
int WriteAutoTransfer(const AutoTransferPartner& partner, const char* key, const char* date, int year,
                      const ListAnchor* lines, char* errmsg);

// The whole run from the receipt list (button "Knjiženje ZE Auto "): the internal partner, dialog
// 644, the guard, the preparation and the write, each refusal or failure told over the dialog.
void BookZeAuto(gui::Dialog& parent, int year);
