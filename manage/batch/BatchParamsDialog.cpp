// The batch action parameters dialog.
#include "manage/batch/BatchParamsDialog.h"

#include "effects/framework/EffectParamBlock.h"
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/StringIds.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/NumberEdit.h"
#include "manage/batch/BatchAction.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/ClampedInt.h"
#include "ui/GammaTables.h"
#include "ui/controls/MyColorDialog.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// String table ids for captions and list texts; each is read through text(), withColon(), lines()
// or LoadRStrG.
constexpr int kMsgOk = 49860;
constexpr int kMsgCancel = 49185;
constexpr int kMsgAngle = 51650;
constexpr int kMsgInterpolation = 49609;
constexpr int kMsgWidth = 49341;
constexpr int kMsgHeight = 49579;
constexpr int kMsgKeepAspect = 50011;
constexpr int kMsgPixels = 50284;
constexpr int kMsgPlacement = 49903;
constexpr int kMsgPlacements = 49692;
constexpr int kMsgPaper = 49878;
constexpr int kMsgTransparency = 50088;
constexpr int kMsgBlendModes = 49810;

// The edits of the unused unit, greyed like a menu.
constexpr TColor kOffColour = clBtnFace;

constexpr int kSkip = 84; // what the dialog loses in height for every kind but effects

// Copies the string-table text into a std::string through c_str(), so the text ends at its first
// NUL character.
std::string text(int id)
{
    return LoadRStrG(id).c_str();
}

std::string withColon(int id)
{
    return text(id) + ":";
}

// Sets the parent before the bounds, so the position is taken inside the parent's client area; the
// caller keeps ownership through the returned unique_ptr.
template <class T>
std::unique_ptr<T> placed(TWinControl* parent, int left, int top, int width, int height)
{
    auto c = std::make_unique<T>();
    c->SetParent(parent);
    c->SetBounds(left, top, width, height);
    return c;
}

// The width of 0 is a placeholder: with AutoSize on, the caption decides the label's width.
std::unique_ptr<TLabel> label(TWinControl* parent, const std::string& caption, int left, int top)
{
    auto l = placed<TLabel>(parent, left, top, 0, 13);
    l->SetAutoSize(true);
    l->SetCaption(caption);
    return l;
}

// The range starts at 0, and a tick mark is drawn every `tick` positions.
std::unique_ptr<TTrackBar> trackBar(TWinControl* parent, int left, int top, int max, int tick)
{
    auto bar = placed<TTrackBar>(parent, left, top, 129, 25);
    bar->SetRange(0, max);
    bar->SetFrequency(tick);
    // No selection band on these bars.
    bar->SetWindowStyle(bar->WindowStyle() & ~TTrackBar::kSelRangeStyle);
    return bar;
}

// Only the maximum is set here; the minimum is left as the control gives it, and ShowParamEntry
// changes it for parameter rows.
std::unique_ptr<TIntEdit> intEdit(TWinControl* parent, int left, int top, int max, int tabOrder)
{
    auto edit = placed<TIntEdit>(parent, left, top, 33, 21);
    edit->SetMax(max);
    edit->SetTabOrder(tabOrder);
    return edit;
}

// The drop-down-list style lets only the listed items be chosen, and each line of `items` becomes
// one entry.
std::unique_ptr<TComboBox> list(TWinControl* parent, int left, int top, int width, const std::string& items)
{
    auto box = placed<TComboBox>(parent, left, top, width, 21);
    box->SetStyle(csDropDownList);
    box->Items().SetText(items);
    return box;
}

// The list texts joined by CR LF in the string table, one item a line.
std::string lines(int id)
{
    std::string t = text(id);
    // SetText splits on line breaks, so dropping the CRs turns "a\r\nb" into the two items "a" and
    // "b".
    t.erase(std::remove(t.begin(), t.end(), '\r'), t.end());
    return t;
}

// Reads a fixed-width name or text field: it stops at the first NUL, or after n bytes when the
// field has none, so nothing past the field is read.
std::string entryText(const uint8_t* at, std::size_t n)
{
    return std::string(reinterpret_cast<const char*>(at), strnlen(reinterpret_cast<const char*>(at), n));
}

} // namespace

// Every group box is built hidden; FormShow later shows only the one that fits the record's kind.
// The client area is 284 x 331, and FormShow shrinks it for the kinds other than effects.
TBatchParamsDialog::TBatchParamsDialog(TForm* owner) : DialogSkinForm(owner, true)
{
    SkinForm::SetCaption(LoadRStrG(StrId::BatchParameters));
    SetFormSize(GSize(284 + GetNcWidth(false), 331 + GetNcHeight(false)));

    rotateBox_ = placed<TGroupBox>(this, 4, 0, 277, 201);
    rotLabel_ = label(rotateBox_.get(), withColon(kMsgAngle), 8, 16);
    rotBar_ = trackBar(rotateBox_.get(), 88, 12, BatchLimits::kMaxAngle, 15);
    rotEdit_ = intEdit(rotateBox_.get(), 216, 12, BatchLimits::kMaxAngle, 0);
    // The bar and the edit mirror each other. The edit writes back to the bar only when it reports
    // Modified().
    rotBar_->OnChange = [this](TWinControl*) { rotEdit_->SetPosition(rotBar_->Position()); };
    rotEdit_->OnChange = [this](TWinControl*) {
        if (rotEdit_->Modified())
            rotBar_->SetPosition(rotEdit_->Position());
    };

    // The scale and page-size actions share these controls. The radio handlers capture `b` by
    // reference, and that reference stays valid because `b` is always the member scale_ or page_.
    // Each block starts in pixel mode and hidden.
    auto sizeBlock = [this](SizeBlock& b) {
        b.box = placed<TGroupBox>(this, 4, 0, 277, 201);
        TWinControl* p = b.box.get();
        b.widthLabel = label(p, text(kMsgWidth), 16, 16);
        b.heightLabel = label(p, text(kMsgHeight), 80, 16);
        auto sizeEdit = [p](int left, int top) {
            auto e = placed<TEdit>(p, left, top, 45, 21);
            // Six characters at most can be typed; readSize then clamps the number to the limits
            // for the unit.
            e->SetMaxLength(6);
            return e;
        };
        b.widthPixels = sizeEdit(16, 32);
        b.heightPixels = sizeEdit(76, 32);
        b.widthPercent = sizeEdit(16, 64);
        b.heightPercent = sizeEdit(76, 64);
        b.x1 = label(p, "x", 66, 36);
        b.x2 = label(p, "x", 66, 68);
        b.pixelRadio = placed<TRadioButton>(p, 128, 36, 100, 17);
        b.pixelRadio->SetText(text(kMsgPixels));
        b.percentRadio = placed<TRadioButton>(p, 128, 68, 100, 17);
        b.percentRadio->SetText("%");
        b.keepAspect = placed<TCheckBox>(p, 16, 100, 249, 17);
        b.keepAspect->SetText(text(kMsgKeepAspect));
        b.pixelRadio->OnClick = [this, &b](TWinControl*) { percentMode(b, false); };
        b.percentRadio->OnClick = [this, &b](TWinControl*) { percentMode(b, true); };
        percentMode(b, false);
        b.box->Hide();
    };
    sizeBlock(scale_);
    // Below the shared size block (rows 128 to 176) come the controls that only scaling has.
    interpLabel_ = label(scale_.box.get(), withColon(kMsgInterpolation), 16, 128);
    interp_ = list(scale_.box.get(), 120, 124, 89, lines(StrId::BatchInterpolations));
    noEnlarge_ = placed<TCheckBox>(scale_.box.get(), 16, 156, 249, 17);
    noEnlarge_->SetText(text(StrId::BatchNoEnlarge));
    noReduce_ = placed<TCheckBox>(scale_.box.get(), 16, 176, 249, 17);
    noReduce_->SetText(text(StrId::BatchNoReduce));
    // At most one of the two; both may be off.
    noEnlarge_->OnClick = [this](TWinControl*) {
        if (shown_ && noEnlarge_->Checked())
            noReduce_->SetChecked(false);
    };
    noReduce_->OnClick = [this](TWinControl*) {
        if (shown_ && noReduce_->Checked())
            noEnlarge_->SetChecked(false);
    };

    // The page-size block adds the placement list and the paper-colour button, whose 25 x 17 glyph
    // paintSwatch fills.
    sizeBlock(page_);
    placementLabel_ = label(page_.box.get(), withColon(kMsgPlacement), 16, 128);
    placement_ = list(page_.box.get(), 120, 124, 89, lines(kMsgPlacements));
    paperLabel_ = label(page_.box.get(), withColon(kMsgPaper), 16, 160);
    paperButton_ = placed<TBitBtn>(page_.box.get(), 120, 156, 29, 21);
    paperButton_->OnClick = [this](TWinControl*) { PPaperColorClick(); };
    paperGlyph_ = std::make_unique<TBitmap>();
    paperGlyph_->SetPixelFormat(pf32bit);
    paperGlyph_->SetSize(25, 17);

    fxBox_ = placed<TGroupBox>(this, 4, 0, 277, 297);
    TWinControl* fx = fxBox_.get();
    modeLabel_ = label(fx, withColon(StrId::BatchPaintingMode), 8, 16);
    mode_ = list(fx, 112, 12, 137, lines(kMsgBlendModes));
    transLabel_ = label(fx, withColon(kMsgTransparency), 8, 44);
    transBar_ = trackBar(fx, 104, 40, BatchLimits::kMaxTransparency, 5);
    transEdit_ = intEdit(fx, 234, 40, BatchLimits::kMaxTransparency, 2);
    transBar_->OnChange = [this](TWinControl*) { transEdit_->SetPosition(transBar_->Position()); };
    transEdit_->OnChange = [this](TWinControl*) {
        if (transEdit_->Modified())
            transBar_->SetPosition(transEdit_->Position());
    };
    // All five controls of a row sit on the same line, y = 72 + 28k; for k = 7 that is 268, inside
    // the 297-high box. Only the controls for the entry's kind are shown later. The lambdas
    // capture a reference into the member array rows_, which stays in place.
    for (int k = 0; k < kRows; ++k) {
        Row& r = rows_[std::size_t(k)];
        const int y = 72 + 28 * k;
        r.label = label(fx, "", 8, y);
        r.check = placed<TCheckBox>(fx, 16, y, 249, 17);
        r.text = placed<TEdit>(fx, 112, y - 4, 153, 21);
        r.text->SetMaxLength(255);
        r.bar = trackBar(fx, 104, y - 4, 99, 5);
        r.number = intEdit(fx, 234, y - 4, 99, 4 + 2 * k);
        r.bar->OnChange = [&r](TWinControl*) { r.number->SetPosition(r.bar->Position()); };
        r.number->OnChange = [&r](TWinControl*) {
            if (r.number->Modified())
                r.bar->SetPosition(r.number->Position());
        };
        r.label->Hide();
        r.check->Hide();
        r.text->Hide();
        r.bar->Hide();
        r.number->Hide();
    }
    rotateBox_->Hide();
    fxBox_->Hide();

    // The buttons are parented to this window at y = 304, and each click goes through a functor to
    // the given member handler.
    auto makeButton = [this](int textId, int x, void (TBatchParamsDialog::*handler)(GcButton*)) {
        auto button = std::make_unique<GcButton>(nullptr);
        button->setCaption(LoadRStrG(textId));
        button->setBounds(x, 304, 73, 25);
        button->setParentWindow(this);
        button->setOnClick(new GFunctor1_void<TBatchParamsDialog, GcButton*>(this, handler));
        return button;
    };
    ok_ = makeButton(kMsgOk, 56, &TBatchParamsDialog::OkClick);
    cancel_ = makeButton(kMsgCancel, 152, &TBatchParamsDialog::CancelClick);
    // The Escape key code on the button comes on top of the Escape handling in KeyDownHook.
    cancel_->setKeyCode(int(VK_ESCAPE));
    PlaceOnMainWindow();
}

TBatchParamsDialog::~TBatchParamsDialog()
{
    // The buttons go before the form whose window they sit on.
    ok_.reset();
    cancel_.reset();
}

void TBatchParamsDialog::WndProc(TMessage& m)
{
    // The base class handles the message first. FormShow then runs on the first WM_SHOWWINDOW that
    // shows the window (WParam non-zero); the shown_ flag, set at the end of FormShow, stops it
    // from running a second time.
    DialogSkinForm::WndProc(m);
    if (m.Msg == WM_SHOWWINDOW && m.WParam && !shown_)
        FormShow();
}

void TBatchParamsDialog::percentMode(SizeBlock& b, bool percent)
{
    b.widthPixels->SetEnabled(!percent);
    b.heightPixels->SetEnabled(!percent);
    b.widthPercent->SetEnabled(percent);
    b.heightPercent->SetEnabled(percent);
    b.widthPixels->SetColor(percent ? kOffColour : clWhite);
    b.heightPixels->SetColor(percent ? kOffColour : clWhite);
    b.widthPercent->SetColor(percent ? clWhite : kOffColour);
    b.heightPercent->SetColor(percent ? clWhite : kOffColour);
    b.pixelRadio->SetChecked(!percent);
    b.percentRadio->SetChecked(percent);
}

void TBatchParamsDialog::FormShow()
{
    if (!record) {
        // Without a record the modal result is set at once, so the dialog closes as Cancel, and
        // shown_ stays false.
        SetModalResult(mrCancel);
        return;
    }
    using namespace BatchField;
    // An unknown kind shows no group box, but the dialog still shrinks below.
    switch (BatchActionKind(record->kind())) {
    case BatchActionKind::Effect:
        fxBox_->Show();
        ShowEffectParams();
        break;
    case BatchActionKind::Scale:
        scale_.box->Show();
        showSize(scale_);
        interp_->SetItemIndex(record->word(kInterpolation));
        noEnlarge_->SetChecked(record->word(kNoEnlarge) != 0);
        noReduce_->SetChecked(record->word(kNoReduce) != 0);
        break;
    case BatchActionKind::PageSize:
        page_.box->Show();
        showSize(page_);
        placement_->SetItemIndex(record->word(kPlacement));
        paperColour = uint32_t(record->word(kPaperColour));
        paintSwatch();
        break;
    case BatchActionKind::Rotate:
        rotateBox_->Show();
        rotBar_->SetPosition(record->word(kAngle));
        rotEdit_->SetPosition(record->word(kAngle));
        break;
    default:
        break;
    }
    // The non-effect boxes are 201 high against the effect box's 297, so the buttons move up by
    // kSkip: 304 − 84 = 220, and the client height becomes 331 − 84 = 247.
    if (record->kind() != int32_t(BatchActionKind::Effect)) {
        ok_->setBounds(56, 304 - kSkip, 73, 25);
        cancel_->setBounds(152, 304 - kSkip, 73, 25);
        SetFormSize(GSize(284 + GetNcWidth(false), 331 - kSkip + GetNcHeight(false)));
    }
    shown_ = true;
}

void TBatchParamsDialog::showSize(SizeBlock& b)
{
    using namespace BatchField;
    // A stored zero shows as an empty field, not as "0".
    auto show = [](TEdit& edit, int32_t value) { edit.SetText(value != 0 ? std::to_string(value) : std::string()); };
    show(*b.widthPixels, record->word(kWidth));
    show(*b.heightPixels, record->word(kHeight));
    show(*b.widthPercent, record->word(kWidthPercent));
    show(*b.heightPercent, record->word(kHeightPercent));
    percentMode(b, record->word(kUsePercent) != 0);
    b.keepAspect->SetChecked(record->word(kKeepAspect) != 0);
}

// Example: paperColour 0x00336699 gives rgb 0x00996633. The gamma-corrected value is swapped back
// into TColor order, and only the inner rectangle (3,2)–(22,15) of the glyph is filled.
void TBatchParamsDialog::paintSwatch()
{
    // 0x00BBGGRR to 0x00RRGGBB, through the display tables, and back.
    const uint32_t rgb = (paperColour & 0xFF) << 16 | (paperColour & 0xFF00) | (paperColour >> 16 & 0xFF);
    const uint32_t shown = applyGammaTables(rgb, displayGammaTables());
    TCanvas* canvas = paperGlyph_->Canvas();
    canvas->Brush->Color = TColor((shown & 0xFF) << 16 | (shown & 0xFF00) | (shown >> 16 & 0xFF));
    canvas->FillRect(TRect(3, 2, 22, 15));
    paperButton_->SetGlyph(*paperGlyph_);
}

void TBatchParamsDialog::PPaperColorClick()
{
    TMyColorDialog dialog(this);
    dialog.Color = paperColour;
    if (dialog.ShowModal() != mrOk)
        return;
    // Only the low 24 colour bits are kept, so the top byte of the dialog's colour never reaches
    // the record.
    paperColour = dialog.Color & 0xFFFFFF;
    paintSwatch();
}

// The blend mode and the transparency are single bytes of the record. Parameter entries follow one
// after another from byte 16, at most kRows of them, and the loop stops at the first entry that
// cannot be shown. Example: a slider entry then a check entry sit at offsets 16 and 96, and the
// next would start at 168.
void TBatchParamsDialog::ShowEffectParams()
{
    mode_->SetItemIndex(record->byteAt(BatchField::kBlendMode));
    transBar_->SetPosition(record->byteAt(BatchField::kTransparency));
    transEdit_->SetPosition(record->byteAt(BatchField::kTransparency));
    const int count = std::min(record->paramCount(), kRows);
    int offset = 16;
    for (int k = 0; k < count; ++k) {
        const int step = ShowParamEntry(offset, k);
        if (step == 0)
            break;
        offset += step;
    }
}

// Layout of an entry: the kind word comes first. Kind 0 (80 bytes) has min at +4, max at +8, value
// at +12 and a 64-byte name at +16. Kind 1 (72 bytes) has the value at +4 and a 64-byte name at
// +8. Kind 2 (324 bytes) has a 256-byte text at +4 and a 64-byte name at +260. The size must fit
// inside record->size() before any field is read.
int TBatchParamsDialog::ShowParamEntry(int offset, int k)
{
    if (offset + 4 > record->size())
        return 0;
    const int32_t kind = record->word(offset);
    if (kind < 0 || kind > 2 || offset + blockEntrySize(BlockEntryKind(kind)) > record->size())
        return 0;
    const uint8_t* e = record->data() + offset;
    Row& r = rows_[std::size_t(k)];
    switch (kind) {
    case 0: {
        const int32_t min = record->word(offset + 4), max = record->word(offset + 8);
        r.label->SetCaption(entryText(e + 16, 64) + ":");
        r.label->Show();
        // Maximum, then minimum, whatever range the row had before.
        r.number->SetMin(std::min(min, r.number->Min()));
        r.number->SetMax(max);
        r.number->SetMin(min);
        r.number->SetPosition(record->word(offset + 12));
        // The bar's top is raised to at least min, so an entry with max 5 and min 10 gets the
        // one-point range 10..10.
        r.bar->SetRange(min, std::max(min, max));
        r.bar->SetPosition(record->word(offset + 12));
        // About 25 ticks fill the range, and the 64-bit difference keeps extreme limits from
        // overflowing. Example: 0..99 gives 99 / 25 + 1 = 4.
        r.bar->SetFrequency(int((int64_t(max) - min) / 25 + 1));
        r.bar->Show();
        r.number->Show();
        return 80;
    }
    case 1:
        r.check->SetText(entryText(e + 8, 64));
        r.check->SetChecked(record->word(offset + 4) != 0);
        r.check->Show();
        return 72;
    default:
        r.text->SetText(entryText(e + 4, 256));
        r.label->SetCaption(entryText(e + 260, 64) + ":");
        r.label->Show();
        r.text->Show();
        return 324;
    }
}

void TBatchParamsDialog::OkClick(GcButton*)
{
    // The controls are written into the record before the modal result is set; CancelClick leaves
    // the record as it was.
    FormClose();
    SetModalResult(mrOk);
}

void TBatchParamsDialog::CancelClick(GcButton*)
{
    SetModalResult(mrCancel);
}

bool TBatchParamsDialog::KeyDownHook(unsigned key, bool firstPress, TShiftState shift)
{
    if (key == VK_ESCAPE) {
        CancelClick();
        return true;
    }
    return DialogSkinForm::KeyDownHook(key, firstPress, shift);
}

void TBatchParamsDialog::FormClose()
{
    if (!record)
        return;
    using namespace BatchField;
    switch (BatchActionKind(record->kind())) {
    case BatchActionKind::Effect:
        ReadEffectParams();
        break;
    case BatchActionKind::Scale:
        readSize(scale_);
        // ItemIndex is −1 when nothing is selected, and that is stored as 0.
        record->setWord(kInterpolation, std::max(interp_->ItemIndex(), 0));
        record->setWord(kNoEnlarge, noEnlarge_->Checked());
        record->setWord(kNoReduce, noReduce_->Checked());
        break;
    case BatchActionKind::PageSize:
        readSize(page_);
        record->setWord(kPlacement, std::max(placement_->ItemIndex(), 0));
        record->setWord(kPaperColour, int32_t(paperColour & 0xFFFFFF));
        break;
    case BatchActionKind::Rotate:
        // The bar's position is read, since typed edits reach it through the edit's OnChange.
        record->setWord(kAngle, rotBar_->Position());
        break;
    default:
        break;
    }
}

void TBatchParamsDialog::readSize(SizeBlock& b)
{
    using namespace BatchField;
    // The value starts at 0 and readClampedInt is asked for 0..max with a default of 0; its result
    // flag is ignored.
    auto read = [](TEdit& edit, int max) {
        int value = 0;
        (void)readClampedInt(edit, value, 0, max, 0);
        return value;
    };
    record->setWord(kWidth, read(*b.widthPixels, BatchLimits::kMaxPixels));
    record->setWord(kHeight, read(*b.heightPixels, BatchLimits::kMaxPixels));
    record->setWord(kWidthPercent, read(*b.widthPercent, BatchLimits::kMaxPercent));
    record->setWord(kHeightPercent, read(*b.heightPercent, BatchLimits::kMaxPercent));
    // The percent flag is stored as the inverse of the pixel radio.
    record->setWord(kUsePercent, !b.pixelRadio->Checked());
    record->setWord(kKeepAspect, b.keepAspect->Checked());
}

void TBatchParamsDialog::ReadEffectParams()
{
    // The blend mode and the transparency go back as single bytes, the mode with −1 (no selection)
    // turned into 0.
    record->setByte(BatchField::kBlendMode, uint8_t(std::max(mode_->ItemIndex(), 0)));
    record->setByte(BatchField::kTransparency, uint8_t(transBar_->Position()));
    const int count = std::min(record->paramCount(), kRows);
    int offset = 16;
    for (int k = 0; k < count; ++k) {
        const int step = ReadParamEntry(offset, k);
        if (step == 0)
            break;
        offset += step;
    }
}

// Applies the same bounds checks and steps as ShowParamEntry, so both walk the same offsets. Only
// the values are written back; names and limits stay as they were.
int TBatchParamsDialog::ReadParamEntry(int offset, int k)
{
    if (offset + 4 > record->size())
        return 0;
    const int32_t kind = record->word(offset);
    if (kind < 0 || kind > 2 || offset + blockEntrySize(BlockEntryKind(kind)) > record->size())
        return 0;
    Row& r = rows_[std::size_t(k)];
    switch (kind) {
    case 0:
        record->setWord(offset + 12, r.bar->Position());
        return 80;
    case 1:
        record->setWord(offset + 4, r.check->Checked() ? 1 : 0);
        return 72;
    default: {
        uint8_t* t = record->data() + offset + 4;
        // The whole 256-byte field is cleared, then at most 255 bytes are copied, so at least one
        // trailing NUL always remains; longer text is cut off, which matches the edit's MaxLength
        // of 255.
        std::memset(t, 0, 256);
        const std::string typed = r.text->Text();
        std::memcpy(t, typed.data(), std::min<std::size_t>(typed.size(), 255));
        return 324;
    }
    }
}
