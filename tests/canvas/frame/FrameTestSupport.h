// Shared set-up of the picture window tests: the built skins, the tool-mode service with a tool
// that records what reaches it, pictures with known pixels, and input at client points of a
// picture window through its top-level window.
#pragma once
#include "canvas/frame/PicFrame.h"
#include "tests/support/BuildPaths.h"
#include "canvas/tools/ToolModeSrv.h"
#include "libs/GCL/GStringTable.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "tests/canvas/CanvasTestSupport.h"
#include "tests/gui/WidgetTestSupport.h"
#include "tests/support/TestClock.h"
#include "ui/Config.h"

#include <QGuiApplication>
#include <QImage>
#include <QWidget>

#include <string>
#include <vector>

namespace frametest {

// A tool mode that writes down every event it gets: "down 100,100 b0", "move 104,100",
// "up 104,100 b0", "dbl", "key 65", "keyup 65", "char a".
class RecordingTool : public ToolMode {
public:
    explicit RecordingTool(ToolModeID id) : id_(id) {}
    ToolModeID id() const override { return id_; }
    uint8_t group() const override { return 0; }
    GString name() const override { return "Recording"; }
    bool usesDragThreshold() const override { return dragThreshold; }
    bool allowsSpaceHand() const override { return spaceHand; }
    bool autoScroll(bool leftDown) const override { return scrolls && leftDown; }

    void mouseDown(PictureWindow*, const GPoint& w, const GPoint&, uint8_t, int button) override
    {
        log.push_back("down " + pt(w) + " b" + std::to_string(button));
    }
    void mouseMove(PictureWindow*, const GPoint& w, const GPoint&, uint8_t) override
    {
        log.push_back("move " + pt(w));
    }
    void mouseUp(PictureWindow*, const GPoint& w, const GPoint&, uint8_t, int button) override
    {
        log.push_back("up " + pt(w) + " b" + std::to_string(button));
    }
    void dblClick(PictureWindow*, const GPoint&, const GPoint&) override { log.push_back("dbl"); }
    bool keyDown(PictureWindow*, const ToolKey& k) override
    {
        log.push_back("key " + std::to_string(k.code));
        return keysUsed;
    }
    bool keyUp(PictureWindow*, const ToolKey& k) override
    {
        log.push_back("keyup " + std::to_string(k.code));
        return true;
    }
    // ASCII as itself, any other character as "U+" and its hex code.
    void keyPress(PictureWindow*, char32_t c) override
    {
        char hex[16];
        std::snprintf(hex, sizeof hex, "U+%04X", unsigned(c));
        log.push_back(std::string("char ") + (c < 0x80 ? std::string(1, char(c)) : std::string(hex)));
    }

    // The entries that start with the word.
    int count(const std::string& word) const
    {
        int n = 0;
        for (const std::string& e : log)
            n += e.rfind(word, 0) == 0;
        return n;
    }
    // Figures the tool shows, for the overlay tests.
    OverlayObjectVector& figures() { return ownOverlays(); }

    bool dragThreshold = false;
    bool spaceHand = true;
    bool scrolls = false;
    bool keysUsed = true;
    std::vector<std::string> log;

private:
    static std::string pt(const GPoint& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    ToolModeID id_;
};

// Skins and a form from the widget tests; a tool-mode service whose current mode records.
class FrameTest : public widgettest::WidgetTest {
protected:
    static void SetUpTestSuite()
    {
        WidgetTest::SetUpTestSuite();
        ASSERT_TRUE(loadStringTable(pmtest::resourcesPath("/data/strings.txt").c_str()));
    }

    FrameTest()
    {
        savedGamma = theConfig.monitorGammaEnabled;
        theConfig.monitorGammaEnabled = 0;
        delete tools.exchangeMode(tool = new RecordingTool(tmSelForm));
        tools.setMode(tmSelForm);
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
            if (QGuiApplication::mouseButtons() & b)
                pmtest::mouseRelease(form, TPoint(1, 1), b);
    }
    ~FrameTest() override { theConfig.monitorGammaEnabled = savedGamma; }

    // A picture whose pixel (x, y) is opaque with red x, green y, blue 40, named "title".
    static PM::Picture* gradientPicture(int w, int h)
    {
        auto* p = new PM::Picture(GSize(w, h));
        PixMapARGB32* map = p->layer(0)->pixMap(false);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                map->row(y)[x] = 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | 40u;
        p->setFileName(GFileName("title"));
        return p;
    }

    // A top-level picture window of the size, shown and active.
    static void showFrame(TPicFrame& f, int w = 400, int h = 300)
    {
        f.SetBounds(0, 0, w, h);
        pmtest::showActive(f);
    }
    // A client point of the window as a point of its top-level window's widget.
    static TPoint at(TPicFrame& f, int x, int y)
    {
        const TRect nc = f.NcInsets();
        return TPoint(x + nc.Left, y + nc.Top);
    }
    static void press(TPicFrame& f, int x, int y, Qt::MouseButton b = Qt::LeftButton)
    {
        pmtest::mousePress(f, at(f, x, y), b);
    }
    static void release(TPicFrame& f, int x, int y, Qt::MouseButton b = Qt::LeftButton)
    {
        pmtest::mouseRelease(f, at(f, x, y), b);
    }
    static void move(TPicFrame& f, int x, int y) { pmtest::mouseMove(f, at(f, x, y)); }
    // The client area's pixel (x, y) as the window shows it.
    static unsigned shown(TPicFrame& f, int x, int y)
    {
        const TRect nc = f.NcInsets();
        return f.Widget()->grab().toImage().pixel(x + nc.Left, y + nc.Top) & 0xFFFFFF;
    }

    canvastest::ShellHooksGuard shell;
    ToolModeSrv tools;
    RecordingTool* tool = nullptr;
    uint8_t savedGamma = 0;
};

} // namespace frametest
