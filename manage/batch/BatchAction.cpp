// The batch actions on a picture that exists only for one conversion: nothing records undo.
#include "manage/batch/BatchAction.h"

#include "effects/framework/EffectParamBlock.h"
#include "libs/GCL/GColor.h"
#include "model/picture/Effect.h"
#include "model/picture/EffectHooks.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "platform/vcl/Controls.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// The size a built-in kind has, 0 for other kinds.
int32_t builtInSize(BatchActionKind kind)
{
    switch (kind) {
    case BatchActionKind::Scale: return 52;
    case BatchActionKind::PageSize: return 48;
    case BatchActionKind::Rotate: return 20;
    case BatchActionKind::MirrorVertical:
    case BatchActionKind::MirrorHorizontal: return 16;
    default: return 0;
    }
}

// x + 0.5 truncated toward zero, held inside int.
int rounded(double x)
{
    // Halves round away from zero for positive x only: 2.5 gives 3, but -1.7 gives trunc(-1.2) =
    // -1; NaN fails the comparison and gives INT_MIN.
    const double r = std::trunc(x + 0.5);
    if (!(r > double(INT_MIN)))
        return INT_MIN;
    return r < double(INT_MAX) ? int(r) : INT_MAX;
}

// Integer percent of a length, truncated, held inside int.
int percentOf(int length, int percent)
{
    // Computed in 64 bits so that a large length times a percent cannot overflow: 801 at 50
    // percent gives 400.
    const int64_t v = int64_t(length) * percent / 100;
    return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

// The effect of the record with the record's values, or null.
std::unique_ptr<PM::Effect> effectFor(const BatchAction& action)
{
    PM::EffectHooks* hooks = PM::effectHooks();
    if (!hooks)
        return nullptr;
    std::unique_ptr<PM::Effect> effect(hooks->createEffect(action.effectId(), -1));
    // When the stored values cannot be taken, the effect is freed here and the record counts as
    // having no effect.
    if (!effect || !takeStoredBlock(*effect, action.data(), std::size_t(action.size())))
        return nullptr;
    return effect;
}

} // namespace

BatchAction BatchAction::newOfKind(BatchActionKind kind)
{
    BatchAction a;
    // A kind without a built-in size still gets a zeroed block of 16 bytes, so the size and kind
    // words can be written; a Scale record is 52 bytes, so every field it reads lies inside it.
    const int32_t size = std::max<int32_t>(builtInSize(kind), 16);
    // Every field starts at zero, and setWord writes only inside these bytes, so the defaults
    // below take effect only where the block is long enough.
    a.bytes_.assign(std::size_t(size), 0);
    a.setWord(BatchField::kSize, size);
    a.setWord(BatchField::kKind, int32_t(kind));
    switch (kind) {
    case BatchActionKind::Scale:
        a.setWord(BatchField::kParamCount, 1);
        a.setWord(BatchField::kKeepAspect, 1);
        a.setWord(BatchField::kInterpolation, 1);
        break;
    case BatchActionKind::PageSize:
        a.setWord(BatchField::kParamCount, 1);
        a.setWord(BatchField::kKeepAspect, 1);
        a.setWord(BatchField::kPaperColour, 0xFFFFFF);
        break;
    case BatchActionKind::Rotate:
        a.setWord(BatchField::kParamCount, 1);
        break;
    default:
        break;
    }
    return a;
}

BatchAction BatchAction::fromBytes(const uint8_t* bytes, std::size_t length)
{
    BatchAction a;
    // The bytes are copied as given, with no check that they agree with the size word; fields past
    // the end read as 0.
    a.bytes_.assign(bytes, bytes + length);
    return a;
}

int32_t BatchAction::word(int offset) const
{
    // An offset outside the bytes reads as 0, which the batch functions treat as "not set".
    if (offset < 0 || std::size_t(offset) + 4 > bytes_.size())
        return 0;
    return readBlockInt(bytes_.data() + offset);
}

void BatchAction::setWord(int offset, int32_t value)
{
    if (offset >= 0 && std::size_t(offset) + 4 <= bytes_.size())
        writeBlockInt(bytes_.data() + offset, value);
}

GSize batchTargetSize(int w0, int h0, const BatchAction& action)
{
    using namespace BatchField;
    // Clamped to 1 so that neither ratio below divides by zero.
    w0 = std::max(w0, 1);
    h0 = std::max(h0, 1);
    const double a = double(w0) / h0;
    const double b = double(h0) / w0;
    const bool percent = action.word(kUsePercent) != 0;
    // The given width and height: percents turn into pixels by the old size.
    const int givenW = percent ? action.word(kWidthPercent) : action.word(kWidth);
    const int givenH = percent ? action.word(kHeightPercent) : action.word(kHeight);
    auto wanted = [percent](int old, int given) { return percent ? percentOf(old, given) : given; };

    int w = givenW != 0 ? wanted(w0, givenW) : w0;
    int h = givenH != 0 ? wanted(h0, givenH) : h0;
    // A percent can truncate to 0, for example 1 percent of 50; that becomes 1 pixel.
    if (w == 0)
        w = 1;
    if (h == 0)
        h = 1;
    // With the aspect kept, the result fits inside the given box: from 800x600 with width 400 and
    // height 200, the height first becomes 300, exceeds 200, so the width becomes rounded(200 /
    // 0.75) = 267, giving 267x200.
    if (action.word(kKeepAspect) != 0) {
        if (givenW != 0)
            h = rounded(w / a);
        else
            w = rounded(h / b);
        if (givenH != 0 && wanted(h0, givenH) < h) {
            const int g = wanted(h0, givenH);
            w = rounded(g / b);
            h = g;
        } else if (givenW != 0 && wanted(w0, givenW) < w) {
            const int g = wanted(w0, givenW);
            h = rounded(g / a);
            w = g;
        }
    }
    return GSize(std::max(w, 1), std::max(h, 1));
}

bool batchScale(PM::Picture* picture, const BatchAction& action)
{
    using namespace BatchField;
    if (!picture)
        return true;
    const int w0 = picture->width(), h0 = picture->height();
    GSize size = batchTargetSize(w0, h0, action);
    // Each side is clamped on its own, so clamping can change the aspect; when both flags are set,
    // the no-reduce clamp runs last and wins.
    if (action.word(kNoEnlarge) != 0) {
        size.height = std::min(size.height, h0);
        size.width = std::min(size.width, w0);
    }
    if (action.word(kNoReduce) != 0) {
        size.height = std::max(size.height, h0);
        size.width = std::max(size.width, w0);
    }
    // An unchanged size leaves the picture untouched rather than resampling it.
    if (size.width != w0 || size.height != h0)
        (void)picture->scaleNoUndo(size, action.word(kInterpolation));
    return true;
}

bool batchPageSize(PM::Picture* picture, const BatchAction& action)
{
    using namespace BatchField;
    if (!picture)
        return true;
    const GSize size = batchTargetSize(picture->width(), picture->height(), action);
    // The paper is opaque: COLORREF order with alpha 255 in the top byte.
    const GColor paper(uint32_t(action.word(kPaperColour)) | 0xFF000000u);
    (void)picture->resizeCanvasNoUndo(size, action.word(kPlacement), paper);
    return true;
}

bool batchRotate(PM::Picture* picture, const BatchAction& action)
{
    const int angle = action.word(BatchField::kAngle);
    // The angle is stored in whole degrees and passed in radians; 0 skips the rotation.
    if (picture && angle != 0)
        (void)picture->rotateNoUndo(false, 0, angle * 3.141592653589793 / 180);
    return true;
}

bool batchMirrorVertical(PM::Picture* picture, const BatchAction&)
{
    if (picture)
        (void)picture->flipVerticalNoUndo();
    return true;
}

bool batchMirrorHorizontal(PM::Picture* picture, const BatchAction&)
{
    if (picture)
        (void)picture->flipHorizontalNoUndo();
    return true;
}

bool batchApplyEffect(PM::Picture* picture, const BatchAction& action, TWinControl* statusText)
{
    if (!picture)
        return true;
    bool named = false;
    for (int i = 0; i < picture->layerCount(); ++i) {
        // A layer that cannot take the effect deletes it, so every layer gets one of its own.
        std::unique_ptr<PM::Effect> effect = effectFor(action);
        // An effect that cannot be made ends the action with success, leaving layers already
        // processed changed.
        if (!effect)
            return true;
        // The status shows the first effect's name once, before any layer is rendered.
        if (!named && statusText) {
            statusText->SetText(std::string(effect->displayName().c_str()) + "...");
            named = true;
        }
        PM::Layer* layer = picture->layer(i);
        if (!layer)
            continue;
        if (!layer->attachEffect(effect.get(), false)) {
            effect.release(); // deleted by the layer
            continue;
        }
        PM::Effect* attached = effect.release(); // the layer holds it until detached
        layer->setFxMixTransparency(action.byteAt(BatchField::kTransparency));
        layer->setFxMixOp(action.byteAt(BatchField::kBlendMode));
        layer->renderEffectAll();
        // The effect is detached before it is deleted, so the layer no longer holds a freed
        // pointer.
        layer->detachEffect(true, false, false);
        delete attached;
    }
    // Every batch function here reports success, even when the picture is null or nothing was
    // changed.
    return true;
}
