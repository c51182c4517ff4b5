// The system message box over QMessageBox, with a hook that tests put in its place.
#include "platform/win32/MessageBox.h"

#include "platform/win32/QtApplication.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QWidget>
#include <QMessageBox>
#include <QString>

#include <cstdio>
#include <mutex>
#include <utility>

namespace pmwin32 {

namespace {

std::mutex hookMutex;
MessageBoxHook currentHook;

int fallbackAnswer(const MessageBoxRequest& request) {
    std::fprintf(stderr, "[%s] %s\n", request.caption.c_str(), request.text.c_str());
    const unsigned buttons = request.flags & 0xF;
    if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL)
        return IDYES;
    if (buttons == MB_RETRYCANCEL)
        return IDRETRY;
    if (buttons == MB_CANCELTRYCONTINUE)
        return IDCONTINUE;
    if (buttons == MB_CLOSE)
        return IDCLOSE;
    return IDOK;
}

int showWithQt(const MessageBoxRequest& request) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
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
    case MB_CANCELTRYCONTINUE: buttons = QMessageBox::Cancel; break;
    case MB_CLOSE: buttons = QMessageBox::Close; break;
    default: break;
    }
    QMessageBox box(icon, QString::fromUtf8(request.caption.c_str()), QString::fromUtf8(request.text.c_str()),
                    buttons);
    QAbstractButton* tryAgain = nullptr;
    QAbstractButton* goOn = nullptr;
    if ((request.flags & 0xF) == MB_CANCELTRYCONTINUE) {
        tryAgain = box.addButton(QStringLiteral("&Try Again"), QMessageBox::AcceptRole);
        goOn = box.addButton(QStringLiteral("&Continue"), QMessageBox::AcceptRole);
    }
    if (request.flags & MB_HELP) {
        // The Help button asks for help about the box, it does not answer it.
        QAbstractButton* help = box.addButton(QMessageBox::Help);
        help->disconnect();
    }
    // A box without owner blocks every window of the application, as a task-modal box does.
    box.setWindowModality(Qt::ApplicationModal);
    if (request.flags & MB_TOPMOST)
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    const int answer = box.exec();
    if (tryAgain && box.clickedButton() == tryAgain)
        return IDTRYAGAIN;
    if (goOn && box.clickedButton() == goOn)
        return IDCONTINUE;
    switch (answer) {
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Retry: return IDRETRY;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Close: return IDCLOSE;
    default: return IDOK;
    }
}

} // namespace

MessageBoxHook setMessageBoxHook(MessageBoxHook hook) {
    std::lock_guard<std::mutex> lock(hookMutex);
    return std::exchange(currentHook, std::move(hook));
}

int messageBox(const MessageBoxRequest& request) {
    MessageBoxHook hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex);
        hook = currentHook;
    }
    if (hook)
        return hook(request);
    if (!userCanAnswer())
        return fallbackAnswer(request);
    return showWithQt(request);
}

void bringApplicationToFront() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QWidget* window = QApplication::activeWindow();
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->raise();
}

} // namespace pmwin32
