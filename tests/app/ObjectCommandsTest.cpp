// The picture, object and selection commands of the main window: the pastes and where they put
// the object, drops on picture windows, the one-operation commands with their usage events and
// undo steps, and the pop-up menu's commands.
#include "app/mainform/PictureDialogs.h"
#include "canvas/clipboard/Clipboard.h"
#include "canvas/frame/PicFrame.h"
#include "canvas/tools/DeformationToolMode.h"
#include "libs/GCL/GDragDrop.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/Selection.h"
#include "model/undo/ModalSession.h"
#include "platform/vcl/Menus.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/RealMenus.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace mainwintest;

namespace {

// Each test gets its own started main window and an empty desktop clipboard, on top of the scratch
// files and services of the main-window fixture.
class ObjectCommands : public MainWindowTest {
protected:
    // The base set-up runs first because it points the user settings path at the scratch folder,
    // and the window made next reads its settings from there. The clipboard is cleared so that
    // nothing left by an earlier test or another program reaches the paste commands.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        w = makeWindow();
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        // The window goes before the base tear-down clears the settings path, so anything the
        // window writes as it closes still lands in the scratch file.
        w.reset();
        QGuiApplication::clipboard()->clear();
        MainWindowTest::TearDown();
    }
    // An opaque bitmap of the size on the desktop clipboard, as another program puts it there.
    static void putBitmap(int width, int height)
    {
        // Each pixel is opaque, with red x % 256, green y % 256 and blue 77. For example, (299,
        // 199) gives red 0x2B, green 0xC7 and blue 0x4D, so it reads 0xFF2BC74D.
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, qRgb(x % 256, y % 256, 77));
        QGuiApplication::clipboard()->setImage(image);
    }
    // Builds a packed device-independent bitmap: a 40-byte info header followed by width × height
    // 32-bit pixels. Every pixel byte is left at 0x80, alpha included.
    static std::vector<unsigned char> packedBitmap(int width, int height)
    {
        std::vector<unsigned char> dib(40 + 4 * std::size_t(width) * height, 0x80);
        // The header opens with its size, the width and the negated height, which marks the rows
        // as stored top-down.
        const int32_t header[3] = {40, width, -height};
        std::memcpy(dib.data(), header, sizeof header);
        // Bytes 12–13 hold the plane count of 1, and byte 14 the low byte of 32 bits per pixel.
        // The memset then zeroes byte 15 through the end of the 40-byte header.
        dib[12] = 1;
        dib[13] = 0;
        dib[14] = 32;
        std::memset(dib.data() + 15, 0, 25);
        return dib;
    }
    // Hands a new picture, filled opaque, to the window as a new picture window. The tests below
    // rely on that window becoming the active one.
    TPicFrame* openPicture(int width, int height)
    {
        auto* p = new PM::Picture(GSize(width, height));
        p->background()->pixMap()->fill(0xFF102030u);
        TPicFrame* f = w->AddPictureWindow(p);
        EXPECT_NE(f, nullptr);
        return f;
    }
    // The number of undo entries in the picture's current modal session. Tests compare it before
    // and after a command to see whether exactly one undo step was recorded.
    size_t steps(PM::Picture* p) { return p->currentModalSession()->undoList().size(); }
    ToolModeID tool() { return toolModes.current(false)->id(); }

    // The window made in SetUp; tests that need their own window reset it.
    std::unique_ptr<TMainForm> w;
};

} // namespace

// With no picture open, a paste as object makes a new white picture of the clipboard's size and
// puts the pasted pixels in a layer above its background.
TEST_F(ObjectCommands, PasteAsObjectWithoutPictureOpensAWhiteUnnamedOne)
{
    putBitmap(300, 200);
    w->EditPaste1Execute();
    TPicFrame* f = w->ActivePictureFrame();
    ASSERT_NE(f, nullptr);
    PM::Picture* p = f->GetPicture();
    EXPECT_EQ(std::string(p->fileName().c_str()), "Unnamed1");
    EXPECT_EQ(p->size(), GSize(300, 200));
    EXPECT_EQ(p->background()->pixMap()->row(0)[0], 0xFFFFFFFFu);
    ASSERT_EQ(p->layerCount(), 2);
    EXPECT_EQ(p->layer(1)->position(), GPoint(0, 0));
    EXPECT_EQ(p->layer(1)->pixMap()->row(199)[299], 0xFF2BC74Du);
    EXPECT_EQ(tool(), tmMover);
    EXPECT_EQ(usage.counts["EditPasteAsObject"], 1);

    // With a selection from (40, 25) the next paste lands there.
    ASSERT_TRUE(p->selectRectangle(0, ClipRect(40, 25, 90, 60), 0));
    // The clipboard still holds the 300×200 bitmap, as wide as the picture, so it cannot start at
    // the selection's x of 40. It is kept at (0, 0) instead.
    w->EditPaste1Execute();
    ASSERT_EQ(p->layerCount(), 3);
    EXPECT_EQ(p->layer(2)->position(), GPoint(0, 0)) << "kept inside: as wide as the picture";
    // A 30×20 bitmap fits, so the next paste lands at the selection's corner.
    putBitmap(30, 20);
    w->EditPaste1Execute();
    ASSERT_EQ(p->layerCount(), 4);
    EXPECT_EQ(p->layer(3)->position(), GPoint(40, 25));
}

TEST_F(ObjectCommands, PasteLearnsTheClipboardWhenTheEditMenuOpensAndNotBeforeTheWindowShows)
{
    // This test makes unstarted windows of its own.
    w.reset();
    for (const bool picture : {true, false}) {
        SCOPED_TRACE(picture ? "a picture on the clipboard" : "nothing on the clipboard");
        if (picture)
            putBitmap(20, 10);
        else
            QGuiApplication::clipboard()->clear();
        int asked = 0;
        auto window = makeWindow(false);
        // The hook is read after the window is made, since the test requires it to be set by then.
        // It is then wrapped so every call is counted and still answered by the original.
        const std::function<bool()> ask = shellHooks().layerClipboardEmpty;
        ASSERT_TRUE(ask);
        shellHooks().layerClipboardEmpty = [&asked, ask] {
            ++asked;
            return ask();
        };
        // The session starts after the wrap is in place, so any clipboard query during start-up
        // would be counted.
        ASSERT_TRUE(window->StartDefaultSession());
        EXPECT_EQ(asked, 0) << "the start asks the display nothing about the clipboard";
        ASSERT_TRUE(pmtest::showActive(*window));
        // What the menu bar runs as the Edit menu opens.
        window->menuItem(Mi::EditMI)->Click();
        EXPECT_GT(asked, 0);
        EXPECT_EQ(window->menuItem(Mi::PasteMenu)->Enabled, picture);
        // While the window shows, the menus' update follows the clipboard as well.
        if (picture)
            QGuiApplication::clipboard()->clear();
        else
            putBitmap(20, 10);
        // The clipboard state is flipped before this call, so the expectation shows that the
        // update reads the clipboard afresh rather than reusing the answer from the Edit menu.
        window->UpdateAllMenus();
        EXPECT_EQ(window->menuItem(Mi::PasteMenu)->Enabled, !picture);
    }
}

// Two windows are already open, so the pasted picture is named "Unnamed3" and the one after it
// "Unnamed4".
TEST_F(ObjectCommands, PasteInNewPictureIsNamedByTheWindowsOpen)
{
    openPicture(40, 30);
    openPicture(40, 30);
    putBitmap(12, 8);
    w->PastePicItemClick();
    PM::Picture* p = w->ActivePicture();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(p->fileName().c_str()), "Unnamed3");
    EXPECT_EQ(p->layerCount(), 1) << "the pixels went into the background";
    // Pixel (11, 7) of the 12×8 bitmap is red 0x0B, green 0x07 and blue 77.
    EXPECT_EQ(p->background()->pixMap()->row(7)[11], 0xFF0B074Du);
    EXPECT_EQ(usage.counts["EditPasteAsPic"], 1);

    // As object in a new picture: the object sits at the window's visible origin, (0, 0).
    w->PastePicObjItemClick();
    p = w->ActivePicture();
    EXPECT_EQ(std::string(p->fileName().c_str()), "Unnamed4");
    ASSERT_EQ(p->layerCount(), 2);
    EXPECT_EQ(p->layer(1)->position(), GPoint(0, 0));
    EXPECT_EQ(usage.counts["EditPasteAsObjectInNewPicture"], 1);

    // Nothing on the clipboard: nothing happens.
    QGuiApplication::clipboard()->clear();
    // With an empty clipboard neither paste may open a window, so the count must stay as it is.
    const int windows = w->PictureWindowCount();
    w->PastePicItemClick();
    w->EditPaste1Execute();
    EXPECT_EQ(w->PictureWindowCount(), windows);
    EXPECT_TRUE(shellHooks().layerClipboardEmpty());
}

TEST_F(ObjectCommands, DropsLandCentredAndALayerDraggedBackOntoItsOwnWindowAddsNothing)
{
    TPicFrame* f = openPicture(400, 300);
    PM::Picture* p = f->GetPicture();
    const std::vector<unsigned char> dib = packedBitmap(101, 51);
    // The 101×51 bitmap is dropped at (200, 100) and centred on that point using integer halves:
    // (200 − 50, 100 − 25) = (150, 75).
    shellHooks().dropOnPictureFrame(f, 253, dib.data(), dib.size(), GPoint(200, 100));
    ASSERT_EQ(p->layerCount(), 2);
    EXPECT_EQ(p->layer(1)->position(), GPoint(150, 75));
    // The pixel bytes were all 0x80, but the dropped layer is expected to come out with full
    // alpha.
    EXPECT_EQ(p->layer(1)->pixMap()->row(0)[0], 0xFF808080u) << "opaque";

    // A bitmap that claims more rows than it brings adds nothing.
    shellHooks().dropOnPictureFrame(f, 253, dib.data(), dib.size() - 4, GPoint(200, 100));
    // Four bytes short is one pixel fewer than the header claims, so the drop must be refused.
    EXPECT_EQ(p->layerCount(), 2);

    // The layer just dropped, dragged out of its own active window and back onto it (or onto its
    // thumbnail) while this program's drag runs, adds nothing.
    HGLOBAL block = Clipboard::makeLayerBlock(p);
    ASSERT_NE(block, nullptr);
    // The layer block's bytes are copied into a vector and the block is freed, so the drops below
    // only see the copy.
    const auto* bytes = static_cast<const unsigned char*>(GlobalLock(block));
    const std::vector<unsigned char> layer(bytes, bytes + GlobalSize(block));
    GlobalUnlock(block);
    GlobalFree(block);
    {
        // While this object lives, the drag counts as the program's own. Both the frame's drop
        // hook and DropOnPicture must then ignore the layer on its own active window.
        const GDragRunning ownDrag;
        shellHooks().dropOnPictureFrame(f, 1, layer.data(), layer.size(), GPoint(10, 10));
        w->DropOnPicture(p, 1, layer.data(), layer.size());
        EXPECT_EQ(p->layerCount(), 2);
    }
    // Another program's drag lands on the active window too.
    shellHooks().dropOnPictureFrame(f, 1, layer.data(), layer.size(), GPoint(60, 30));
    // Outside the guard the drop is accepted and centred: the 101×51 layer at (60, 30) starts at
    // (10, 5).
    ASSERT_EQ(p->layerCount(), 3);
    EXPECT_EQ(p->layer(2)->position(), GPoint(60 - 50, 30 - 25));
    // Undo removes that layer, so the next drop again makes layer 2.
    ASSERT_TRUE(p->undo());

    // On another window it arrives, and that window becomes active.
    TPicFrame* g = openPicture(200, 100);
    // The newly opened window takes the focus, so the picture p is no longer in the active window.
    ASSERT_EQ(w->ActivePictureFrame(), g);
    // DropOnPicture has no point to centre on, so the layer is centred in the whole 400×300
    // picture, at (149, 124), and its window is made active.
    w->DropOnPicture(p, 1, layer.data(), layer.size());
    EXPECT_EQ(w->ActivePictureFrame(), f);
    ASSERT_EQ(p->layerCount(), 3);
    EXPECT_EQ(p->layer(2)->position(), GPoint((400 - 101) / 2, (300 - 51) / 2));
    // A drop on the other window lands in that window's picture and makes it active.
    shellHooks().dropOnPictureFrame(g, 1, layer.data(), layer.size(), GPoint(100, 50));
    ASSERT_EQ(g->GetPicture()->layerCount(), 2);
    EXPECT_EQ(w->ActivePictureFrame(), g);
}

TEST_F(ObjectCommands, CommandsFileOneStepAndCountTheirEvent)
{
    struct Case {
        const char* what;
        std::function<void(TMainForm&)> run;
        // With no event, the case expects the usage counts to stay empty.
        const char* event;   // null: counts nothing
        bool object;         // needs a current object
        bool changes;
        ToolModeID after;
    };
    // Each case gives the command, the event it must count, whether it needs an object selected,
    // whether it adds one undo step, and the tool mode it leaves.
    const Case cases[] = {
        {"90 left", [](TMainForm& m) { m.Pic90LeftItemClick(); }, "PicRotateFix", false, true, tmZoom},
        {"90 right", [](TMainForm& m) { m.Pic90RightItemClick(); }, "PicRotateFix", false, true, tmZoom},
        {"180", [](TMainForm& m) { m.Pic180ItemClick(); }, "PicRotateFix", false, true, tmZoom},
        {"flip h", [](TMainForm& m) { m.PicFlipHorzItemClick(); }, "PicMirror", false, true, tmZoom},
        {"flip v", [](TMainForm& m) { m.PicFlipVertItemClick(); }, "PicMirror", false, true, tmZoom},
        {"auto contrast", [](TMainForm& m) { m.ApplyAutoContrast(); }, "AutoContrast", false, true, tmZoom},
        {"auto colour", [](TMainForm& m) { m.ApplyAutoColor(); }, "AutoColor", false, true, tmZoom},
        {"object from picture", [](TMainForm& m) { m.PicToObjItemClick(); }, "ObjCreateFromPic", false, true,
         tmMover},
        {"duplicate", [](TMainForm& m) { m.DuplObjItemClick(); }, "ObjClone", true, true, tmMover},
        {"delete", [](TMainForm& m) { m.DelObjItemClick(); }, "ObjDelete", true, true, tmZoom},
        {"to back", [](TMainForm& m) { m.ObjDownItemClick(); }, nullptr, true, true, tmZoom},
        {"merge", [](TMainForm& m) { m.MergeObjItemClick(); }, "ObjMerge", true, true, tmZoom},
        {"merge all", [](TMainForm& m) { m.MergeAllObjItemClick(); }, "ObjMergeAll", false, true, tmZoom},
        {"object 90 left", [](TMainForm& m) { m.Obj90LeftItemClick(); }, "ObjRotateFix", true, true, tmMover},
        {"object flip", [](TMainForm& m) { m.ObjFlipVertItemClick(); }, "ObjMirror", true, true, tmMover},
        {"select all", [](TMainForm& m) { m.SelectAllMIClick(); }, "SelAll", false, true, tmZoom},
        {"invert selection", [](TMainForm& m) { m.InvertMaskMIClick(); }, "SelInvert", false, true, tmZoom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The tool is reset to zoom first, so the expected mode afterwards shows what the command
        // itself selected.
        w->SetToolMode(tmZoom, false);
        TPicFrame* f = openPicture(60, 40);
        PM::Picture* p = f->GetPicture();
        // The background varies in both directions, with red 4·x and blue 6·y, so no rotation or
        // flip leaves it unchanged.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                p->background()->pixMap()->row(y)[x] = 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 6);
        // Layer 1 is a green 10×8 object and layer 2 a 4×4 one. Object cases make layer 2 current;
        // the others keep the background, layer 0.
        auto* o = new PM::Object(GPoint(0, 0), GSize(10, 8), p);
        o->pixMap()->fill(0xFF00FF00u);
        ASSERT_TRUE(p->addLayer(o, false, 5, 6, -1));
        ASSERT_TRUE(p->addLayer(new PM::Object(GPoint(0, 0), GSize(4, 4), p), false, 30, 20, -1));
        ASSERT_TRUE(p->setCurrentLayer(c.object ? 2 : 0));
        const size_t before = steps(p);
        // Counts are cleared so that only this command's events are seen.
        usage.counts.clear();
        c.run(*w);
        EXPECT_EQ(steps(p), before + (c.changes ? 1 : 0));
        if (c.event)
            EXPECT_EQ(usage.counts[c.event], 1);
        else
            EXPECT_TRUE(usage.counts.empty());
        EXPECT_EQ(tool(), c.after);
        // Without a current object the object commands do nothing.
        if (c.object) {
            ASSERT_TRUE(p->setCurrentLayer(0));
            const size_t now = steps(p);
            c.run(*w);
            EXPECT_EQ(steps(p), now);
        }
    }
}

TEST_F(ObjectCommands, CropToSelectionAndTheMoverModes)
{
    TPicFrame* f = openPicture(80, 60);
    PM::Picture* p = f->GetPicture();
    const size_t before = steps(p);
    // Without a selection the picture and its undo list stay as they were, yet the command is
    // still counted.
    w->CropToMaskItemClick();
    EXPECT_EQ(p->size(), GSize(80, 60));
    EXPECT_EQ(steps(p), before);
    EXPECT_EQ(usage.counts["PicCropToSelection"], 1) << "counted without a selection too";
    ASSERT_TRUE(p->selectRectangle(0, ClipRect(10, 5, 30, 25), 0));
    w->CropToMaskItemClick();
    // The selection from (10, 5) to (30, 25) crops the picture to 20×20.
    EXPECT_EQ(p->size(), GSize(20, 20));
    EXPECT_EQ(usage.counts["PicCropToSelection"], 2);

    // Rotate freely and Skew select the mover in its rotate and skew modes.
    ASSERT_TRUE(p->addLayer(new PM::Object(GPoint(0, 0), GSize(4, 4), p), false, 2, 2, -1));
    ASSERT_TRUE(p->setCurrentLayer(1));
    auto* mover = dynamic_cast<DeformationToolMode*>(toolModes.mode(tmMover));
    ASSERT_NE(mover, nullptr);
    w->ObjRotFreeItemClick();
    EXPECT_EQ(tool(), tmMover);
    // Rotate freely puts the mover in transform mode 1, and Skew below puts it in mode 2, each on
    // the current object.
    EXPECT_EQ(mover->transformMode(), 1);
    EXPECT_EQ(mover->object(), p->currentObject());
    w->ObjSkewItemClick();
    EXPECT_EQ(mover->transformMode(), 2);
    EXPECT_EQ(usage.counts["ObjSkew"], 1);

    // The pop-up menu's commands reach the same handlers.
    const int layers = p->layerCount();
    // These hook calls stand in for the picture window's pop-up menu. Copy must fill the layer
    // clipboard so that the paste after it adds a layer.
    shellHooks().frameCommand(FrameCommand::Copy);
    EXPECT_EQ(usage.counts["EditCopy"], 1);
    EXPECT_FALSE(shellHooks().layerClipboardEmpty());
    shellHooks().frameCommand(FrameCommand::PasteAsObject);
    EXPECT_EQ(p->layerCount(), layers + 1);
    shellHooks().frameCommand(FrameCommand::DeleteObject);
    EXPECT_EQ(p->layerCount(), layers);
}

namespace {

// The dialogs as the user leaves them; what the command handed over is kept.
struct RotateAnswers : RotateDialogPort {
    // The dialog is always accepted, with crop shown as checked but disabled, and the angle set by
    // the test.
    bool ShowModal() override { return true; }
    double GetAngle() override { return angle; }
    bool CropEnabled() override { return false; }
    bool CropChecked() override { return true; }
    double angle = 0;
};

// Puts the program's makers back after a test replaced them.
struct DialogMakersGuard {
    // Restores the makers that were saved when the guard was built, so the guard must be declared
    // before a test replaces any of them.
    ~DialogMakersGuard() { pictureDialogMakers() = saved; }
    PictureDialogMakers saved = pictureDialogMakers();
};

} // namespace

TEST_F(ObjectCommands, FreeRotationThroughItsDialog)
{
    DialogMakersGuard guard;
    TPicFrame* f = openPicture(60, 40);
    PM::Picture* p = f->GetPicture();
    usage.counts.clear();
    // Without the dialog nothing happens.
    pictureDialogMakers().rotate = nullptr;
    w->PicRotateItemClick();
    EXPECT_EQ(p->size(), GSize(60, 40));
    EXPECT_TRUE(usage.counts.empty());

    // The test changes the angle in this shared object, and the maker copies it into a fresh
    // dialog on each command, since each call hands out its own unique_ptr.
    auto rotate = std::make_shared<RotateAnswers>();
    pictureDialogMakers().rotate = [rotate](TMainForm*) {
        auto d = std::make_unique<RotateAnswers>();
        d->angle = rotate->angle;
        return d;
    };
    const size_t before = steps(p);
    w->PicRotateItemClick();
    // An angle of 0 must neither add an undo step nor count the event.
    EXPECT_EQ(steps(p), before) << "0 degrees changes nothing";
    EXPECT_EQ(usage.counts.count("PicRotateFree"), 0u);
    rotate->angle = 90;
    w->PicRotateItemClick();
    EXPECT_EQ(steps(p), before + 1);
    // A 90-degree rotation swaps the sides, so 60×40 becomes 40×60.
    EXPECT_EQ(p->size(), GSize(40, 60));
    EXPECT_EQ(usage.counts["PicRotateFree"], 1);
}

// "Rotate freely" by a multiple of 90 degrees is the quarter-turn command, byte for byte, on a
// picture of odd sides; undo gives the picture back.
TEST_F(ObjectCommands, FreeRotationByQuartersIsTheQuarterTurnCommand)
{
    DialogMakersGuard guard;
    auto rotate = std::make_shared<RotateAnswers>();
    pictureDialogMakers().rotate = [rotate](TMainForm*) {
        auto d = std::make_unique<RotateAnswers>();
        d->angle = rotate->angle;
        return d;
    };
    // Each angle goes with the picture method whose result the dialog path must reproduce. 90
    // degrees matches rotate270NoUndo, and both 270 and −90 match rotate90NoUndo.
    const struct {
        double degrees;
        bool (PM::Picture::*command)();
    } turns[] = {{90, &PM::Picture::rotate270NoUndo},
                 {180, &PM::Picture::rotate180NoUndo},
                 {270, &PM::Picture::rotate90NoUndo},
                 {-90, &PM::Picture::rotate90NoUndo}};
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.degrees);
        TPicFrame* f = openPicture(301, 207);
        PM::Picture* p = f->GetPicture();
        PixMapARGB32* map = p->background()->pixMap();
        // Every pixel is distinct, with y shifted past the 9 bits that x needs, so any pixel moved
        // to a wrong place shows in the comparison.
        for (int y = 0; y < 207; ++y)
            for (int x = 0; x < 301; ++x)
                map->row(y)[x] = 0xFF000000u | uint32_t(y) << 12 | uint32_t(x);
        const std::vector<uint32_t> original(map->data(), map->data() + 301 * 207);
        // The expected result comes from applying the quarter-turn method directly to a clone.
        std::unique_ptr<PM::Picture> expected(p->clone());
        ASSERT_TRUE(((*expected).*turn.command)());

        rotate->angle = turn.degrees;
        w->PicRotateItemClick();
        ASSERT_EQ(p->size(), expected->size());
        const PixMapARGB32* turned = p->background()->pixMap();
        const PixMapARGB32* want = expected->background()->pixMap();
        EXPECT_TRUE(std::equal(turned->data(), turned->data() + size_t(turned->width()) * size_t(turned->height()),
                               want->data()))
            << "not the quarter-turn command's pixels";
        // Undo must restore both the 301×207 size and every original pixel.
        ASSERT_TRUE(p->undo());
        ASSERT_EQ(p->size(), GSize(301, 207));
        EXPECT_TRUE(std::equal(original.begin(), original.end(), p->background()->pixMap()->data()));
    }
}

// The Image menu opened from the keyboard with a picture open: its first entry, Rotate/Flip, is
// highlighted with its sub-menu shut, so Down goes on to the second entry (Crop to selection)
// and only Right or Enter opens the sub-menu, whose first entry is "Rotate image".
TEST_F(ObjectCommands, TheImageMenuFromTheKeyboardOpensItsFirstEntrysSubMenuOnlyWhenAsked)
{
    DialogMakersGuard guard;
    int rotateAsked = 0;
    // Counts the requests for the rotate dialog and gives none back, so rotating does nothing.
    // Only the count shows whether the sub-menu's first entry was chosen.
    pictureDialogMakers().rotate = [&rotateAsked](TMainForm*) -> std::unique_ptr<RotateDialogPort> {
        ++rotateAsked;
        return nullptr;
    };
    ASSERT_TRUE(pmtest::showActive(*w));
    struct Case {
        const char* what;
        pmtest::RealMenus::ByKeys keys;
        bool cropped;
        int rotateAsked;
    };
    const Qt::Key Down = Qt::Key_Down, Enter = Qt::Key_Return, Right = Qt::Key_Right;
    // Each case has an access key and its modifiers, then one group of keys for each menu it
    // expects to open. The cases that end on Crop to selection crop the 80×60 picture to 20×20.
    const Case cases[] = {
        {"Alt+I, Down, Enter", {Qt::Key_I, Qt::AltModifier, {{Down, Enter}}}, true, 0},
        {"Alt+E, Right to Image, Down, Enter", {Qt::Key_E, Qt::AltModifier, {{Right}, {Down, Enter}}}, true, 0},
        {"Alt+I, Enter opens Rotate/Flip, Enter", {Qt::Key_I, Qt::AltModifier, {{Enter}, {Enter}}}, false, 1},
        {"Alt+I, Right opens Rotate/Flip, Enter", {Qt::Key_I, Qt::AltModifier, {{Right}, {Enter}}}, false, 1},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh picture with the same selection, so a crop is always possible.
        TPicFrame* f = openPicture(80, 60);
        PM::Picture* p = f->GetPicture();
        ASSERT_TRUE(p->selectRectangle(0, ClipRect(10, 5, 30, 25), 0));
        rotateAsked = 0;
        pmtest::RealMenus menus;
        menus.type(*w, c.keys);
        EXPECT_FALSE(menus.timedOut) << c.what;
        // One key group is typed into each menu that opens, so a menu that opened by itself would
        // make the count differ.
        EXPECT_EQ(menus.seen.size(), c.keys.inMenus.size()) << c.what << ": no menu opened by itself";
        EXPECT_EQ(p->size(), c.cropped ? GSize(20, 20) : GSize(80, 60)) << c.what;
        EXPECT_EQ(rotateAsked, c.rotateAsked) << c.what;
    }
}
