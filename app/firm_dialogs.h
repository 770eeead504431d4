#pragma once
// Firm selection (599) and firm editing (600). The program works for one current firm at a time,
// kept in the settings (section ZUK: FirSifra, FirVlasnik, FirVl2, TipRacuna) and in the registry
// settings in memory; the selection replaces it with an active firm of the list.

#include <cstdint>
#include <string>

#include "app/counter_dialogs.h"
#include "common/list.h"
#include "db/business_units.h"
#include "platform/gui/dialog.h"

// The firm record's text_1 holds the tax numbers and the second IBAN, padded to 100 and 50
// characters.
std::string PackFirmText1(const std::string& taxNumbers, const std::string& iban2);
void UnpackFirmText1(const char* text1, std::string* taxNumbers, std::string* iban2);

class CFirmEditDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 600;
    enum ControlId {
        kCode = 2233,
        kOpis = 1136,
        kOpis2 = 1137,
        kBillType = 1138,
        kActive = 1133,
        kNaziv = 1139,
        kKonOsobe = 1140,
        kAdresa = 1141,
        kMjesto = 1142,
        kBrojPoste = 1143,
        kTaxNumbers = 1914,
        kText2 = 1144,
        kIban1 = 1146,
        kIban2 = 1147,
        kKeyboard = 1131,
    };

    explicit CFirmEditDlg(QWidget* parent = nullptr);

    // Set before running: 1 new, 0 change, and the firm edited. After 1 the record holds the saved
    // values (a new firm also its code and id); after 0 it is as it was.
    int32_t mode = 0;
    BusinessUnitRec* record = nullptr;

protected:
    void DoDataExchange(gui::DataExchange& dx) override;
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    std::string code_, opis_, opis2_, billType_, naziv_, konOsobe_, adresa_, mjesto_, brojPoste_;
    std::string taxNumbers_, text2_, iban1_, iban2_;
    int active_ = 0;
};

class CFirmSelectDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 599;
    enum ControlId {
        kList = 2232,
        kNew = 1057,
        kEdit = 1058,
    };

    explicit CFirmSelectDlg(QWidget* parent = nullptr);

    gui::ListControl& List() const { return *listCtrl_; }

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void InsertColumns();
    void FillList();
    void ShowRow(int row, const BusinessUnitRec& rec);
    void EditFirm();
    void NewFirm();
    // The record of the selected row; null (after the message) when there is none.
    BusinessUnitRec* SelectedFirm(int* row);

    gui::ListControl* listCtrl_;
    OwnedList list_;
};
