// Forms: top-level windows that hold controls.
#include "platform/vcl/Forms.h"

#include <QWidget>

TForm::TForm()
{
    topLevel_ = true;
    SetVisible(false);
}

void TForm::WndProc(TMessage& m)
{
    if (m.Msg == WM_CLOSE) {
        Close();
        return;
    }
    TCustomControl::WndProc(m);
}

void TForm::TextChanged()
{
    Widget()->setWindowTitle(QString::fromStdString(Text()));
}
