// Input for the file dialogs' standard controls (Qt's own file dialog inside the form), sent
// through the form's top-level window as a desktop sends it.
#pragma once
#include "platform/vcl/FileDialog.h"
#include "tests/support/WindowInput.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <string>

namespace dialogtest {

// Closes a file dialog a failed check left open.
template <class D>
std::function<bool()> closer(D& dialog)
{
    return [&dialog] {
        TFileDialog* d = dialog.dialog();
        const bool open = d && d->ModalResult() == mrNone;
        if (open)
            d->CloseDialog();
        return open;
    };
}

inline QWindow* topWindowOf(QWidget* w)
{
    QWidget* top = w->window();
    top->winId();
    return top->windowHandle();
}

inline void clickWidget(QWidget* w)
{
    QTest::mouseClick(topWindowOf(w), Qt::LeftButton, Qt::NoModifier, w->mapTo(w->window(), w->rect().center()));
}

// Clicks into the file-name box, clears it and enters the text as one piece, as pasting or an
// input method does. (Typed key by key, each partial name would select its folder in the list
// while the folder is still being read in the background.)
inline void typeFileName(TFileDialog& dialog, const std::string& text)
{
    auto* edit = dialog.Chooser()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    // The dialog reads the name box as typed only while the box has the focus, which needs the
    // window to be the active one, as it is on a desktop.
    ASSERT_TRUE(pmtest::showActive(dialog));
    clickWidget(edit);
    ASSERT_TRUE(edit->hasFocus());
    QTest::sendKeyEvent(QTest::Click, topWindowOf(edit), Qt::Key_A, QString(), Qt::ControlModifier);
    QTest::sendKeyEvent(QTest::Click, topWindowOf(edit), Qt::Key_Delete, QString(), Qt::NoModifier);
    ASSERT_TRUE(pmtest::commitText(QString::fromStdString(text)));
    ASSERT_EQ(edit->text().toStdString(), text);
    // The name box offers completions in a popup; the user closes it before going on.
    if (QWidget* popup = QApplication::activePopupWidget())
        QTest::sendKeyEvent(QTest::Click, topWindowOf(popup), Qt::Key_Escape, QString(), Qt::NoModifier);
}

// Clicks the standard Open (or Save) or Cancel button.
inline void clickStandardButton(TFileDialog& dialog, QDialogButtonBox::StandardButton which)
{
    auto* box = dialog.Chooser()->findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    QPushButton* b = box->button(which);
    ASSERT_NE(b, nullptr);
    clickWidget(b);
}

} // namespace dialogtest
