/*
 * Takes an operator's code either to log in to the database or to give a permission in the running
 * program. Codes come from the OK button, from input that wedge_ recognises in the field, and from
 * the serial reader; they meet in OkStep, which puts the code into g_currentOperator and runs the
 * matching database check. With double login a card comes first and a password second, and
 * cardStage_ tells which one is awaited. The login itself runs on a worker thread while the window
 * repaints. Finish closes the port and ends the dialog.
 */
#include "app/login_dlg.h"

#include <QApplication>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QThread>

#include "ui/language.h"
#include "app/operator_login.h"
#include "common/db_core.h"
#include "common/db_connection.h"
#include "common/launchers.h"
#include "common/operators.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "devices/code_renames.h"
#include "platform/sql/text_order.h"
#include "platform/gui/group_frame.h"
#include "ui/flat_button.h"

#include <thread>

namespace {

// Runs work on a thread of its own while this thread's event loop keeps the windows painted (user
// input held back): the first connect after an update rebuilds a large database's indexes, seconds
// within one statement.
int WhilePainting(const std::function<int()>& work) {
    int result = 0;
    QEventLoop loop;
    std::thread worker([&] {
        result = work();
        // Queued, because work may end before exec has begun: a direct quit would then be lost and
        // the loop would never stop, while a queued one waits until the loop runs.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    return result;
}

constexpr std::uint32_t kBackground = 0x00FFE2C6;  // RGB(198, 226, 255)
const QColor kText(47, 79, 47);

// The card shown in place of the code field while a double login waits for the card.
QPixmap CardPixmap() {
    QPixmap pixmap(48, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(40, 90, 170));
    painter.setPen(QColor(20, 40, 90));
    painter.drawRoundedRect(QRectF(1, 1, 46, 30), 4, 4);
    painter.fillRect(QRect(2, 7, 44, 6), QColor(20, 20, 20));
    painter.fillRect(QRect(6, 18, 10, 8), QColor(220, 190, 60));
    return pixmap;
}

QLabel* IconLabel(const QPixmap& pixmap) {
    auto* label = new QLabel;
    label->setPixmap(pixmap);
    return label;
}

const char* LabelText() { return ByLanguage("PASSWORD", "GESLO", "LOZINKA"); }

}  // namespace

COperatorCodeDlg::COperatorCodeDlg(int templateId, Kind kind, int keyboardButton)
    : gui::Dialog(templateId), kind_(kind), keyboardButton_(keyboardButton) {
    SetTitle(kind == Kind::Login ? "Operater !!" : "Operater");
    SetBackgroundColour(kBackground);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, kText);
    colours.setColor(QPalette::ButtonText, kText);
    setPalette(colours);

    auto* hint = new gui::GroupFrame;
    AttachControl(kKeyHint, hint, {8, 4, 344, 176});
    const QPixmap programIcon = QApplication::windowIcon().pixmap(32, 32);
    AttachControl(kProgramIcon, IconLabel(programIcon), {20, 30, 32, 32});
    CreateStatic(kLabel, "", {70, 26, 180, 20});
    QLineEdit* code = CreateEdit(kCodeEdit, {70, 48, 180, 26});
    code->setEchoMode(QLineEdit::Password);
    // The card is drawn when a double login first shows it.
    AttachControl(kCardIcon, new QLabel, {70, 44, 48, 32});
    CreateEdit(kBaseRegister, {262, 48, 80, 26});
    CreateStatic(kStatus, "", {70, 80, 272, 20});
    struct Button {
        int id;
        const char* caption;
        QRect rect;
        Colour hover;
        int icon;
        int hoverIcon;
    };
    const Button buttons[] = {
        {gui::IDOK, "OK", {20, 108, 100, 38}, Rgb(0, 255, 0), 184, 185},
        {gui::IDCANCEL, "Cancel", {130, 108, 100, 38}, Rgb(0, 255, 0), 162, 178},
        {keyboardButton_, "", {240, 108, 102, 38}, Rgb(0, 255, 255), 201, 332},
    };
    for (const Button& b : buttons) {
        auto* button = new CFlatButton;
        button->setText(QString::fromUtf8(b.caption));
        button->SetColors(Rgb(0, 0, 0), b.hover, kLayoutIconLeft, 12);
        button->SetIcons(b.icon, b.hoverIcon);
        button->SetButtonFont("MS Sans Serif");
        button->setDefault(b.id == gui::IDOK);
        AttachControl(b.id, button, b.rect);
    }
    ShowItem(kStatus, false);

    // textChanged also comes for changes made by the program, so ClearCode and DeliverReaderCode
    // set clearing_ around theirs.
    connect(code, &QLineEdit::textChanged, this, [this] { OnCodeChanged(); });
    OnCommand(keyboardButton_, [] { StartOnScreenKeyboard(); });
    reader_.SetReceiveHandler([this] { OnReader(); });
}

COperatorCodeDlg::~COperatorCodeDlg() = default;

CLoginDlg::CLoginDlg() : COperatorCodeDlg(kTemplateId, Kind::Login, kKeyboardButton) {}

CPermissionDlg::CPermissionDlg() : COperatorCodeDlg(kTemplateId, Kind::Permission, kKeyboardButton) {}

void COperatorCodeDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    cardStage_ = g_settingsFlags.bDblLogIn != 0;
    readerFlag_ = false;
    wedge_.Reset();

    EnableItem(kBaseRegister, false);
    char baseRegister[11];
    StrLeft(baseRegister, g_registrySettings.BaseBlag, 10);
    SetItemText(kBaseRegister, baseRegister);
    LimitText(kCodeEdit, 50);

    if (g_registrySettings.Touch != 0) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // On a 1280 by 1024 screen the dialog goes to x = 640 - 340 = 300 and y = 512 - 90 =
            // 422.
            const QSize size = screen->geometry().size();
            move(size.width() / 2 - 340, size.height() / 2 - 90);
        }
    }

    if (auto* hint = ItemAs<QGroupBox>(kKeyHint)) {
        hint->setTitle(QString::fromUtf8(
            ByLanguage("Enter - OK,    Esc - Cancel", "Enter - OK,    Esc - Izhod", "Enter - OK,    Esc - Izlaz")));
    }
    SetItemText(kLabel, LabelText());
    SetItemText(kStatus, kind_ == Kind::Login ? ".." : "");

    frontEndKind_ = 0;
    // With frontEndKind_ 0 the dialog starts the on-screen keyboard itself. Finish repeats these
    // conditions to know whether it has a keyboard to close, so the two places must change
    // together.
    if (g_registrySettings.bTform != 0 && g_settingsFlags.bLogKeyType == 0 && StrIsSpaces(qparams.CardReaderName)) {
        frontEndKind_ = TouchFrontEndKind();
        if (frontEndKind_ == 0) {
            StartOnScrKbd();
        }
    }

    ShowItem(kCodeEdit, !cardStage_);
    ShowCard(cardStage_);
    // Hiding the button does not stop Esc, so OnCancel tests the same setting again for the login.
    ShowItem(gui::IDCANCEL, kind_ == Kind::Permission || g_settingsFlags.bDisLogInExit == 0);
    reader_.OpenPort(1);
    if (kind_ == Kind::Permission) {
        FocusItem(kCodeEdit);
    }
}

void COperatorCodeDlg::OnReader() {
    char code[64] = "";
    if (g_settingsFlags.Tip > 0 && reader_.ParseLogin(code) == 2) {
        DeliverReaderCode(code);
    }
}

void COperatorCodeDlg::OnCodeChanged() {
    if (clearing_) {
        return;
    }
    const WedgeInput::Outcome outcome =
        wedge_.OnChange(ItemText(kCodeEdit), g_registrySettings.SifraBegin, g_registrySettings.SifraLen);
    if (outcome.clearField) {
        ClearCode();
    }
    if (outcome.deliver) {
        // Taken from wedge_, because the field may have been emptied just above.
        const std::string code = wedge_.Code();
        OkStep(&code);
    }
}

void COperatorCodeDlg::ClearCode() {
    clearing_ = true;
    SetItemText(kCodeEdit, "");
    clearing_ = false;
}

// Puts the code into the field, hidden or not, for OkStep to read from there. readerFlag_ lets it
// through the card stage, in which other input is dropped.
void COperatorCodeDlg::DeliverReaderCode(const std::string& code) {
    clearing_ = true;
    SetItemText(kCodeEdit, code);
    clearing_ = false;
    readerFlag_ = true;
    OkStep(nullptr);
}

void COperatorCodeDlg::OnOK() { OkStep(nullptr); }

// Handles one entry in three cases: empty text, a code to look up (the sole code, or the card of a
// double login), and the password of a double login. framedCode is a code already cut out by
// wedge_; with null the field's text counts.
void COperatorCodeDlg::OkStep(const std::string* framedCode) {
    // A code read while the login's connect works is not taken: the login under way decides.
    if (IsEnded() || connecting_) {
        return;
    }
    if (cardStage_ && !readerFlag_) {
        // While the card is awaited only the serial reader is listened to.
        ClearCode();
        return;
    }
    readerFlag_ = false;
    const std::string text = framedCode != nullptr ? *framedCode : ItemText(kCodeEdit);
    int result = 1;
    OperatorRec& op = g_currentOperator;

    if (text.empty()) {
        if (kind_ == Kind::Login) {
            Message(LabelText());
        } else {
            SetItemText(kStatus, ByLanguage("Insert password", "Vstavite geslo", "Upiši šifru operatera"));
        }
        result = 0;
    } else if (cardStage_ || g_settingsFlags.bDblLogIn == 0) {
        const std::string code = framedCode != nullptr
                                     ? *framedCode
                                     : LoginCodeFromText(text, g_registrySettings.SifraBegin, g_registrySettings.SifraLen);
        // The operator's code is overwritten before the check, for a permission too, so the
        // earlier one is gone even if the check fails.
        StrLeft(op.sifra, code.c_str(), 21);
        // Keeps the password of an earlier try from being accepted in the password step. An empty
        // one matches nothing there, since empty text is refused above.
        op.sifra_druga[0] = '\0';
        char errmsg[kErrMsgSize] = "";
        if (kind_ == Kind::Login) {
            if (g_registrySettings.Touch != 0) {
                StrCopyBounded(op.sifra, QString::fromUtf8(op.sifra).toLower().toStdString());
            }
            const auto login = [&] {
                // The loop in WhilePainting holds back user input but not the serial reader; this
                // flag makes OkStep turn its codes away.
                connecting_ = true;
                const int done = WhilePainting(
                    [&] { return QDbLogin(&g_dbConnection, &g_serverDateTime, errmsg, RebuildProgress()); });
                connecting_ = false;
                return done;
            };
            if (login() == 0) {
                Message(errmsg);
                // The login is tried once more, and only after the codes have been renamed.
                result = RenamedCollidingCodes(op.sifra) && login() == 1 ? 1 : 0;
            }
        } else if (QDbLogOpe(&g_dbConnection, errmsg) == 0) {
            SetItemText(kStatus, errmsg);
            result = 0;
        }
        // The card is accepted, and promjenjivost 0 means that the password is asked too. With
        // another value the card alone completes the login.
        if (result == 1 && g_settingsFlags.bDblLogIn != 0 && cardStage_ && op.promjenjivost == 0) {
            EnterPasswordStep();
            return;
        }
    } else {
        if (text == op.sifra_druga) {
            char errmsg[kErrMsgSize] = "";
            QDbSaveFirs(&g_dbConnection, errmsg);
        } else {
            // A wrong password leads back to the card, which must be read again before another
            // password.
            Message(LabelText());
            EnterCardStage();
            ClearCode();
            FocusItem(kCodeEdit);
            return;
        }
    }

    if (result == 1) {
        Finish(1);
    } else {
        FocusItem(kCodeEdit);
    }
}

std::function<void(uint64_t, uint64_t)> COperatorCodeDlg::RebuildProgress() {
    return [this](uint64_t done, uint64_t total) {
        // 250 of 1000 gives 25, and a total of 0 gives 0 without a division. show copies percent,
        // as a queued call runs later.
        const int percent = static_cast<int>(total > 0 ? done * 100 / total : 0);
        const auto show = [this, percent] {
            ShowItem(kStatus, true);
            SetItemText(kStatus, StrPrintf("Obnova indeksa baze u tijeku: %d %%", percent));
        };
        // Told by the login's worker (WhilePainting), or by a rebuild on this thread.
        if (QThread::currentThread() != thread()) {
            QMetaObject::invokeMethod(this, show, Qt::QueuedConnection);
            return;
        }
        show();
        // A rebuild on this thread keeps the event loop from running, so without this call the new
        // percentage would not be painted.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

bool COperatorCodeDlg::RenamedCollidingCodes(const std::string& code) {
    // Relies on the code left by the failed login, so no other SQL statement may run between that
    // login and this test.
    if (SqlLastCode != sql::SqlcodeOf(sql::kMsgTextOrderCollision)) {
        return false;
    }
    const std::string service = ServiceCode();
    // The service code or an administrator's code may rename. An empty service code counts as
    // none, leaving the decision to the administrator check.
    if ((service.empty() || code != service) && !IsAdministratorCode(g_dbConnection, code)) {
        Message("Šifre može preimenovati samo administrator: prijavite se njegovom šifrom.");
        return false;
    }
    return OfferCodeRenames(host(), g_dbConnection, RebuildProgress());
}

void COperatorCodeDlg::ShowCard(bool show) {
    if (auto* card = ItemAs<QLabel>(kCardIcon); show && card != nullptr && card->pixmap().isNull()) {
        card->setPixmap(CardPixmap());
    }
    ShowItem(kCardIcon, show);
}

void COperatorCodeDlg::EnterPasswordStep() {
    ShowCard(false);
    ShowItem(kCodeEdit, true);
    // The field still holds the card's code from DeliverReaderCode, which must not be taken for
    // the password.
    ClearCode();
    cardStage_ = false;
    if (g_settingsFlags.bLogKeyType == 0) {
        // Neither bTform nor CardReaderName is asked here, so Finish has a separate condition for
        // closing the keyboard after a double login.
        frontEndKind_ = TouchFrontEndKind();
        if (frontEndKind_ == 0) {
            StartOnScrKbd();
        }
    }
    FocusItem(kCodeEdit);
}

void COperatorCodeDlg::EnterCardStage() {
    ShowItem(kCodeEdit, false);
    ShowCard(true);
    cardStage_ = true;
}

void COperatorCodeDlg::OnCancel() {
    if (kind_ == Kind::Login) {
        if (g_settingsFlags.bDisLogInExit != 0) {
            return;
        }
        // In a double login the card may already have connected when the password step is
        // cancelled. A permission dialog leaves the connection open, because the running program
        // uses it.
        if (g_dbConnection.connected != 0) {
            SqlDisconnect(&g_dbConnection);
        }
    }
    Finish(0);
}

// Ends with 1 for an accepted code and 0 for a cancel. The port is closed first, before the dialog
// ends.
void COperatorCodeDlg::Finish(int result) {
    reader_.OpenPort(0);
    const bool ownKeyboard = g_registrySettings.bTform != 0 && g_settingsFlags.bLogKeyType == 0 &&
                             StrIsSpaces(qparams.CardReaderName) && frontEndKind_ == 0;
    if (ownKeyboard || (g_settingsFlags.bDblLogIn != 0 && g_settingsFlags.bLogKeyType == 0)) {
        CloseOnScreenKeyboard(1);
    }
    EndDialog(result);
}
