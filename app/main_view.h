#pragma once
// The main screen (form 130): one button per business area, grouped by area, with the working and
// base register, the firm and its cost centre as captions. Every command runs the rights check
// with its letters and action name, its precondition, the area's dialog and its after-action.
//
// The area dialogs are built by the areas themselves; a command is offered (enabled) once its
// area has wired the dialog's run with WireAreaDialog. The run receives the mode its command
// chose (the backup's mode; 0 for the others) and returns the dialog's result.

#include <functional>
#include <map>
#include <string>

#include "platform/gui/dialog.h"

class CFlatButton;

using AreaDialogRun = std::function<int(int mode)>;

// Wires (or, with an empty run, unwires) the dialog of a main-screen or menu command.
void WireAreaDialog(int commandId, AreaDialogRun run);
bool IsAreaDialogWired(int commandId);
// Every wired run by command, and the whole table replaced (tests put it back as it was).
std::map<int, AreaDialogRun> WiredAreaDialogs();
void SetWiredAreaDialogs(std::map<int, AreaDialogRun> wired);
// Wires every area dialog the program has (start-up, before the main screen is made).
void WireAreaDialogs();

// The rate caption of the second currency: "=" and the first 8 characters of the rate written
// with 8 decimals, a blank and the currency code ("=7.500000 EUR").
std::string RateCaption(double rate, const char* currency);

// Where the backup may run: 1 into the configured backup folder, 0 directly on the database server
// (a local server, or the host named by the setting Params\MainServerPc), -1 nowhere from here.
int BackupMode(const char* backupFolder, int localServer, const char* host, const char* mainServerPc);

class CBrovanView : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 130;

    CBrovanView();

    // Rewrites the register and firm captions from the settings in memory.
    void RefreshMainCaptions();
    // True when the command can be chosen now (its dialog is wired or it needs none).
    bool CommandAvailable(int commandId) const;
    // Runs a command of the screen or of the frame's menu as its row says.
    void RunCommand(int commandId);

protected:
    void OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    void CreateForm();
    CFlatButton* AddFlatButton(int id, const char* caption, const QRect& rect);
};
