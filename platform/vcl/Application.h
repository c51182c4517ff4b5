// The program's application object: its title, its main form and the message loop that runs until
// the main form closes.
#pragma once
#include <functional>
#include <string>

class TForm;

// The two parts of a hint "short|long": the tool-tip before the bar and the status text after it;
// a hint without a bar is both.
std::string GetShortHint(const std::string& hint);
std::string GetLongHint(const std::string& hint);

class TApplication {
public:
    // Makes the process's Qt application when missing; false when it cannot be had.
    bool Initialize();

    const std::string& Title() const { return title_; }
    // Also the name the window system shows for the program.
    void SetTitle(const std::string& title);
    const std::string& HelpFile() const { return helpFile_; }
    void SetHelpFile(const std::string& file) { helpFile_ = file; }

    // The form whose closing (or destruction) ends Run.
    TForm* MainForm() const { return mainForm_; }
    void SetMainForm(TForm* form) { mainForm_ = form; }

    // Runs the message loop until Terminate is called or the main form closes; at once when there
    // is no main form or Terminate was called before.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }

    // The long hint of what the pointer is over (a control, a menu item), empty over nothing
    // that has one; OnHint runs whenever it changes.
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& hint);
    std::function<void()> OnHint;

    // For the forms: a form was closed (hidden or freed) or is being destroyed.
    void FormClosed(TForm* form);
    void FormDestroyed(TForm* form);

private:
    std::string title_;
    std::string helpFile_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    std::string hint_;
    class QEventLoop* loop_ = nullptr;
};

// The one application object of the process.
extern TApplication* Application;
