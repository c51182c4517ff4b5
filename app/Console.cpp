// The debug console.
#include "app/Console.h"

#include "platform/vcl/StdCtrls.h"

#include <cstdio>

TConsole* theConsole = nullptr;

TConsole::TConsole(TForm* owner) : TForm(owner), out_(std::make_unique<TMemo>())
{
    SetCaption("Console");
    SetFormStyle(fsStayOnTop);
    out_->SetReadOnly(true);
    out_->SetParent(this);
    SetBounds(5, 801, 601, 153);
    SetVisible(false);
}

TConsole::~TConsole()
{
    if (theConsole == this)
        theConsole = nullptr;
}

void TConsole::Print(const char* text)
{
    char number[16];
    // The counter wraps past ffff within four digits, as the line format has room for.
    std::snprintf(number, sizeof number, "[%04x] ", unsigned(counter_) & 0xFFFFu);
    ++counter_;
    std::string all = out_->Text();
    if (!all.empty())
        all += "\n";
    out_->SetText(all + number + (text ? text : ""));
}

void TConsole::Resize()
{
    TForm::Resize();
    if (out_)
        out_->SetBounds(0, 0, Width(), Height());
}
