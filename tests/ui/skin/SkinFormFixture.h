// The skinned-form tests: the built skins in the toolkit context, forms with virtual operations
// that record, and input at window coordinates of a form (its frame included).
#pragma once
#include "tests/support/BuildPaths.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/SkinFormSkin.h"
#include "libs/GUI/SkinSrv.h"
#include "platform/vcl/NonClient.h"
#include "platform/win32/Resources.h"
#include "tests/gui/SkinTestSupport.h"
#include "tests/support/WindowInput.h"
#include "ui/skin/SkinFormKinds.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

namespace skinformtest {

class SkinForms : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        previousFolder = pmwin32::setResourceFolder(pmtest::binPath("/resources/"));
        guiContext().programFolder = pmtest::binPath("/").c_str();
        loader = new skintest::LoaderInContext();
        service = new SkinSrv();
        guiContext().skinSrv = service;
    }
    static void TearDownTestSuite()
    {
        guiContext().skinSrv = nullptr;
        delete service;
        delete loader;
        guiContext().programFolder = GFileName();
        pmwin32::setResourceFolder(previousFolder);
    }
    void TearDown() override { guiContext().mainWindow = nullptr; }

    static GFormSkin* picwin() { return service->pictureWindowSkin; }
    static GFormSkin* mainSkin() { return service->mainSkin; }

    static inline std::string previousFolder;
    static inline skintest::LoaderInContext* loader = nullptr;
    static inline SkinSrv* service = nullptr;
};

// A plain skinned form whose flags a test sets before the skin is applied.
class TestForm : public SkinForm {
public:
    TestForm() : SkinForm(nullptr, true) {}
    void frame(bool border, bool title, bool menu, bool sizeable)
    {
        hasBorder = border;
        hasTitleBar = title;
        hasMenuBar = menu;
        resizable = sizeable;
    }
    void buttons(bool icon, bool minimize, bool maximize, bool close)
    {
        showIconButton = icon;
        showMinimizeButton = minimize;
        showMaximizeButton = maximize;
        showCloseButton = close;
    }
    void setKind(SkinFormKind k) { kind = k; }
    void setPanel(SkinFramePanel* panel) { framePanel = panel; }
    void setMovable(bool v) { movable = v; }
    void setDblClickMaximizes(bool v) { dblClickMaximizes = v; }

    GSizeConstraints GetSizeLimits() override { return limits; }
    bool BeforeScroll(int dx, int dy) override
    {
        scrolledBy += dx + dy;
        return refuseScroll;
    }
    void AfterScroll() override { ++afterScrolls; }
    bool CanCloseForm() override { return canClose; }
    void FormClosing() override { ++closings; }

    // The system commands that reach the VCL's own handling.
    void WndProc(TMessage& m) override
    {
        if (m.Msg == WM_SYSCOMMAND)
            vclSysCommands.push_back(unsigned(m.WParam));
        SkinForm::WndProc(m);
    }

    GSizeConstraints limits{0, 0, 4000, 4000};
    std::vector<unsigned> vclSysCommands;
    bool refuseScroll = false;
    int scrolledBy = 0;
    int afterScrolls = 0;
    bool canClose = true;
    int closings = 0;
};

// The hit test of a window point (frame included) of a shown top-level form.
inline LRESULT hitAt(SkinForm& form, int x, int y)
{
    const TRect nc = form.NcInsets();
    const TPoint s = form.TWinControl::ClientToScreen(TPoint(x - nc.Left, y - nc.Top));
    return form.Perform(WM_NCHITTEST, 0, MAKELPARAM(s.X, s.Y));
}

// Input at a window point of a top-level form, through its QWindow.
inline void press(SkinForm& f, int x, int y) { QTest::mousePress(pmtest::windowOf(f), Qt::LeftButton, {}, QPoint(x, y)); }
inline void release(SkinForm& f, int x, int y) { QTest::mouseRelease(pmtest::windowOf(f), Qt::LeftButton, {}, QPoint(x, y)); }
inline void moveTo(SkinForm& f, int x, int y) { QTest::mouseMove(pmtest::windowOf(f), QPoint(x, y)); }
inline void dblClick(SkinForm& f, int x, int y) { QTest::mouseDClick(pmtest::windowOf(f), Qt::LeftButton, {}, QPoint(x, y)); }

// What the form shows, frame included.
inline QImage grab(SkinForm& f)
{
    return f.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace skinformtest
