// The program's application object: its title, its main form and the message loop that runs until
// the main form closes.
#pragma once
#include <string>

class TForm;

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

    // For the forms: a form was closed (hidden or freed) or is being destroyed.
    void FormClosed(TForm* form);
    void FormDestroyed(TForm* form);

private:
    std::string title_;
    std::string helpFile_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    class QEventLoop* loop_ = nullptr;
};

// The one application object of the process.
extern TApplication* Application;
