// The debug console.
#include "app/Console.h"

#include "platform/vcl/StdCtrls.h"

#include <cstdio>

TConsole* theConsole = nullptr;

TConsole::TConsole(TForm* owner) : TForm(owner)
{
    SetCaption("Console");
    SetFormStyle(fsStayOnTop);
    SetBounds(5, 801, 601, 153);
    SetVisible(false);
}

TConsole::~TConsole()
{
    // The global is cleared only when it still points to this console, so destroying another
    // instance leaves it alone.
    if (theConsole == this)
        theConsole = nullptr;
}

void TConsole::Print(const char* text)
{
    char number[16];
    // The counter wraps past ffff within four digits, as the line format has room for.
    std::snprintf(number, sizeof number, "[%04x] ", unsigned(counter_) & 0xFFFFu);
    ++counter_;
    TMemo* out = Out();
    std::string all = out->Text();
    if (!all.empty())
        all += "\n";
    // The memo's whole text is rebuilt for every line, with a newline only between lines.
    out->SetText(all + number + (text ? text : ""));
}

TMemo* TConsole::Out()
{
    if (!out_) {
        out_ = std::make_unique<TMemo>();
        out_->SetReadOnly(true);
        out_->SetParent(this);
        out_->SetBounds(0, 0, Width(), Height());
    }
    return out_.get();
}

void TConsole::WndProc(TMessage& message)
{
    // The memo is made before the form handles the show, so it is there when the window first
    // appears.
    if (message.Msg == WM_SHOWWINDOW && message.WParam != 0)
        (void)Out();
    TForm::WndProc(message);
}

void TConsole::Resize()
{
    TForm::Resize();
    // The memo is kept filling the window.
    if (out_)
        out_->SetBounds(0, 0, Width(), Height());
}
