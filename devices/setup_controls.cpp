/*
 * Fills and reads the combos of a device setup form. A dialog first creates the serial line
 * controls, then gives them their fixed texts or the subgroups found in the configuration rows,
 * and selects a stored value by its text last, since a selection can find just the entries already
 * added. Reading goes the other way: the selected text comes back as a string, empty without a
 * selection, and the port check builds on that.
 */
#include "devices/setup_controls.h"

#include <QComboBox>

#include <cstdio>
#include <cstdlib>

#include "common/db_config.h"
#include "common/db_core.h"
#include "common/list.h"
#include "common/number.h"
#include "common/text.h"

namespace devsetup {

namespace {

constexpr const char* const kSpeeds[] = {"38400", "19200", "14400", "9600", "4800", "2400", "1200"};
// The order of these texts matters, because the index of the entry is the value: "ODD" is parity
// 1, and "1.5" below is stop bits 1.
constexpr const char* const kParities[] = {"NONE", "ODD", "EVEN"};
constexpr const char* const kDataBitTexts[] = {"8", "7", "6", "5"};
constexpr const char* const kStopBitTexts[] = {"1", "1.5", "2"};
// For the empty entry at index 3 ComboText returns the same empty string as for no selection.
constexpr const char* const kFlows[] = {"NONE", "XON/XOFF", "HARDWARE", ""};

template <size_t N>
void Fill(gui::Dialog& dlg, int id, const char* const (&texts)[N]) {
    for (const char* text : texts) {
        dlg.AddComboString(id, text);
    }
}

}  // namespace

void CreateLineCombos(gui::Dialog& dlg, int column, int row) {
    const char* const labels[] = {"Speed", "Parity", "Data bits", "Stop bits", "Flow"};
    for (int i = 0; i < static_cast<int>(std::size(kLineIds)); ++i) {
        dlg.CreateStatic(0, labels[i], Cell(column, row + i));
        dlg.CreateComboBox(kLineIds[i], Cell(column + 1, row + i));
    }
}

void FillLineCombos(gui::Dialog& dlg) {
    Fill(dlg, kSpeed, kSpeeds);
    Fill(dlg, kParity, kParities);
    Fill(dlg, kDataBits, kDataBitTexts);
    Fill(dlg, kStopBits, kStopBitTexts);
    Fill(dlg, kFlow, kFlows);
}

void FillFromConfig(gui::Dialog& dlg, const ConfigList& first, const ConfigList& second) {
    OwnedList rows;
    char errmsg[kErrMsgSize] = "";
    if (QDbGetKonfig(&g_dbConnection, rows.get(), errmsg) != 1) {
        dlg.Message(errmsg);
    }
    // After a failed read the walk still runs, over the rows the list holds by then. Trimming lets
    // blank-padded columns match, and a row that fits both lists goes into both combos.
    for (auto* row = ListFirstAs<ConfigRowRec>(rows.get()); row != nullptr; row = ListNextAs(row)) {
        const std::string group = TrimmedText(row->conf_grupa);
        const std::string key = TrimmedText(row->conf_varijabla);
        for (const ConfigList* list : {&first, &second}) {
            if (group == list->group && key == list->key) {
                dlg.AddComboString(list->id, TrimmedText(row->conf_podgrupa));
            }
        }
    }
}

std::string ComboText(const gui::Dialog& dlg, int id) {
    const auto* combo = dlg.ItemAs<QComboBox>(id);
    if (combo == nullptr || combo->currentIndex() < 0) {
        return {};
    }
    return combo->currentText().toStdString();
}

void SelectText(gui::Dialog& dlg, int id, const std::string& text) {
    if (auto* combo = dlg.ItemAs<QComboBox>(id)) {
        // findText gives -1 for an unknown text, and index -1 clears the selection, so ComboText
        // is empty afterwards.
        combo->setCurrentIndex(combo->findText(QString::fromStdString(text), Qt::MatchFixedString));
    }
}

std::string NotSupportedPort(const std::string& port) {
    char text[128];
    std::snprintf(text, sizeof text, "Not supported port ( %s )", port.c_str());
    return text;
}

bool PortRefused(gui::Dialog& dlg, int id) {
    const std::string port = ComboText(dlg, id);
    if (!port.empty() && port[0] == ';') {
        dlg.Message(NotSupportedPort(port));
        return true;
    }
    return false;
}

int EditInt(const gui::Dialog& dlg, int id) { return LeadingInt(dlg.ItemText(id).c_str()); }

}  // namespace devsetup
