// The system message box over QMessageBox, with a hook that tests put in its place.
#include "platform/win32/MessageBox.h"

#include "platform/win32/QtApplication.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QWidget>
#include <QMessageBox>
#include <QString>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>

#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

namespace pmwin32 {

namespace {

// Guards currentHook. messageBox copies the hook under this lock and calls it after releasing it,
// so a hook that calls setMessageBoxHook does not deadlock on this non-recursive mutex.
std::mutex hookMutex;
MessageBoxHook currentHook;

// The answer when no user can answer. The low nibble of the flags picks the button set, and the
// answer is the one that goes ahead: Yes for any yes/no set, Retry, Continue, Close, or else OK.
// The text still goes to stderr.
int fallbackAnswer(const MessageBoxRequest& request) {
    std::fprintf(stderr, "[%s] %s\n", request.caption.c_str(), request.text.c_str());
    const unsigned buttons = request.flags & 0xF;
    if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL || buttons == MB_YESALLNOCANCEL)
        return IDYES;
    if (buttons == MB_RETRYCANCEL)
        return IDRETRY;
    if (buttons == MB_CANCELTRYCONTINUE)
        return IDCONTINUE;
    if (buttons == MB_CLOSE)
        return IDCLOSE;
    return IDOK;
}

// The clicked button's text is compared with these, so they must match the labels added in
// makeMessageBox exactly.
const char* const kTryAgain = "&Try Again";
const char* const kContinue = "&Continue";
// What a title bar needs beside its caption: the window's icon, the three buttons and margins.
constexpr int kTitleBarChrome = 120;

int showWithQt(const MessageBoxRequest& request) {
    const std::unique_ptr<QMessageBox> box = makeMessageBox(request);
    // For the added Try Again and Continue buttons, exec's result names no standard button, so the
    // clicked button is checked before the switch.
    const int answer = box->exec();
    if (QAbstractButton* clicked = box->clickedButton()) {
        if (clicked->text() == QLatin1String(kTryAgain))
            return IDTRYAGAIN;
        if (clicked->text() == QLatin1String(kContinue))
            return IDCONTINUE;
    }
    switch (answer) {
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Retry: return IDRETRY;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::YesToAll: return IDYESTOALL;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Close: return IDCLOSE;
    // Ok, and any result not listed, such as Help, maps to IDOK.
    default: return IDOK;
    }
}

} // namespace

std::unique_ptr<QMessageBox> makeMessageBox(const MessageBoxRequest& request) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The icon comes from the flags' second nibble, and the buttons from the low nibble.
    switch (request.flags & 0xF0) {
    case MB_ICONSTOP: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONWARNING: icon = QMessageBox::Warning; break;
    case MB_ICONINFORMATION: icon = QMessageBox::Information; break;
    default: break;
    }
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    switch (request.flags & 0xF) {
    case MB_OKCANCEL: buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
    case MB_YESNO: buttons = QMessageBox::Yes | QMessageBox::No; break;
    case MB_YESNOCANCEL: buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case MB_RETRYCANCEL: buttons = QMessageBox::Retry | QMessageBox::Cancel; break;
    // Only Cancel is standard here; Try Again and Continue are added as custom buttons below.
    case MB_CANCELTRYCONTINUE: buttons = QMessageBox::Cancel; break;
    case MB_CLOSE: buttons = QMessageBox::Close; break;
    case MB_YESALLNOCANCEL:
        buttons = QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::Cancel;
        break;
    default: break;
    }
    auto box = std::make_unique<QMessageBox>(icon, QString::fromUtf8(request.caption.c_str()),
                                             QString::fromUtf8(request.text.c_str()), buttons);
    if ((request.flags & 0xF) == MB_CANCELTRYCONTINUE) {
        box->addButton(QString::fromLatin1(kTryAgain), QMessageBox::AcceptRole);
        box->addButton(QString::fromLatin1(kContinue), QMessageBox::AcceptRole);
    }
    if (request.flags & MB_HELP) {
        // The Help button asks for help about the box, it does not answer it.
        QAbstractButton* help = box->addButton(QMessageBox::Help);
        help->disconnect();
    }
    // A short text must not make the box narrower than its caption: a row of that width under
    // the box's contents keeps the title bar from cutting it.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        QFont titleFont = box->font();
        titleFont.setBold(true);
        // The spacer's width is the bold title's width plus the chrome. For example, a 200-pixel
        // title gives a 320-pixel row.
        const int width = QFontMetrics(titleFont).horizontalAdvance(box->windowTitle()) + kTitleBarChrome;
        // The spacer goes in a new row below the last one and spans every column. Its height of 0
        // adds no visible space.
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    // A box without owner blocks every window of the application, as a task-modal box does.
    box->setWindowModality(Qt::ApplicationModal);
    // MB_TOPMOST keeps the box above other windows.
    if (request.flags & MB_TOPMOST)
        box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return box;
}

MessageBoxHook setMessageBoxHook(MessageBoxHook hook) {
    std::lock_guard<std::mutex> lock(hookMutex);
    // The previous hook is returned, so a test can put it back afterwards.
    return std::exchange(currentHook, std::move(hook));
}

int messageBox(const MessageBoxRequest& request) {
    MessageBoxHook hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex);
        hook = currentHook;
    }
    // A set hook answers every request, before the user check and before any window is shown.
    if (hook)
        return hook(request);
    // When userCanAnswer reports false, the request is printed and answered by fallbackAnswer
    // instead of blocking on a dialog.
    if (!userCanAnswer())
        return fallbackAnswer(request);
    return showWithQt(request);
}

void bringApplicationToFront() {
    // Only a QApplication has widgets. A bare QCoreApplication, or no application at all, leaves
    // nothing to raise.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QWidget* window = QApplication::activeWindow();
    if (!window)
        return;
    // A minimized window is restored first, so that raising it makes it visible.
    if (window->isMinimized())
        window->showNormal();
    window->raise();
}

} // namespace pmwin32
