#pragma once
// The calculation conditions of the working register: line conditions (527) and header conditions
// (526), twins over one implementation. The register's conditions are listed above, the form below;
// "Spremi" adds a condition or updates the one with the same key, and tells which in the form's
// frame. The twins differ in their table, key, form fields, date rules and keys.

#include <cstdint>
#include <span>
#include <string>

#include "db/conditions.h"
#include "masterdata/edit_look.h"
#include "masterdata/list_flow.h"
#include "platform/gui/dialog.h"

class QGroupBox;

class CConditionDlg : public gui::Dialog {
    Q_OBJECT

public:
    enum ControlId {
        kDelete = 1130,
        kKeyboard = 1131,
        kRegisterButton = 2035,
        kRegister = 1786,
        kCaption = 2244,
        kDocTypeButton = 1358,
        kPartnerButton = 1238,
        kDocType = 1914,
        kPartner = 2072,
        kDocTypeOpis = 1915,
        kPartnerName = 2073,
        kElement = 2075,
        kValue = 2074,
        kDateFrom = 2078,
        kDateTo = 2079,
    };

    // The caller's caption line (the firm owner).
    char m_szCaption[256] = "";

    gui::ListControl& List() const { return *list_; }
    std::string StatusCaption() const;
    ~CConditionDlg() override;

    // What tells the twins apart.
    struct Twin {
        int templateId;
        const char* title;
        int listId;
        int statusBoxId;
        std::span<const char* const> elements;
        const char* deleteQuestion;
        int minFromYear;
        // The form's frame: its top, its rows, and the rows of the element and of the dates.
        int frameTop;
        int rows;
        int elementRow;
        int dateRow;
    };
protected:
    // What a save composes before the twin adds its own fields.
    struct Form {
        std::string docType;
        std::string partner;
        std::string element;
        double value;
        DatePair dates;
    };
    CConditionDlg(const Twin& twin, QWidget* parent);

    virtual int ReadRecords(char* errmsg) = 0;
    virtual int RecordCount() const = 0;
    virtual void InsertColumns() = 0;
    virtual void ShowRecord(int row, int index) = 0;
    virtual void LoadRecord(int index) = 0;
    // Adds or updates: 1 inserted, 2 updated, 0 failed with errmsg; caption is the frame's text.
    virtual int Store(const Form& form, std::string& caption, char* errmsg) = 0;
    virtual int DeleteRecord(int index, char* errmsg) = 0;

    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override { EndDialog(0); }

    void Reload();
    void OnRowClicked();
    void OnDelete();
    void OnChooseRegister();
    void OnChooseDocType();
    void OnChoosePartner();
    // The codes and the descriptions beside them, the element and its value, from a record.
    void ShowCodes(const char* docType, const char* partner, const char* registerCode);
    void ShowElement(const char* code, double value);
    void SetStatus(const std::string& text);
    // The top of a row of the form inside its frame.
    int RowY(int row) const { return twin_.frameTop + 20 + 30 * row; }

    gui::ListControl* list_;
    const Twin& twin_;

private:
    QGroupBox* status_;
    int keyboardKind_ = 0;
};

class CLineConditionDlg : public CConditionDlg {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 527;
    static constexpr int kListId = 2081;
    enum LineId {
        kStatusBox = 2082,
        kArticleButton = 1070,
        kGroupButton = 2184,
        kArticle = 2083,
        kArticleName = 2084,
        kGroup = 1061,
        kSubgroup = 1062,
        kWeekday = 2087,
        kTimeFrom = 2088,
        kTimeTo = 2089,
        kProduction = 2085,
        kTrade = 2086,
    };
    static const char* const kElements[6];

    explicit CLineConditionDlg(QWidget* parent = nullptr);
    const LineConditionRec& Record(int index) const { return records_[index]; }

protected:
    int ReadRecords(char* errmsg) override;
    int RecordCount() const override { return records_.Count(); }
    void InsertColumns() override;
    void ShowRecord(int row, int index) override;
    void LoadRecord(int index) override;
    int Store(const Form& form, std::string& caption, char* errmsg) override;
    int DeleteRecord(int index, char* errmsg) override;

private:
    void OnChooseArticle();
    void OnChooseGroup();
    // The stored dates that the list and the form leave out (too old, too far off).
    void DropOutdatedDates(LineConditionRec& rec) const;

    RecordRows<LineConditionRec> records_;
};

class CHeaderConditionDlg : public CConditionDlg {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 526;
    static constexpr int kListId = 2080;
    enum HeaderId {
        kStatusBox = 2070,
        kMinDate = 2076,
        kMaxDate = 2077,
        kNew = 1057,
        kEdit = 1058,
    };
    static const char* const kElements[4];

    explicit CHeaderConditionDlg(QWidget* parent = nullptr);
    const HeaderConditionRec& Record(int index) const { return records_[index]; }
    // The date pickers' range on both date fields.
    void ApplyDateRange();

protected:
    void OnInitDialog() override;
    int ReadRecords(char* errmsg) override;
    int RecordCount() const override { return records_.Count(); }
    void InsertColumns() override;
    void ShowRecord(int row, int index) override;
    void LoadRecord(int index) override;
    int Store(const Form& form, std::string& caption, char* errmsg) override;
    int DeleteRecord(int index, char* errmsg) override;

private:
    RecordRows<HeaderConditionRec> records_;
};
