// TConsole: the hidden tool window that collects diagnostic lines, each numbered.
#pragma once
#include "libs/GCL/GString.h"
#include "platform/vcl/Forms.h"

#include <memory>
#include <string>

class TMemo;

class TConsole : public TForm {
public:
    explicit TConsole(TForm* owner = nullptr);
    ~TConsole() override;

    // Appends "[nnnn] text": the line counter as four lower-case hexadecimal digits, which then
    // goes up by one.
    void Print(const char* text);
    void Print(const GString& text) { Print(text.c_str()); }

    TMemo* Out() const { return out_.get(); }
    int LineCount() const { return counter_; }

protected:
    void Resize() override;

private:
    std::unique_ptr<TMemo> out_;
    int counter_ = 0;
};

// The program's console while the main windows exist; null before and after.
extern TConsole* theConsole;
