// The ways a window holding the mouse capture loses it in the middle of a press, as a user meets
// them: a modal form of ours opens, one of Qt's own dialogs opens, the program loses the
// activation, a popup opens. Each runs to its end (the dialog closed again, the program active
// again), so that the test looks at what the holder made of its lost press.
#pragma once
#include "platform/vcl/Forms.h"

#include <QColorDialog>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

namespace pmtest {

struct CaptureThief {
    const char* what;
    std::function<void()> take;
};

inline std::vector<CaptureThief> captureThieves()
{
    return {
        {"a modal form of ours",
         [] {
             TForm dialog;
             dialog.SetBounds(600, 500, 120, 80);
             QTimer::singleShot(0, qApp, [&dialog] { dialog.SetModalResult(mrOk); });
             dialog.ShowModal();
         }},
        {"Qt's colour dialog",
         [] {
             QColorDialog dialog;
             dialog.setOption(QColorDialog::DontUseNativeDialog);
             dialog.setWindowModality(Qt::ApplicationModal);
             dialog.show();
             dialog.hide();
         }},
        {"the program losing the activation",
         [] {
             emit qApp->applicationStateChanged(Qt::ApplicationInactive);
             emit qApp->applicationStateChanged(Qt::ApplicationActive);
         }},
        {"a popup",
         [] {
             QWidget popup(nullptr, Qt::Popup);
             popup.resize(50, 40);
             popup.show();
             popup.hide();
         }},
    };
}

} // namespace pmtest
