#include "stock/stock_list.h"

#include <QComboBox>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "common/db_core.h"
#include "common/operators.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "platform/gui/dialog.h"
#include "platform/sql/outcome.h"
#include "ui/edit_classes.h"

namespace {

constexpr size_t kSearchLimit = 26;  // characters
constexpr int kNumberTries = 5;

size_t Utf8Length(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text) {
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

}  // namespace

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
    char text[16];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", d.day, d.month, d.year);
    return text;
}

void LimitDateFieldToYear(CDateEdit& field, int year) {
    field.SetRange(DateTimeValue::Make(year, 1, 1), DateTimeValue::Make(year, 12, 31));
}

std::string TrimmedText(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

PickerSearch PickerSearchOf(const std::string& typed) {
    PickerSearch s;
    if (Utf8Length(typed) >= kSearchLimit) {
        s.emptied = true;
        return s;
    }
    s.byCode = !typed.empty() && std::isdigit(static_cast<unsigned char>(typed[0])) != 0;
    s.prefix = typed;
    return s;
}

void OnPrintChoiceClosed(gui::Dialog& dialog, int comboId, std::function<void(int index)> handler) {
    if (auto* combo = dialog.ItemAs<QComboBox>(comboId)) {
        QObject::connect(combo, qOverload<int>(&QComboBox::activated), &dialog,
                         [handler = std::move(handler)](int index) { handler(index); });
    }
}

void FillCommonRequestLines(ReportRequest& r, const char* costCentre, const std::string& costCentreCaption,
                            bool booked) {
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
        if (!sql::IsUniqueViolation(SqlLastCode)) {
            return 0;
        }
    }
    return 0;
}
