// Answers the modal dialogs that code under test shows, through their windows as a user would:
// each new modal form is handed to the next step of a script; the skinned message boxes can be
// answered by their buttons, and their texts are kept.
#pragma once
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcText.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/InputEvents.h"
#include "tests/support/WindowInput.h"
#include "ui/skin/GcMessageDlg.h"

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace mainwintest {

// While it lives, every modal form that comes up runs the next step (the last step repeats); a
// step that leaves its form modal sees it closed with mrAbort, so that a fault fails a test
// instead of hanging it.
class ModalScript {
public:
    using Step = std::function<void(TForm&)>;
    explicit ModalScript(std::vector<Step> steps) : steps_(std::move(steps))
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }
    int ran() const { return ran_; }

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        auto* form = modal ? dynamic_cast<TForm*>(pmvcl::controlOfWidget(modal)) : nullptr;
        if (!form || !form->Modal()) {
            current_ = nullptr;
            return;
        }
        // A form deleted since may leave a new one at its address: its widget tells them apart.
        if (form == current_ && currentWidget_ == modal) {
            // The step ran and the form is still up: end it.
            if (++stalls_ > 50)
                form->SetModalResult(mrAbort);
            return;
        }
        current_ = form;
        currentWidget_ = modal;
        stalls_ = 0;
        if (steps_.empty())
            return;
        const Step& step = steps_[std::min(std::size_t(ran_), steps_.size() - 1)];
        ++ran_;
        step(*form);
    }

    std::vector<Step> steps_;
    TForm* current_ = nullptr;
    QPointer<QWidget> currentWidget_;
    int ran_ = 0;
    int stalls_ = 0;
    QTimer timer_;
};

// Answers each skinned message box with the next answer (the last repeats) by clicking its
// button; a box without that button is closed as cancelled.
class DialogAnswers {
public:
    explicit DialogAnswers(std::vector<int> answers)
        : answers_(std::move(answers)), script_({[this](TForm& f) { answer(f); }})
    {
    }
    std::vector<std::string> texts;

private:
    void answer(TForm& form)
    {
        auto* dialog = dynamic_cast<GcMessageDlg*>(&form);
        if (!dialog)
            return;
        texts.push_back(dialog->GetTextBlock()->getCaption().c_str());
        const int answer = answers_.empty() ? mdCancel : answers_[std::min(texts.size() - 1, answers_.size() - 1)];
        for (GcButton* b : dialog->GetButtons())
            if (b->tag == answer) {
                pmtest::mouseClick(*b->getHost(), TPoint(b->getWidth() / 2, b->getHeight() / 2));
                return;
            }
        dialog->SetModalResult(mrCancel);
    }

    std::vector<int> answers_;
    ModalScript script_;
};

} // namespace mainwintest
