// Driving skinned dialogs that run modally: input sent once the nested loop runs, a guard that
// ends a dialog the input failed to end (so that a fault fails the test instead of hanging it),
// the close caption button, and a private settings file per test.
#pragma once
#include "libs/GCL/GFileName.h"
#include "tests/support/BuildPaths.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GuiContext.h"
#include "tests/ui/skin/SkinFormFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <QTimer>

#include <functional>
#include <string>

namespace skinformtest {

// Runs input once the form's modal loop is running; if the form is still modal afterwards, it
// is ended with mrAbort (which no dialog answers for a button). Timers die with the guard.
class ModalDriver {
public:
    void whenModal(TForm& form, std::function<void()> input)
    {
        ++pending;
        QTimer::singleShot(0, &context, [this, &form, input = std::move(input)] {
            --pending;
            ran = true;
            input();
            QTimer::singleShot(0, &context, [&form] {
                if (form.Modal())
                    form.SetModalResult(mrAbort);
            });
        });
    }
    // Whether the input ran: a dialog that never showed runs none.
    bool ran = false;
    int pending = 0;

private:
    QObject context;
};

// A click on the close button of the form's title bar, at window coordinates.
inline void clickCloseButton(SkinForm& form)
{
    NcGcButton* close = form.GetCloseButton();
    const int x = close->x + close->width / 2, y = close->y + close->height / 2;
    moveTo(form, x, y);
    press(form, x, y);
    release(form, x, y);
}

// Skins as for the forms, the string table, and a settings file of the test's own.
class SkinDialogs : public SkinForms {
protected:
    static void SetUpTestSuite()
    {
        SkinForms::SetUpTestSuite();
        ASSERT_TRUE(loadStringTable(pmtest::resourcesPath("/data/strings.txt").c_str()));
    }
    void SetUp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        iniPath = std::string(tmp && *tmp ? tmp : "/tmp") + "/dialogs-user.ini";
        QFile::remove(QString::fromStdString(iniPath));
        guiContext().userIniPath = GFileName(iniPath.c_str());
    }
    void TearDown() override
    {
        guiContext().userIniPath = GFileName();
        QFile::remove(QString::fromStdString(iniPath));
        SkinForms::TearDown();
    }
    std::string iniPath;
};

} // namespace skinformtest
