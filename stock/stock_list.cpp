/*
 * Gives the stock dialogs their common parts: date fields, search text, lists and button rows, the
 * shared lines of a print request, and the storing of a document header. A printout is built in
 * one global request record, which FillCommonRequestLines clears first, so a caller adds its own
 * lines after that call and ends with SendReportRequest. StoreEditedHeader sends a new header
 * through InsertWithNextNumber and a changed one to the save function, both on g_dbConnection, and
 * logs either once it is stored. Operator, firm and server date are read from globals at the time
 * of the call.
 */
#include "stock/stock_list.h"

#include <QComboBox>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "common/dates.h"
#include "common/db_core.h"
#include "common/month_log.h"
#include "common/operators.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "masterdata/cost_centre_dialogs.h"
#include "masterdata/edit_look.h"
#include "platform/gui/dialog.h"
#include "platform/sql/outcome.h"
#include "ui/bgr_colour.h"
#include "ui/date_entry_dialog.h"
#include "ui/edit_classes.h"
#include "ui/flat_button.h"
#include "ui/format_list_ctrl.h"

namespace {

constexpr size_t kSearchLimit = 26;  // characters
constexpr int kNumberTries = 5;

// Counts characters, not bytes, by skipping UTF-8 continuation bytes (10xxxxxx): "Šifra" has six
// bytes and counts as 5, because the second byte of "Š" is left out.
size_t Utf8Length(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text) {
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

}  // namespace

// The field has no parent yet, so the caller has to hand it to a dialog, which then owns it.
CDateEdit* NewDateField() {
    auto* field = new CDateEdit;
    field->SetSeparatorChar(u'.');
    field->SetDayFirst(true);
    field->ModifyFlags(0, CEditBehavior::LeaveBeepInvalid);
    return field;
}

std::string DateFieldText(const CDateEdit& field) {
    if (TrimmedText(field.text().toStdString()).empty() || !field.IsValid()) {
        return {};
    }
    const DateTimeValue d = field.GetDate();
    // Ten characters and the terminator fit; day 1, month 3 of 2024 gives "01.03.2024".
    char text[16];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", d.day, d.month, d.year);
    return text;
}

void LimitDateFieldToYear(CDateEdit& field, int year) {
    field.SetRange(DateTimeValue::Make(year, 1, 1), DateTimeValue::Make(year, 12, 31));
}

QColor AppendedRowColour(bool open) { return open ? QColorFromBgr(kOpenRowColour) : QColor(); }

PickerSearch PickerSearchOf(const std::string& typed) {
    PickerSearch s;
    if (Utf8Length(typed) >= kSearchLimit) {
        s.emptied = true;
        return s;
    }
    // One digit in front is enough: "12 kava" searches by code, "kava 12" by name. The cast
    // matters because isdigit is undefined for the negative char values that UTF-8 letters can
    // have.
    s.byCode = !typed.empty() && std::isdigit(static_cast<unsigned char>(typed[0])) != 0;
    s.prefix = typed;
    return s;
}

void OnPrintChoiceClosed(gui::Dialog& dialog, int comboId, std::function<void(int index)> handler) {
    if (auto* combo = dialog.ItemAs<QComboBox>(comboId)) {
        // The signal activated also comes when the user picks the entry already shown, where
        // currentIndexChanged would stay silent and the same printout could not be asked for twice
        // running. With the dialog as context the connection ends with it.
        QObject::connect(combo, qOverload<int>(&QComboBox::activated), &dialog,
                         [handler = std::move(handler)](int index) { handler(index); });
    }
}

void FillCommonRequestLines(ReportRequest& r, const char* costCentre, const std::string& costCentreCaption,
                            bool booked) {
    // Clears what an earlier printout left in the record, so lines a caller set before this call
    // are lost.
    std::memset(&r, 0, sizeof r);
    StrCopyBounded(r.programCode, "002");
    StrCopyBounded(r.operatorName, g_currentOperator.ime);
    StrCopyBounded(r.operatorId, g_currentOperator.id_radnika);
    StrCopyBounded(r.serverDate, g_serverDateTime.dateText);
    StrCopyBounded(r.costCentre, costCentre);
    StrCopyBounded(r.costCentreName, costCentreCaption);
    StrCopyBounded(r.firmCode, g_registrySettings.FirSifra);
    StrCopyBounded(r.firmName, g_registrySettings.FirVlasnik);
    StrCopyBounded(r.firmLine2, g_registrySettings.FirVl2);
    StrCopyBounded(r.finalFlag, booked ? "T" : "");
}

CFormatListCtrl* AddStockList(gui::Dialog& dialog, int id, const QRect& rect, const char* colours,
                              std::span<const StockColumn> columns, int heightSetting) {
    auto* list = new CFormatListCtrl;
    dialog.AttachControl(id, list, rect);
    list->setRootIsDecorated(false);
    list->setStyleSheet(QString("QTreeWidget { %1 }").arg(colours));
    int column = 0;
    for (const StockColumn& c : columns) {
        list->InsertColumn(column++, c.title, c.width, c.align);
    }
    list->SetRowImages({610, 612}, heightSetting);
    return list;
}

void ShowRowTexts(gui::ListControl& list, int row, const std::vector<std::string>& texts, int image) {
    // Columns beyond the given texts keep what they show, so a row that is to be blanked needs an
    // empty text per column.
    for (size_t c = 0; c < texts.size(); ++c) {
        list.SetItemText(row, static_cast<int>(c), texts[c]);
    }
    list.SetItemImage(row, image);
}

void AddStockButtons(gui::Dialog& dialog, std::span<const StockButton> buttons, int y) {
    int x = 10;
    for (const StockButton& b : buttons) {
        AddListButton(dialog, b.id, b.caption, {x, y, 95, 34}, b.icon, b.hoverIcon);
        // Buttons are 95 wide, which leaves a gap of 5: they start at 10, 110, 210 and so on.
        x += 100;
    }
}

void AddLineFlatButtons(gui::Dialog& dialog) {
    AddDocumentLineButtons(dialog, {1057, 1058, 1130, 2116}, 474);
}

void SendReportRequest(gui::Dialog& dialog) {
    std::string message;
    // A failure that brings no text passes without a message.
    if (WriteReportRequest(&message) == 0 && !message.empty()) {
        dialog.Message(message, gui::Icon::Exclamation);
    }
}

// Drawing a number does not reserve it: two clients can draw the same one, and the later insert
// then breaks the unique key. That case alone leads to another round with a fresh number, up to
// kNumberTries times.
int InsertWithNextNumber(DbConnection* conn, DocHeaderRec* header, const char* prefix, const char* key,
                         NextNumberFn next, const std::function<int(DbConnection*, DocHeaderRec*, char*)>& insert,
                         char* errmsg) {
    for (int attempt = 0; attempt < kNumberTries; ++attempt) {
        char number[sizeof header->broj_ulaza] = "";
        if (next(conn, number, prefix, key, errmsg) == 0) {
            return 0;
        }
        StrCopyBounded(header->broj_ulaza, number);
        if (insert(conn, header, errmsg) == 1) {
            return 1;
        }
        // SqlLastCode still belongs to the insert here; another database call in between would
        // overwrite it. Failures other than a duplicate end the loop, since a new number would not
        // cure them.
        if (!sql::IsUniqueViolation(SqlLastCode)) {
            return 0;
        }
    }
    // Reached after five duplicates in a row; errmsg then has the text of the last insert.
    return 0;
}

int StoreEditedHeader(DocHeaderRec* header, bool isNew, const char* prefix, const char* key, NextNumberFn next,
                      int (*insert)(DbConnection*, DocHeaderRec*, char*), SaveHeaderFn save, char* errmsg) {
    if (isNew) {
        if (InsertWithNextNumber(&g_dbConnection, header, prefix, key, next, insert, errmsg) == 0) {
            return 0;
        }
    } else {
        // Derived again on each change, so the journal number follows an edited date: 05.03.2024
        // becomes 20240305.
        header->dnevnik = DateToInt(header->datum_promjene);
        if (save(&g_dbConnection, header, errmsg) == 0) {
            return 0;
        }
    }
    char line[256];
    // Both formats take the same three texts in the same order, so one argument list serves
    // either.
    std::snprintf(line, sizeof line, isNew ? "Ulaz komponente nova temeljnica: %s, Operater: %s (%s)"
                                           : "Ulaz komponente izmjena temeljnice: %s, Operater: %s (%s)",
                  header->broj_ulaza, g_currentOperator.ime, g_currentOperator.id_radnika);
    MonthLog(line);
    return 1;
}

FirmCostCentre LookUpFirmCostCentre(const char* preferred, const char* activity) {
    FirmCostCentre c;
    c.found = QDbGetMtForPs(&g_dbConnection, preferred, activity, g_registrySettings.FirSifra, c.code,
                            c.caption, c.defaultRegister, c.possibleRegisters, c.errmsg);
    return c;
}

void PresetCostCentrePicker(CCostCentreDlg& picker, const char* code, bool trade, bool other) {
    picker.m_bManage = 0;
    // With joint cost centres both flags are set whatever the caller asked for.
    picker.m_bTrade = trade || qparams.bJointMt != 0 ? 1 : 0;
    picker.m_bNonTrade = other || qparams.bJointMt != 0 ? 1 : 0;
    StrCopyBounded(picker.m_szMtSif, code);
}

bool AskPeriodOfYear(gui::Dialog& parent, int year, char (&from)[32], char (&to)[32], const char* presetFrom,
                     const char* presetTo) {
    CDateDlg dates(&parent);
    dates.range = 1;
    dates.year = year;
    StrCopyBounded(dates.dateFrom, presetFrom);
    StrCopyBounded(dates.dateTo, presetTo);
    // On cancel from and to are left untouched, so a caller that did not initialise them must not
    // read them after false.
    if (dates.DoModal() == 0) {
        return false;
    }
    StrCopyBounded(from, dates.dateFrom);
    StrCopyBounded(to, dates.dateTo);
    return true;
}
