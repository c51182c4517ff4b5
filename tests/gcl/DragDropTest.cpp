// Clipboard formats, the drag data object and its enumerator, drop targets fed by Qt's drag
// events, and drag sources.
#include "libs/GCL/GClipboardFormat.h"
#include "libs/GCL/GDragDrop.h"

#include "platform/win32/QtApplication.h"
#include "platform/win32/WindowRegistry.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include "tests/support/GlobalBlocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using pmtest::blockOf;
using pmtest::bytesOf;

// Each test constructs one to register format 1 under the layer name; registering the same name
// again is accepted and keeps its id.
struct Registered {
    Registered() { EXPECT_TRUE(registerClipboardFormat(1, "PictoMender Layer 1.0")); }
};

// Records drops of one format.
class RecordingTarget : public GDropTargetTypeHandler {
public:
    explicit RecordingTarget(GClipboardFormat f) : f_(f) {}
    GClipboardFormat format() override { return f_; }
    void drop(const void* data, std::size_t size, const GPoint& p) override
    {
        // The bytes are copied with the size given, not up to a NUL, so data with embedded zero
        // bytes survives whole.
        drops.emplace_back(static_cast<const char*>(data), size);
        points.push_back(p);
    }
    std::vector<std::string> drops;
    std::vector<GPoint> points;

private:
    GClipboardFormat f_;
};

class OfferingSource : public GDropSourceTypeHandler {
public:
    // The source owns its block and frees it in the destructor, so it must outlive every drag that
    // asks for its data.
    OfferingSource(GClipboardFormat f, const std::string& bytes) : f_(f), block_(blockOf(bytes)) {}
    ~OfferingSource() override { GlobalFree(block_); }
    GClipboardFormat format() override { return f_; }
    HGLOBAL data() override { return block_; }

private:
    GClipboardFormat f_;
    HGLOBAL block_;
};

// A window with a handle that the drag-and-drop layer can reach.
struct DropWindow {
    // Declared before widget so that it is initialized first: the QApplication must exist before
    // any QWidget is built.
    bool app = ensureQtApplication();   // before the widget
    QWidget widget;
    // An id of the test's choosing, mapped to the widget in the constructor and unmapped in the
    // destructor.
    std::uint32_t handle = 0x7A00;
    DropWindow()
    {
        widget.resize(100, 100);
        registerWindowWidget(handle, &widget);
    }
    ~DropWindow() { unregisterWindowWidget(handle); }

    // Sends enter, then drop; answers the drop action of the drop (IgnoreAction when refused).
    Qt::DropAction drag(const QMimeData& mime, Qt::KeyboardModifiers mods, bool* enterAccepted = nullptr)
    {
        QDragEnterEvent enter(QPoint(10, 20), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, mods);
        QApplication::sendEvent(&widget, &enter);
        if (enterAccepted)
            *enterAccepted = enter.isAccepted();
        // The drop is only sent after an accepted enter; a refused enter answers IgnoreAction at
        // once.
        if (!enter.isAccepted())
            return Qt::IgnoreAction;
        QDropEvent drop(QPointF(10, 20), Qt::CopyAction | Qt::MoveAction, &mime, Qt::NoButton, mods);
        QApplication::sendEvent(&widget, &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }
};

} // namespace

TEST(GClipboardFormat, RegisteredFormatsAndSystemIds)
{
    Registered layer;
    // Registered formats get ids from 0xC000 up, the Windows range for registered clipboard
    // formats, while the standard ones keep their system ids below.
    const unsigned id = clipboardFormatId(1);
    EXPECT_GE(id, 0xC000u);
    EXPECT_TRUE(registerClipboardFormat(1, "PictoMender Layer 1.0"));
    EXPECT_EQ(clipboardFormatId(1), id) << "the same name keeps its id";
    EXPECT_EQ(clipboardFormatId(GCF_DIB), 8u);
    EXPECT_EQ(clipboardFormatId(GCF_BITMAP), 2u);
    EXPECT_EQ(clipboardFormatId(GCF_TEXT), 1u);
    // An id that was never registered answers 0, and asking for it does not register it.
    EXPECT_EQ(clipboardFormatId(77), 0u);
    EXPECT_EQ(clipboardFormatId(77), 0u) << "asking registers nothing";
    // An empty name is refused, leaving the id unregistered.
    EXPECT_FALSE(registerClipboardFormat(78, ""));
    EXPECT_EQ(clipboardFormatId(78), 0u);
    // The default describes content held in a global block: no target device, content aspect and
    // lindex -1.
    const FORMATETC f = makeFormatEtc(GCF_DIB);
    EXPECT_EQ(f.cfFormat, 8);
    EXPECT_EQ(f.ptd, nullptr);
    EXPECT_EQ(f.dwAspect, DVASPECT_CONTENT);
    EXPECT_EQ(f.lindex, -1);
    EXPECT_EQ(f.tymed, TYMED_HGLOBAL);
}

TEST(GDataObjectWrapper, GetDataHandsOutIndependentCopies)
{
    Registered layer;
    HGLOBAL layerBlock = blockOf("layer-bytes");
    HGLOBAL dibBlock = blockOf("dib");
    FORMATETC formats[2] = {makeFormatEtc(1), makeFormatEtc(GCF_DIB)};
    STGMEDIUM media[2];
    media[0].tymed = media[1].tymed = TYMED_HGLOBAL;
    media[0].hGlobal = layerBlock;
    media[1].hGlobal = dibBlock;
    // The wrapper is reference counted: created with new and ended with Release, never deleted
    // directly.
    auto* data = new GDataObjectWrapper(2, formats, media);

    STGMEDIUM a, b;
    ASSERT_EQ(data->GetData(&formats[0], &a), S_OK);
    ASSERT_EQ(data->GetData(&formats[0], &b), S_OK);
    // Each GetData hands out a fresh copy of the block, so every caller frees its own medium with
    // ReleaseStgMedium.
    EXPECT_NE(a.hGlobal, b.hGlobal);
    EXPECT_NE(a.hGlobal, layerBlock) << "never the original";
    EXPECT_EQ(bytesOf(a.hGlobal), "layer-bytes");
    EXPECT_EQ(bytesOf(b.hGlobal), "layer-bytes");
    ReleaseStgMedium(&a);
    ReleaseStgMedium(&b);

    // The same format asked for as a stream is refused: only global blocks are offered.
    FORMATETC stream = formats[0];
    stream.tymed = TYMED_ISTREAM;
    STGMEDIUM none;
    EXPECT_EQ(data->GetData(&stream, &none), DV_E_FORMATETC);
    EXPECT_EQ(data->QueryGetData(&stream), DV_E_FORMATETC);
    EXPECT_EQ(data->QueryGetData(&formats[1]), S_OK);
    FORMATETC text = makeFormatEtc(GCF_TEXT);
    EXPECT_EQ(data->QueryGetData(&text), DV_E_FORMATETC);
    IEnumFORMATETC* e = nullptr;
    // Enumerating the formats that can be set is not supported.
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, &e), E_NOTIMPL);
    void* itf = nullptr;
    EXPECT_EQ(data->QueryInterface(InterfaceId::DropTarget, &itf), E_NOINTERFACE);
    EXPECT_EQ(itf, nullptr);
    data->Release();
    // The data object never frees the blocks it names.
    EXPECT_EQ(bytesOf(layerBlock), "layer-bytes");
    GlobalFree(layerBlock);
    GlobalFree(dibBlock);
}

TEST(CEnumFormatEtc, WalksSkipsAndClones)
{
    FORMATETC src[3] = {makeFormatEtc(GCF_DIB), makeFormatEtc(GCF_TEXT), makeFormatEtc(GCF_BITMAP)};
    // A target device block is copied deeply.
    auto* device = static_cast<DVTARGETDEVICE*>(CoTaskMemAlloc(12));
    device->tdSize = 12;
    src[1].ptd = device;
    IEnumFORMATETC* e = nullptr;
    // An enumerator over zero formats is refused.
    EXPECT_EQ(createFormatEtcEnumerator(0, src, &e), E_INVALIDARG);
    ASSERT_EQ(createFormatEtcEnumerator(3, src, &e), S_OK);
    CoTaskMemFree(device);

    FORMATETC out[4];
    std::uint32_t fetched = 0;
    EXPECT_EQ(e->Next(0, out, &fetched), E_INVALIDARG);
    ASSERT_EQ(e->Next(2, out, &fetched), S_OK);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(out[0].cfFormat, CF_DIB);
    ASSERT_NE(out[1].ptd, nullptr);
    EXPECT_EQ(out[1].ptd->tdSize, 12u);
    // Each copied target device belongs to the caller, who frees it with CoTaskMemFree.
    CoTaskMemFree(out[1].ptd);

    IEnumFORMATETC* clone = nullptr;
    // The clone is taken at position 2; asking the original for four then yields only the last
    // format and S_FALSE.
    ASSERT_EQ(e->Clone(&clone), S_OK);
    EXPECT_EQ(e->Next(4, out, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(out[0].cfFormat, CF_BITMAP);
    EXPECT_EQ(clone->Next(1, out, &fetched), S_OK) << "the clone keeps its own position";
    EXPECT_EQ(out[0].cfFormat, CF_BITMAP);

    EXPECT_EQ(e->Reset(), S_OK);
    // Skipping exactly to the end succeeds; a further skip fails and Next then fetches nothing.
    EXPECT_EQ(e->Skip(3), S_OK);
    EXPECT_EQ(e->Skip(1), S_FALSE) << "past the end";
    EXPECT_EQ(e->Next(1, out, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    // A count that would wrap the position round stays past the end.
    EXPECT_EQ(e->Reset(), S_OK);
    EXPECT_EQ(e->Skip(1), S_OK);
    EXPECT_EQ(e->Skip(0xFFFFFFFFu), S_FALSE);
    EXPECT_EQ(e->Next(1, out, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    clone->Release();
    e->Release();
}

TEST(GDropTarget, TheFirstMatchingHandlerTakesTheDropWithItsSize)
{
    Registered layer;
    DropWindow window;
    RecordingTarget layerHandler(1), dibHandler(GCF_DIB), textHandler(GCF_TEXT);
    GDropTarget target;
    // A zero handle is refused.
    EXPECT_FALSE(target.registerWindow(0));
    ASSERT_TRUE(target.addTypeHandler(&layerHandler));
    ASSERT_TRUE(target.addTypeHandler(&dibHandler));
    EXPECT_FALSE(target.addTypeHandler(nullptr));
    ASSERT_TRUE(target.registerWindow(window.handle));

    QMimeData both;
    // The layer handler is fed from this MIME type, as the drop below shows; the image makes the
    // drag offer a DIB as well.
    both.setData("application/x-pictomender-layer-1.0", QByteArray("L\0yer", 5));
    QImage img(2, 2, QImage::Format_ARGB32);
    img.fill(Qt::red);
    both.setImageData(img);
    // With no modifier keys the drop is a move, as chooseEffect's table below gives.
    EXPECT_EQ(window.drag(both, Qt::NoModifier), Qt::MoveAction);
    ASSERT_EQ(layerHandler.drops.size(), 1u);
    EXPECT_EQ(layerHandler.drops[0], std::string("L\0yer", 5)) << "all bytes, with the true size";
    EXPECT_EQ(layerHandler.points[0], GPoint(window.widget.mapToGlobal(QPoint(10, 20)).x(),
                                             window.widget.mapToGlobal(QPoint(10, 20)).y()));
    EXPECT_TRUE(dibHandler.drops.empty()) << "the layer handler was registered first";

    // A drag that offers none of the target's formats is refused throughout.
    QMimeData other;
    other.setData("application/x-unrelated", "x");
    bool entered = true;
    EXPECT_EQ(window.drag(other, Qt::NoModifier, &entered), Qt::IgnoreAction);
    EXPECT_FALSE(entered);
    EXPECT_EQ(layerHandler.drops.size(), 1u);

    // Revoking succeeds once; the second call finds nothing registered.
    EXPECT_TRUE(target.revoke());
    EXPECT_FALSE(target.revoke());
    EXPECT_EQ(window.drag(both, Qt::NoModifier), Qt::IgnoreAction) << "no longer a drop target";
    EXPECT_EQ(layerHandler.drops.size(), 1u);
}

TEST(GDropTarget, EffectFollowsTheKeys)
{
    // Each row gives the keys held, the effects the source allows, and the effect the target must
    // choose.
    struct Case {
        std::uint32_t keys, allowed, effect;
    } cases[] = {
        {0, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_MOVE},
        {KEY_CONTROL, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_COPY},
        {KEY_SHIFT, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_MOVE},
        {KEY_CONTROL | KEY_SHIFT, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_COPY},
        {KEY_CONTROL, DROPEFFECT_MOVE, DROPEFFECT_MOVE},
        {KEY_SHIFT, DROPEFFECT_COPY, DROPEFFECT_COPY},
        {0, DROPEFFECT_LINK, DROPEFFECT_NONE},
    };
    // Without keys move is preferred, Control picks copy and wins over Shift; when the preferred
    // effect is not allowed, the allowed one is taken, and an allowed set holding only link gives
    // none.
    for (const Case& c : cases)
        EXPECT_EQ(GDropTargetWrapper::chooseEffect(c.keys, c.allowed), c.effect) << c.keys << "/" << c.allowed;

    // The same through a real window's drag events.
    Registered layer;
    DropWindow window;
    RecordingTarget handler(1);
    GDropTarget target;
    target.addTypeHandler(&handler);
    ASSERT_TRUE(target.registerWindow(window.handle));
    QMimeData mime;
    mime.setData("application/x-pictomender-layer-1.0", "x");
    // Qt's modifiers reach chooseEffect as the key flags, so the same table holds for real drag
    // events.
    EXPECT_EQ(window.drag(mime, Qt::ControlModifier), Qt::CopyAction);
    EXPECT_EQ(window.drag(mime, Qt::ShiftModifier), Qt::MoveAction);
    EXPECT_EQ(window.drag(mime, Qt::ControlModifier | Qt::ShiftModifier), Qt::CopyAction);
}

TEST(GDropSource, HandlersAndDragsWithoutATaker)
{
    Registered layer;
    GDropSource source;
    // Preset to a value other than 0 so the test sees the call overwrite it.
    int effect = 9;
    EXPECT_EQ(source.doDragDrop(effect), 2) << "no handlers: no drag";
    EXPECT_EQ(effect, 0);

    OfferingSource layerOffer(1, "layer"), dibOffer(GCF_DIB, "dib");
    EXPECT_FALSE(source.addTypeHandler(nullptr));
    EXPECT_TRUE(source.addTypeHandler(&layerOffer));
    // A second add of the same handler is accepted, yet one removal leaves it registered and a
    // second removes it; a third removal finds nothing.
    EXPECT_TRUE(source.addTypeHandler(&layerOffer));
    EXPECT_TRUE(source.removeTypeHandler(&layerOffer));
    EXPECT_TRUE(source.hasTypeHandler(&layerOffer));
    EXPECT_TRUE(source.removeTypeHandler(&layerOffer));
    EXPECT_FALSE(source.removeTypeHandler(&layerOffer));
    EXPECT_FALSE(source.hasTypeHandler(&dibOffer));

    auto* wrapper = new GDropSourceWrapper;
    // Escape cancels even with the button held; a released button drops; a held button keeps the
    // drag going.
    EXPECT_EQ(wrapper->QueryContinueDrag(true, KEY_LBUTTON), DRAGDROP_S_CANCEL);
    EXPECT_EQ(wrapper->QueryContinueDrag(false, 0), DRAGDROP_S_DROP);
    EXPECT_EQ(wrapper->QueryContinueDrag(false, KEY_LBUTTON), S_OK);
    // Feedback leaves the cursor to the default ones for every effect.
    EXPECT_EQ(wrapper->GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
    wrapper->Release();
}
