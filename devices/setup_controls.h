#pragma once
// What the device setup dialogs share: a form grid that keeps them on an 800x600 screen, the
// serial line settings, the models and code pages taken from the configuration rows, and selection
// by text.

#include <QRect>

#include <string>

#include "platform/gui/dialog.h"

namespace devsetup {

// Ids the setup dialogs share; the indexes of parity, stop bits and flow are their values.
struct FormIds {
    static constexpr int kActive = 1116;
    static constexpr int kModel = 1281;
    static constexpr int kPort = 1282;
    static constexpr int kCodePage = 1283;
    static constexpr int kSpeed = 1284;
    static constexpr int kParity = 1285;
    static constexpr int kDataBits = 1286;
    static constexpr int kStopBits = 1287;
    static constexpr int kFlow = 1288;
    static constexpr int kTest = 1318;
};
inline constexpr int kSpeed = FormIds::kSpeed;
inline constexpr int kParity = FormIds::kParity;
inline constexpr int kDataBits = FormIds::kDataBits;
inline constexpr int kStopBits = FormIds::kStopBits;
inline constexpr int kFlow = FormIds::kFlow;
inline constexpr int kLineIds[] = {kSpeed, kParity, kDataBits, kStopBits, kFlow};

// The place of a control in a form of four columns and rows of 28 pixels.
inline QRect Cell(int column, int row, int columns = 1) {
    return QRect(10 + column * 195, 10 + row * 28, columns * 195 - 5, 24);
}

// The five labelled combos, labels in column and combos in the next one, from row on.
void CreateLineCombos(gui::Dialog& dlg, int column, int row);
// Speeds "38400" .. "1200", "NONE"/"ODD"/"EVEN", "8" .. "5", "1"/"1.5"/"2", flow with an empty entry.
void FillLineCombos(gui::Dialog& dlg);

// Adds the subgroup of every configuration row of the group with the key, in the order of the rows:
// one read for both lists. A failed read is shown.
struct ConfigList {
    int id;
    const char* group;
    const char* key;
};
void FillFromConfig(gui::Dialog& dlg, const ConfigList& first, const ConfigList& second);

// The text of the selected entry; empty without a selection.
std::string ComboText(const gui::Dialog& dlg, int id);
// Selects the entry whose whole text equals text, case ignored; none when there is no such entry.
void SelectText(gui::Dialog& dlg, int id, const std::string& text);

// "Not supported port ( %s )"
std::string NotSupportedPort(const std::string& port);
// The selected entry of the port combo begins with ";": shows NotSupportedPort and gives true.
bool PortRefused(gui::Dialog& dlg, int id);

int EditInt(const gui::Dialog& dlg, int id);

}  // namespace devsetup
