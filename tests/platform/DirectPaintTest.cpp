// Paints that go straight onto what Qt paints (a grab, the backing store) instead of through the
// window's back buffer: the pixels are those the back buffer would have shown, and the retained
// pixels stay right for drawing outside a paint and for scrolling afterwards. Checked at ratio 1
// here and at ratio 2 in a child process.
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/NonClient.h"
#include "platform/vcl/OnScreen.h"
#include "platform/vcl/Paint.h"
#include "platform/vcl/PaintState.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QScreen>
#include <QImage>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/TestInChild.h"

namespace {

constexpr TColor kFrameColor = TColor(0x3060A0);

// A window that paints a bit of everything the canvas does (fills, outline, line, text, a blit of
// odd size, an ellipse) at places that depend on `shift`, and optionally draws its own frame.
class Sample : public TCustomControl {
public:
    int shift = 0;
    int frameShift = 0;   // moves only the frame's mark
    int paints = 0;
    int frames = 0;
    TRect insets;   // left, top, right, bottom of the frame; none when all 0

    void UseFrame(const TRect& i)
    {
        insets = i;
        SetWindowPos(Handle(), 0, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    }

protected:
    void WndProc(TMessage& m) override
    {
        if (m.Msg == WM_NCCALCSIZE && m.LParam) {
            TRect& r = reinterpret_cast<NCCALCSIZE_PARAMS*>(m.LParam)->rgrc[0];
            r = TRect(r.Left + insets.Left, r.Top + insets.Top, r.Right - insets.Right, r.Bottom - insets.Bottom);
            m.Result = 0;
            return;
        }
        if (m.Msg == WM_NCPAINT) {
            ++frames;
            TCanvas* dc = GetWindowDC(Handle());
            dc->Brush->Color = kFrameColor;
            dc->FillRect(TRect(0, 0, Width(), Height()));
            dc->Brush->Color = TColor(0x00FFFF);
            dc->FillRect(TRect(2 + shift + frameShift, 2, 9 + shift + frameShift, insets.Top - 2));
            dc->Brush->Style = bsClear;
            dc->Font->Color = clWhite;
            dc->TextOut(12, 1, "Title");
            dc->Brush->Style = bsSolid;
            ReleaseDC(Handle(), dc);
            m.Result = 0;
            return;
        }
        TCustomControl::WndProc(m);
    }
    void Paint() override
    {
        ++paints;
        const TRect c = ClientRect();
        Canvas->Brush->Color = clWhite;
        Canvas->Pen->Color = TColor(0x800000);
        Canvas->Rectangle(TRect(1 + shift, 1, c.Right - 1, c.Bottom - 1));
        Canvas->Brush->Color = clRed;
        Canvas->FillRect(TRect(5 + shift, 5, 17 + shift, 12));
        Canvas->MoveTo(0, c.Bottom - 3);
        Canvas->LineTo(c.Right, 3);
        Canvas->Brush->Style = bsClear;
        Canvas->Font->Size = -11;
        Canvas->TextOut(20 + shift, 4, "Ag");
        Canvas->Brush->Style = bsSolid;
        Canvas->Brush->Color = clLime;
        Canvas->Ellipse(TRect(30, 14, 47, 27));
        // 7 x 5 pixels of a gradient, one source pixel to one logical pixel.
        std::vector<std::uint32_t> block(35);
        for (int i = 0; i < 35; ++i)
            block[std::size_t(i)] = 0x102030u * std::uint32_t(i % 7) + 0x000811u * std::uint32_t(i / 7);
        BITMAPINFO info;
        info.bmiHeader.biWidth = 7;
        info.bmiHeader.biHeight = -5;
        StretchDIBits(Canvas, 3 + shift, 15, 7, 5, 0, 0, 7, 5, block.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    }
};

// A shown form with a Sample at (4, 3), optionally framed and with a child window of its own.
struct Scene {
    TForm form;
    Sample sample;
    std::unique_ptr<Sample> child;
    // beforeShow runs on the built scene while its form is still hidden.
    explicit Scene(bool framed, bool withChild, const std::function<void(Scene&)>& beforeShow = nullptr)
    {
        form.SetBounds(0, 0, 90, 70);
        sample.SetColor(TColor(0xF0CAA6));
        sample.SetBounds(4, 3, 61, 43);   // odd sizes
        sample.SetParent(&form);
        if (framed)
            sample.UseFrame(TRect(3, 11, 2, 4));
        if (withChild) {
            child = std::make_unique<Sample>();
            child->SetColor(TColor(0xF0FBFF));
            child->SetBounds(31, 19, 23, 17);
            child->SetParent(&sample);
        }
        if (beforeShow)
            beforeShow(*this);
        form.Show();
    }
    unsigned direct() { return sample.PaintState().directPaints; }
    QImage grab() { return sample.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// How pending paints reach a grab: straight onto it, or into the back buffer first
// (UpdateWindow) and copied from there.
enum class Way { direct, buffered };

QImage grabThe(Scene& s, Way way)
{
    if (way == Way::buffered) {
        UpdateWindow(s.sample.Handle());
        if (s.child)
            UpdateWindow(s.child->Handle());
    }
    return s.grab();
}

struct Case {
    const char* name;
    bool framed;
    bool withChild;
    // After the first grab: what the program does before the second one.
    std::function<void(Scene&)> then;
};

void checkBothWaysAgree(double ratio)
{
    const int r = int(ratio);
    const std::vector<Case> cases = {
        {"whole window", false, false, nullptr},
        {"with its frame", true, false, nullptr},
        {"with a child window", true, true, nullptr},
        {"a part repainted again, the rest stale",
         true, false,
         [](Scene& s) {
             s.sample.shift = 3;
             const TRect part(2, 2, 30, 20);
             InvalidateRect(s.sample.Handle(), &part, true);
         }},
        {"a part repainted without erasing, over what it finds",
         false, false,
         [](Scene& s) {
             s.sample.shift = 2;
             const TRect part(5, 3, 26, 13);
             InvalidateRect(s.sample.Handle(), &part, false);
             UpdateWindow(s.sample.Handle());
         }},
        {"a part, the rest current in the back buffer",
         true, false,
         [](Scene& s) {
             // Drawing outside a paint brings the whole back buffer up to date first.
             HDC dc = GetDC(s.sample.Handle());
             dc->Brush->Color = TColor(0x008000);
             dc->FillRect(TRect(44, 20, 52, 26));
             ReleaseDC(s.sample.Handle(), dc);
             s.sample.shift = 1;
             const TRect part(0, 3, 19, 30);
             InvalidateRect(s.sample.Handle(), &part, true);
         }},
        {"drawing through GetDC outside a paint",
         true, false,
         [](Scene& s) {
             HDC dc = GetDC(s.sample.Handle());
             dc->Brush->Color = TColor(0xFF00FF);
             dc->FillRect(TRect(40, 2, 50, 9));
             ReleaseDC(s.sample.Handle(), dc);
         }},
        {"the frame drawn on outside a paint",
         true, false,
         [](Scene& s) {
             TCanvas* dc = GetWindowDC(s.sample.Handle());
             dc->Brush->Color = clBlack;
             dc->FillRect(TRect(30, 1, 36, 8));
             ReleaseDC(s.sample.Handle(), dc);
         }},
        {"scrolled", true, false,
         [](Scene& s) {
             ScrollWindowEx(s.sample.Handle(), 5, -3, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
             UpdateWindow(s.sample.Handle());
         }},
        {"the frame repainted alone", true, false,
         [](Scene& s) {
             s.sample.shift = 4;
             s.sample.Perform(WM_NCPAINT, 1, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage first[2], second[2];
        int paints[2] = {0, 0};
        for (Way way : {Way::direct, Way::buffered}) {
            const int w = int(way);
            Scene s(c.framed, c.withChild);
            ASSERT_EQ(GetWindowDevicePixelRatio(s.sample.Handle()), ratio);
            const unsigned before = s.direct();
            first[w] = grabThe(s, way);
            EXPECT_EQ(s.direct() - before, way == Way::direct ? 1u : 0u) << "the way the paint went";
            if (c.then) {
                const int paintsBefore = s.sample.paints;
                c.then(s);
                second[w] = grabThe(s, way);
                paints[w] = s.sample.paints - paintsBefore;
            }
            if (way == Way::buffered) {
                EXPECT_EQ(s.direct(), 0u);
            }
            ASSERT_EQ(first[w].width(), 61 * r);
        }
        EXPECT_EQ(first[0], first[1]) << "the first grab";
        if (c.then) {
            EXPECT_EQ(second[0], second[1]) << "after the program went on";
            EXPECT_EQ(paints[0], paints[1]) << "no paint more than through the back buffer";
        }
    }
}

} // namespace

TEST(DirectPaint, GrabsShowWhatTheBackBufferWouldAndItsPixelsStayRetained)
{
    checkBothWaysAgree(1.0);
}

// Run by the test below in a child process whose screen is doubled.
TEST(DirectPaint, DISABLED_AtRatioTwo)
{
    checkBothWaysAgree(2.0);
}

TEST(DirectPaint, AtScaleFactorTwoTheWaysAgreeToo)
{
    const pmtest::ChildRun run =
        pmtest::runTestInChild("DirectPaint.DISABLED_AtRatioTwo", {"QT_SCALE_FACTOR=2", "QT_QPA_PLATFORM=offscreen"});
    EXPECT_TRUE(run.passed()) << run.output;
}

TEST(DirectPaint, OnTheScreenTheRetainedPixelsArePaintedAgainWhenNeeded)
{
    // Qt paints the window with its paint pending: straight into the backing store. What the
    // program then draws outside a paint lands on retained pixels painted anew, not on old ones.
    Scene s(true, false);
    settle();
    s.sample.shift = 5;
    s.sample.UseFrame(TRect(3, 11, 2, 4));   // the frame and the client area anew
    const unsigned before = s.direct();
    s.sample.Widget()->repaint();
    EXPECT_EQ(s.direct() - before, 1u);
    HDC dc = GetDC(s.sample.Handle());
    dc->Brush->Color = TColor(0xFF00FF);
    dc->FillRect(TRect(40, 2, 50, 9));
    ReleaseDC(s.sample.Handle(), dc);
    TCanvas* frame = GetWindowDC(s.sample.Handle());
    frame->Brush->Color = clBlack;
    frame->FillRect(TRect(30, 1, 36, 8));
    ReleaseDC(s.sample.Handle(), frame);
    const QImage shown = s.grab();

    Scene ref(true, false);
    settle();
    ref.sample.shift = 5;
    ref.sample.UseFrame(TRect(3, 11, 2, 4));
    UpdateWindow(ref.sample.Handle());
    dc = GetDC(ref.sample.Handle());
    dc->Brush->Color = TColor(0xFF00FF);
    dc->FillRect(TRect(40, 2, 50, 9));
    ReleaseDC(ref.sample.Handle(), dc);
    frame = GetWindowDC(ref.sample.Handle());
    frame->Brush->Color = clBlack;
    frame->FillRect(TRect(30, 1, 36, 8));
    ReleaseDC(ref.sample.Handle(), frame);
    EXPECT_EQ(shown, ref.grab());
}

TEST(DirectPaint, TheScreensPixelsOfAWindowAreBroughtInOnceForEachStoreItPaintsStraightOnto)
{
    // The first paint straight into the backing store brings the window's part of it in at once;
    // later ones into the same store do not, a new store (the form grew) is brought in again.
    // What shows is what the back buffer would show.
    Scene s(true, false);
    settle();
    const WindowPaintState& state = s.sample.PaintState();
    struct Step {
        int formWidth;   // the form's width before the paint
        unsigned populations;
    };
    const Step steps[] = {{90, 1}, {90, 1}, {90, 1}, {160, 2}, {160, 2}};
    unsigned direct = s.direct();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.formWidth);
        if (s.form.Width() != step.formWidth) {
            s.form.SetBounds(0, 0, step.formWidth, 70);
            settle();
        }
        s.sample.Invalidate();
        s.sample.Widget()->repaint();
        ASSERT_EQ(s.direct(), ++direct) << "painted straight onto the store";
        EXPECT_EQ(state.populations, step.populations);
    }
    Scene ref(true, false);
    settle();
    s.sample.Invalidate();
    UpdateWindow(s.sample.Handle());
    UpdateWindow(ref.sample.Handle());
    EXPECT_EQ(s.grab(), ref.grab());
}

// Pages this thread brought in so far, by touching them or by advice; not those another
// thread brought in.
long faultsOfThisThread()
{
    rusage use{};
    getrusage(RUSAGE_THREAD, &use);
    return use.ru_minflt;
}

TEST(DirectPaint, AFormsScreenMemoryBroughtInAheadIsNotBroughtInByItsFirstPaintWhichShowsTheSame)
{
    // A form of 1024 x 768 pixels: its store's first paint fills 768 fresh pages. Brought in ahead
    // at the size it shows with, the paint on the main thread brings none of them in; made for
    // another size (the form changed before it showed) the paint brings in its new store itself.
    // The store holds the same pixels either way.
    struct Row {
        const char* name;
        bool ahead;
        int widthAtShow;
        bool fewFaults;
        unsigned populations;   // times the store's pages were brought in, ahead or by the paint
    };
    const Row rows[] = {
        {"not brought in ahead", false, 1024, false, 1},
        {"brought in ahead", true, 1024, true, 1},
        {"brought in ahead, then made wider", true, 1100, false, 2},
    };
    {
        Scene warm(true, true);   // what a first show costs once, fonts and all
        settle();
    }
    QImage reference;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TForm form;
        form.SetColor(TColor(0x30A060));
        form.SetBounds(0, 0, 1024, 768);
        Sample sample;
        sample.SetColor(TColor(0xF0CAA6));
        sample.SetBounds(40, 30, 61, 43);
        sample.SetParent(&form);
        if (row.ahead) {
            ASSERT_TRUE(pmvcl::bringInScreenMemoryAhead(&form));
        }
        if (row.widthAtShow != form.Width())
            form.SetBounds(0, 0, row.widthAtShow, 768);
        const long before = faultsOfThisThread();
        form.Show();
        settle();
        const long faults = faultsOfThisThread() - before;
        ASSERT_EQ(form.PaintState().directPaints, 1u);
        EXPECT_EQ(form.PaintState().populations, row.populations);
        if (row.fewFaults) {
            EXPECT_LT(faults, 768 / 4);
        } else {
            EXPECT_GT(faults, 768 * 9 / 10);
        }
        QBackingStore* store = form.Widget()->backingStore();
        ASSERT_TRUE(store && store->paintDevice() && store->paintDevice()->devType() == QInternal::Image);
        const QImage shown = static_cast<QImage*>(store->paintDevice())->copy(0, 0, 1024, 768);
        if (reference.isNull())
            reference = shown;
        EXPECT_EQ(shown, reference);
        // Once shown, and for a window that is no form, there is nothing to bring in ahead.
        EXPECT_FALSE(pmvcl::bringInScreenMemoryAhead(&form));
        EXPECT_FALSE(pmvcl::bringInScreenMemoryAhead(&sample));
    }
}

TEST(DirectPaint, ExposesAfterAPaintOnTheScreenPaintOnceMoreThenCopy)
{
    // A window painted straight into the backing store, then exposed again and again with
    // nothing pending: the first expose brings its back buffer up to date, the others copy.
    Scene s(true, true);
    settle();
    s.sample.shift = 2;
    s.sample.UseFrame(TRect(3, 11, 2, 4));
    const unsigned before = s.direct();
    s.sample.Widget()->repaint();
    ASSERT_EQ(s.direct() - before, 1u);
    const int paints = s.sample.paints, frames = s.sample.frames;
    for (int i = 0; i < 3; ++i)
        s.sample.Widget()->repaint();
    EXPECT_EQ(s.sample.paints - paints, 1);
    EXPECT_EQ(s.sample.frames - frames, 1);
    EXPECT_EQ(s.direct() - before, 1u);

    Scene ref(true, true);
    settle();
    ref.sample.shift = 2;
    ref.sample.UseFrame(TRect(3, 11, 2, 4));
    UpdateWindow(ref.sample.Handle());
    EXPECT_EQ(s.grab(), ref.grab());
}

TEST(DirectPaint, AWindowShownBeforeItIsOnTheScreenIsPaintedOnItsFirstExposeAsTheBackBufferWouldShowIt)
{
    // The paints pending for a window with child windows when its form shows wait for Qt's first
    // paint of it, which draws straight into the backing store; the window then looks and goes on
    // as one painted through its back buffer at once (UpdateWindow before the window system put
    // the form on the screen).
    struct Row {
        const char* name;
        std::function<void(Scene&)> then;
    };
    const std::vector<Row> rows = {
        {"only shown", nullptr},
        {"repainted after a change",
         [](Scene& s) {
             s.sample.shift = 3;
             s.child->shift = 2;
             s.sample.UseFrame(TRect(3, 11, 2, 4));   // the frame and the client area anew
             InvalidateRect(s.child->Handle(), nullptr, true);
         }},
        {"a part repainted again",
         [](Scene& s) {
             const TRect part(2, 2, 30, 20);
             InvalidateRect(s.sample.Handle(), &part, true);
         }},
        {"a part repainted without erasing, over what it finds",
         [](Scene& s) {
             const TRect part(5, 3, 26, 13);
             InvalidateRect(s.sample.Handle(), &part, false);
         }},
        {"drawing through GetDC outside a paint",
         [](Scene& s) {
             HDC dc = GetDC(s.sample.Handle());
             dc->Brush->Color = TColor(0xFF00FF);
             dc->FillRect(TRect(20, 2, 50, 25));
             ReleaseDC(s.sample.Handle(), dc);
         }},
        {"the frame drawn on outside a paint",
         [](Scene& s) {
             TCanvas* dc = GetWindowDC(s.sample.Handle());
             dc->Brush->Color = clBlack;
             dc->FillRect(TRect(30, 1, 36, 8));
             ReleaseDC(s.sample.Handle(), dc);
         }},
        {"scrolled",
         [](Scene& s) {
             ScrollWindowEx(s.sample.Handle(), 5, -3, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
             UpdateWindow(s.sample.Handle());
         }},
    };
    auto formPixels = [](Scene& s) {
        return s.form.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Scene shown(true, true);
        ASSERT_FALSE(shown.form.Widget()->windowHandle()->isExposed()) << "the form is not on the screen yet";
        settle();
        ASSERT_TRUE(shown.form.Widget()->windowHandle()->isExposed());
        EXPECT_EQ(shown.direct(), 1u) << "the window's first paint went onto Qt's device";
        EXPECT_EQ(shown.child->PaintState().directPaints, 0u) << "its child, with none of its own, paints as before";
        EXPECT_EQ(shown.child->paints, 1);
        EXPECT_EQ(shown.sample.paints, 1);
        EXPECT_EQ(shown.sample.frames, 1);

        Scene buffered(true, true);
        UpdateWindow(buffered.sample.Handle());
        UpdateWindow(buffered.child->Handle());
        settle();
        EXPECT_EQ(buffered.direct(), 0u);

        for (Scene* s : {&shown, &buffered}) {
            if (row.then) {
                row.then(*s);
                settle();
            }
            // Painted by the event loop, not left for a grab to paint.
            EXPECT_FALSE(GetUpdateRect(s->sample.Handle(), nullptr, false)) << "nothing waits to be painted";
            EXPECT_FALSE(GetUpdateRect(s->child->Handle(), nullptr, false));
        }
        // Where the program needs the retained pixels (a paint over what it finds, drawing outside
        // a paint, a scroll), what was painted straight onto the screen is painted once more into
        // the back buffer then made; never more often.
        for (int more : {shown.sample.paints - buffered.sample.paints, shown.sample.frames - buffered.sample.frames}) {
            EXPECT_GE(more, 0);
            EXPECT_LE(more, 1);
        }
        EXPECT_EQ(shown.child->paints, buffered.child->paints);
        const QImage a = formPixels(shown), b = formPixels(buffered);
        ASSERT_EQ(a.size(), QSize(90, 70));
        EXPECT_EQ(a, b);
        EXPECT_EQ(shown.grab(), buffered.grab());
    }
}

TEST(DirectPaint, WindowsWithoutChildrenOfAFormWhoseStoreIsBroughtInAheadPaintStraightOntoItAtItsFirstExpose)
{
    // A form's store brought in ahead is where its first paints go: a window without child windows
    // (which otherwise paints into a back buffer as soon as it shows) waits for the first expose
    // too, makes no back buffer for it and shows what the back buffer would have shown; where the
    // program needs its retained pixels afterwards it is painted once more into one.
    struct Row {
        const char* name;
        std::function<void(Sample&)> then;
    };
    const std::vector<Row> rows = {
        {"only shown", nullptr},
        {"drawing through GetDC outside a paint",
         [](Sample& w) {
             HDC dc = GetDC(w.Handle());
             dc->Brush->Color = TColor(0xFF00FF);
             dc->FillRect(TRect(2, 2, 12, 9));
             ReleaseDC(w.Handle(), dc);
         }},
        {"scrolled",
         [](Sample& w) {
             ScrollWindowEx(w.Handle(), 3, -2, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
             UpdateWindow(w.Handle());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Scene ahead(true, true, [](Scene& s) { ASSERT_TRUE(pmvcl::bringInScreenMemoryAhead(&s.form)); });
        settle();
        ASSERT_TRUE(ahead.form.Widget()->windowHandle()->isExposed());
        EXPECT_EQ(ahead.child->PaintState().directPaints, 1u) << "the leaf window's first paint went onto the store";
        EXPECT_EQ(ahead.child->PaintState().buffersMade, 0u);
        EXPECT_EQ(ahead.child->paints, 1);

        Scene plain(true, true);
        settle();
        EXPECT_EQ(plain.child->PaintState().directPaints, 0u) << "without the store brought in, as before";
        EXPECT_EQ(plain.child->PaintState().buffersMade, 1u);

        for (Scene* s : {&ahead, &plain}) {
            if (row.then) {
                row.then(*s->child);
                settle();
            }
            EXPECT_FALSE(GetUpdateRect(s->child->Handle(), nullptr, false)) << "nothing waits to be painted";
        }
        EXPECT_GE(ahead.child->paints - plain.child->paints, 0);
        EXPECT_LE(ahead.child->paints - plain.child->paints, 1);
        QBackingStore* store = ahead.form.Widget()->backingStore();
        ASSERT_TRUE(store && store->paintDevice() && store->paintDevice()->devType() == QInternal::Image);
        QBackingStore* plainStore = plain.form.Widget()->backingStore();
        ASSERT_TRUE(plainStore && plainStore->paintDevice());
        EXPECT_EQ(static_cast<QImage*>(store->paintDevice())->copy(0, 0, 90, 70),
                  static_cast<QImage*>(plainStore->paintDevice())->copy(0, 0, 90, 70))
            << "the same pixels on the screen";
        EXPECT_EQ(ahead.child->Widget()->grab().toImage(), plain.child->Widget()->grab().toImage());
    }
}

TEST(DirectPaint, AFrameDrawnOnBeforeTheWindowIsFirstOnTheScreenIsLeftToItsFirstExpose)
{
    // Drawing on the frame of a window that was never painted and is not on the screen (its form
    // hidden, or shown but not yet exposed) lands nowhere: the window's frame paint is pending and
    // draws the whole frame when the form is first exposed, so no back buffer is made for it
    // beforehand. What the screen shows is the same as when the frame was drawn into a back
    // buffer at once.
    auto drawOnFrame = [](Scene& s) {
        TCanvas* dc = GetWindowDC(s.sample.Handle());
        dc->Brush->Color = clBlack;
        dc->FillRect(TRect(30, 1, 36, 8));
        dc->Brush->Style = bsClear;
        dc->TextOut(2, 0, "x");
        dc->Brush->Style = bsSolid;
        TBitmap strip;
        strip.SetSize(20, 3);
        strip.Canvas()->Brush->Color = clRed;
        strip.Canvas()->FillRect(TRect(0, 0, 20, 3));
        dc->Draw(3, 8, &strip);
        ReleaseDC(s.sample.Handle(), dc);
    };
    auto readFrame = [](Scene& s) {
        TCanvas* dc = GetWindowDC(s.sample.Handle());
        for (bool deviceUnits : {false, true}) {
            dc->deviceUnits = deviceUnits;
            EXPECT_TRUE(dc->ClipRect().IsEmpty()) << "nothing to draw on yet";
            EXPECT_EQ(dc->Pixel(31, 2), TColor(-1));
        }
        dc->deviceUnits = false;
        ReleaseDC(s.sample.Handle(), dc);
    };
    struct Row {
        const char* name;
        std::function<void(Scene&)> beforeShow, afterShow;
    };
    const std::vector<Row> rows = {
        {"drawn on while the form is hidden", drawOnFrame, nullptr},
        {"drawn on once the form is shown, before it is on the screen", nullptr, drawOnFrame},
        {"read back while hidden", readFrame, nullptr},
        {"drawn on and read back before and after the show",
         [&](Scene& s) {
             drawOnFrame(s);
             readFrame(s);
         },
         [&](Scene& s) {
             drawOnFrame(s);
             readFrame(s);
         }},
    };
    Scene buffered(true, true);
    UpdateWindow(buffered.sample.Handle());
    UpdateWindow(buffered.child->Handle());
    settle();
    const QImage reference = buffered.form.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(reference.size(), QSize(90, 70));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Scene s(true, true, row.beforeShow);
        if (row.afterShow)
            row.afterShow(s);
        ASSERT_FALSE(s.form.Widget()->windowHandle()->isExposed());
        EXPECT_EQ(s.sample.PaintState().buffersMade, 0u) << "no back buffer before the first expose";
        EXPECT_EQ(s.sample.frames, 0);
        settle();
        ASSERT_TRUE(s.form.Widget()->windowHandle()->isExposed());
        EXPECT_EQ(s.direct(), 1u);
        EXPECT_EQ(s.sample.frames, 1) << "the frame is painted once, onto the screen";
        EXPECT_EQ(s.sample.PaintState().buffersMade, 0u);
        EXPECT_EQ(s.form.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32), reference);
        // Drawn on afterwards, the frame's retained pixels are made then and show the drawing.
        Scene again(true, true);
        UpdateWindow(again.sample.Handle());
        UpdateWindow(again.child->Handle());
        settle();
        drawOnFrame(s);
        drawOnFrame(again);
        EXPECT_EQ(s.grab(), again.grab());
        TCanvas* frame = GetWindowDC(s.sample.Handle());
        EXPECT_EQ(frame->Pixel(31, 2), clBlack);
        ReleaseDC(s.sample.Handle(), frame);
    }
}

TEST(DirectPaint, AFrameDrawnAnewGoesWhereTheFrameIsShownFrom)
{
    // RedrawFrame: a frame whose pixels the back buffer holds is drawn into them at once; one
    // painted only onto the screen, or never painted, is drawn with the next paint from Qt,
    // straight onto the screen, and no back buffer is made for it. Either way the screen then
    // shows the same, and the client area is not painted again.
    auto screenOf = [](Scene& s) {
        QWindow* window = s.form.Widget()->windowHandle();
        return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    auto redraw = [](Scene& s) {
        s.sample.frameShift = 3;   // the frame's yellow mark moves
        ASSERT_TRUE(RedrawFrame(s.sample.Handle()));
    };
    // The frame drawn anew the plain way, into a back buffer, as the reference.
    Scene reference(true, true);
    UpdateWindow(reference.sample.Handle());
    UpdateWindow(reference.child->Handle());
    settle();
    reference.sample.frameShift = 3;
    reference.sample.Perform(WM_NCPAINT, 1, 0);
    settle();
    const QImage expected = screenOf(reference);

    struct Row {
        const char* name;
        bool buffered;        // painted through its back buffer before it went on the screen
        bool beforeShow;      // RedrawFrame while the form is still hidden
        bool updateAtOnce;    // UpdateWindow right after RedrawFrame
        int framesAtOnce;     // WM_NCPAINTs before the event loop runs
        int paints;           // WM_PAINTs of the window after RedrawFrame
        unsigned buffers;     // back buffers made in all
        unsigned direct;      // paints straight onto the screen in all
    };
    const std::vector<Row> rows = {
        {"painted onto the screen", false, false, false, 0, 0, 0, 2},
        {"with a back buffer", true, false, false, 1, 0, 1, 0},
        // Its first paint, frame and client, is the one that follows.
        {"never painted, the form hidden", false, true, false, 0, 1, 0, 1},
        // The back buffer then made gets the client's pixels, painted onto the screen only, too.
        {"painted onto the screen, then asked for at once", false, false, true, 1, 1, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Scene s(true, true, row.beforeShow ? std::function<void(Scene&)>(redraw) : nullptr);
        if (row.buffered) {
            UpdateWindow(s.sample.Handle());
            UpdateWindow(s.child->Handle());
        }
        if (!row.beforeShow)
            settle();
        const int frames = s.sample.frames, paints = s.sample.paints, childPaints = s.child->paints;
        if (!row.beforeShow)
            redraw(s);
        if (row.updateAtOnce)
            UpdateWindow(s.sample.Handle());
        EXPECT_EQ(s.sample.frames - frames, row.framesAtOnce);
        settle();
        EXPECT_EQ(s.sample.frames - frames, 1) << "the frame is drawn once";
        EXPECT_EQ(s.sample.paints - paints, row.paints) << "the client is not painted for the frame";
        EXPECT_EQ(s.child->paints - childPaints, row.beforeShow ? 1 : 0);
        EXPECT_EQ(s.sample.PaintState().buffersMade, row.buffers);
        EXPECT_EQ(s.direct(), row.direct);
        EXPECT_EQ(screenOf(s), expected);
    }
}
