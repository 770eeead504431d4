#pragma once
// The article filter of the material report over register closings (371) and the options of the
// printed price list (671). Both only fill their output members; in both, filling one kind of
// filter disables and clears the others.

#include <string>

#include "platform/gui/dialog.h"

// The fields of the group filter, as the controls hold them.
struct GroupFilterFields {
    std::string group;
    std::string subgroup;
    std::string defaultTable;
    std::string code;
    bool packageOnly = false;
    bool keubOnly = false;
};
struct GroupFilterEnabled {
    bool group = true;
    bool subgroup = true;
    bool defaultTable = true;
    bool code = true;
    bool packageOnly = true;
    bool keubOnly = true;
};
// Clears what the filled filter excludes; returns which controls stay usable.
GroupFilterEnabled ApplyGroupFilterRules(GroupFilterFields& f);

// The fields of the price-list print options that the exclusion looks at.
struct PriceListFilterFields {
    std::string group;
    std::string defaultTable;
    std::string codeFrom;
    std::string codeTo;
    bool packageOnly = false;
};
struct PriceListFilterEnabled {
    bool group = true;
    bool defaultTable = true;
    bool codeFrom = true;
    bool codeTo = true;
    bool packageOnly = true;
};
PriceListFilterEnabled ApplyPriceListFilterRules(PriceListFilterFields& f);

class CGroupFilterDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 371;
    enum ControlId {
        kGroup = 1061,
        kSubgroup = 1062,
        kDefaultTable = 1613,
        kCode = 1063,
        kPackageOnly = 2319,
        kKeubOnly = 1118,
        kKeyboard = 1837,
    };

    explicit CGroupFilterDlg(QWidget* parent = nullptr);

    // Preset by the caller, read after OK.
    char m_szGroup[64] = "";
    char m_szSubgroup[6] = "";
    char m_szDefaultTable[11] = "";
    char m_szCode[20] = "";
    char m_szPackageOnly[11] = "0";
    char m_szKeubOnly[11] = "0";

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void ApplyRules();
    bool applying_ = false;
};

class CPriceListPrintDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 671;
    enum ControlId {
        kGroup = 1061,
        kDefaultTable = 1613,
        kCodeFrom = 1063,
        kCodeTo = 1064,
        kCostCentre = 1166,
        kPackageOnly = 2319,
        kBarcode = 1210,
        kLongName = 1211,
        kInactiveOnly = 2320,
        kKeyboard = 1837,
        kExamples = 2328,
    };

    explicit CPriceListPrintDlg(QWidget* parent = nullptr);

    char m_szGroup[64] = "";
    char m_szDefaultTable[11] = "";
    char m_szCodeFrom[20] = "";
    char m_szCodeTo[20] = "";
    char m_szCostCentre[11] = "";
    char m_szPackageOnly[11] = "0";
    char m_szBarcode[11] = "0";
    char m_szLongName[11] = "0";
    char m_szInactiveOnly[11] = "0";

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void ApplyRules();
    bool applying_ = false;
};
