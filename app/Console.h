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

    // The lines' text field, made on the first line, the first show or this call: the window
    // stays hidden unless asked for, so the start does without the field.
    TMemo* Out();
    bool OutMade() const { return out_ != nullptr; }
    int LineCount() const { return counter_; }

protected:
    void Resize() override;
    void WndProc(TMessage& message) override;

private:
    std::unique_ptr<TMemo> out_;
    int counter_ = 0;
};

// The program's console while the main windows exist; null before and after.
extern TConsole* theConsole;
