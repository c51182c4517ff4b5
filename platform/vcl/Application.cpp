// TApplication over a Qt event loop of the main thread.
#include "platform/vcl/Application.h"

#include "platform/win32/QtApplication.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QString>

namespace {
TApplication g_application;
}

TApplication* Application = &g_application;

bool TApplication::Initialize()
{
    return ensureQtApplication();
}

void TApplication::SetTitle(const std::string& title)
{
    title_ = title;
    if (QGuiApplication::instance())
        QGuiApplication::setApplicationDisplayName(QString::fromStdString(title));
}

void TApplication::Run()
{
    // Returns at once when Terminate came first, when there is no main form, when a loop is
    // already running (so Run never nests) or when Qt cannot be set up.
    if (terminated_ || !mainForm_ || loop_ || !ensureQtApplication())
        return;
    QEventLoop loop;
    // loop_ points at this stack loop only while exec runs, so that Terminate can exit it; it is
    // cleared before the loop object goes out of scope.
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
}

void TApplication::Terminate()
{
    // The flag is set even with no loop running, so a Terminate before Run also keeps any later
    // Run from starting.
    terminated_ = true;
    if (loop_)
        loop_->exit();
}

void TApplication::FormClosed(TForm* form)
{
    if (form && form == mainForm_)
        Terminate();
}

void TApplication::FormDestroyed(TForm* form)
{
    if (form && form == mainForm_) {
        // Cleared before Terminate, so the application keeps no pointer to a form that is going
        // away.
        mainForm_ = nullptr;
        Terminate();
    }
}

void TApplication::SetHint(const std::string& hint)
{
    if (hint == hint_)
        return;
    hint_ = hint;
    if (OnHint)
        OnHint();
}

std::string GetShortHint(const std::string& hint)
{
    const auto bar = hint.find('|');
    // For "Save|Saves the file" the bar is at 4, giving "Save"; GetLongHint gives "Saves the
    // file".
    return bar == std::string::npos ? hint : hint.substr(0, bar);
}

std::string GetLongHint(const std::string& hint)
{
    const auto bar = hint.find('|');
    return bar == std::string::npos ? hint : hint.substr(bar + 1);
}
