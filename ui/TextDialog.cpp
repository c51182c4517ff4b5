// The text effects dialog: shadow and bevel of the edited text object, applied at every change.
#include "ui/TextDialog.h"

#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/StringIds.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcGradientPicker.h"
#include "libs/GUI/NumberEdit.h"
#include "model/text/TextEffectSettings.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/GammaTables.h"
#include "ui/ResourceBitmap.h"
#include "ui/controls/DirectionControl.h"

#include <string>

namespace {

// Size of the client area; the form's own size adds the non-client width and height on top of
// these.
constexpr int kClientWidth = 248;
constexpr int kClientHeight = 405;
constexpr int kMsgCaption = 50075;
constexpr int kMsgShadow = 49983;
constexpr int kMsgDirection = 49956;
constexpr int kMsgShadowColor = 49986;
constexpr int kMsgDistance = 49187;
constexpr int kMsgPixels = 50284;
constexpr int kMsgTransparency = 50088;
constexpr int kMsgEdgeBlur = 49931;
constexpr int kMsgBevel = 49182;
constexpr int kMsgEdgeShape = 49929;
constexpr int kMsgOk = 49860;
// Edge-shape menu items carry tags 1 to 7, and the settings block stores the chosen shape as tag
// minus one, so 0 to 6.
constexpr int kEdgeShapes = 7;
// Index into groups_. GroupControls treats any number other than kGroupBevel as the shadow group.
constexpr int kGroupShadow = 0;
constexpr int kGroupBevel = 1;

// The five bars of the bevel: place, range, tick spacing, label and unit.
struct BarRow {
    // top is the row's y inside the bevel group box. min and max bound both the bar and its edit.
    // frequency is the tick spacing.
    int top, min, max, frequency, labelId;
    bool unitDegree, unitPercent;
};
constexpr BarRow kBars[5] = {
    {84, 1, 32, 3, 49341, false, false},      // width
    {108, 0, 90, 9, 49433, true, false},      // angle of incidence
    {132, 1, 100, 10, 50078, false, false},   // depth
    {156, 0, 1000, 100, 49536, false, true},  // shine
    {180, 0, 255, 25, 50316, false, false},   // reflection
};
// Labels given by id get a colon unless their text has one; the reflection label stands bare.
constexpr bool kBarLabelColon[5] = {true, true, true, false, false};

// Colours of the block hold red in bits 16-23; the colour dialog and the canvas want it in 0-7.
uint32_t swapRedBlue(uint32_t c)
{
    // Swaps bits 0-7 with bits 16-23, keeps green, and drops bits 24-31. For example, 0x00112233
    // becomes 0x00332211. Applied twice it gives back any 24-bit colour.
    return (c & 0x0000FF00u) | (c & 0xFFu) << 16 | (c >> 16 & 0xFFu);
}

} // namespace

TextEffectsOwner::~TextEffectsOwner() = default;

TTextDialog::TTextDialog(TForm* owner, TextEffectsOwner* tool)
    : DialogSkinForm(owner, true), tool_(tool), settings_(&tool->effectSettings())
{
    SetFormSize(GSize(kClientWidth + GetNcWidth(false), kClientHeight + GetNcHeight(false)));
    SetFormStyle(fsStayOnTop);
    PlaceOnMainWindow();
    SetCaption(LoadRStrG(kMsgCaption));
    const GString colon(":");
    // Builds a 33 x 21 integer edit limited to min..max and sets its parent. The caller keeps it
    // through the returned pointer.
    auto numberEdit = [](TWinControl* parent, int left, int top, int min, int max) {
        auto edit = std::make_unique<TIntEdit>();
        edit->SetMin(min);
        edit->SetMax(max);
        edit->SetBounds(left, top, 33, 21);
        edit->SetParent(parent);
        return edit;
    };

    // The two groups: a box that switches the effect on, and a direction as a dial and an edit.
    struct GroupRow {
        int group;
        std::unique_ptr<TGroupBox>* groupBox;
        std::unique_ptr<TCheckBox>* box;
        std::unique_ptr<TDirectionControl>* dial;
        std::unique_ptr<TIntEdit>* dirEdit;
        int top, height, textId, boxWidth, dialLeft, dialTop, editTop;
        // Pointer to the settings flag (shadowOn or bevelOn) that this group's box writes, so one
        // click handler serves both groups.
        uint8_t TextEffectSettings::*on;
    };
    const GroupRow groupRows[2] = {
        {kGroupShadow, &shadowGroup_, &sBox_, &sDial_, &sDirEdit_, 0, 153, kMsgShadow, 120, 72, 24, 42,
         &TextEffectSettings::shadowOn},
        {kGroupBevel, &lightGroup_, &bBox_, &bDial_, &bDirEdit_, 159, 210, kMsgBevel, 150, 64, 28, 40,
         &TextEffectSettings::bevelOn},
    };
    for (const GroupRow& g : groupRows) {
        *g.groupBox = std::make_unique<TGroupBox>();
        TWinControl* parent = g.groupBox->get();
        parent->SetBounds(4, g.top, 241, g.height);
        parent->SetParent(this);
        *g.box = std::make_unique<TCheckBox>();
        TCheckBox* box = g.box->get();
        box->SetText(LoadRStrG(g.textId).c_str());
        box->SetBounds(16, 0, g.boxWidth, 17);
        box->SetParent(parent);
        // Ignored while loadSettings sets the box, which keeps a half-loaded dialog out of the
        // block. Otherwise it writes the flag, enables or disables the group's controls, and has
        // the owner apply the block.
        box->OnClick = [this, box, on = g.on](TWinControl*) {
            if (loading_)
                return;
            settings_->*on = box->Checked() ? 1 : 0;
            updateEnabling();
            storeSettings();
        };

        // The label goes into the group list, so it is disabled together with the group's
        // controls.
        addLabel(parent, 16, 24, LoadRStrG(kMsgDirection) + colon, g.group);
        *g.dial = std::make_unique<TDirectionControl>();
        TDirectionControl* dial = g.dial->get();
        dial->SetBounds(g.dialLeft, g.dialTop, 39, 39);
        dial->SetParent(parent);
        *g.dirEdit = numberEdit(parent, 16, g.editTop, 0, 359);
        TIntEdit* edit = g.dirEdit->get();
        // The check box itself is never put in groups_, so updateEnabling never disables it and
        // the effect can always be switched back on.
        groups_[g.group].push_back(dial);
        groups_[g.group].push_back(edit);
        addLabel(parent, 51, g.editTop + 3, LoadRStrG(StrId::kUnitDegree), g.group);
        dial->OnChange = [this, dial, edit](TWinControl*) {
            // The dial counts in hundredths of the edit's degrees. A dial value of 4550 shows as
            // 45, because the integer division drops the rest.
            edit->SetPosition(dial->Direction() / 100);
            storeSettings();
        };
        // A typed direction turns the dial and is applied at once.
        edit->OnChange = [this, dial, edit](TWinControl*) {
            dial->SetDirection(edit->Position() * 100);
            storeSettings();
        };
    }

    // ---- shadow ----
    TWinControl* sg = shadowGroup_.get();
    addLabel(sg, 128, 14, LoadRStrG(kMsgShadowColor) + colon, kGroupShadow);
    colorBtn_ = std::make_unique<TSpeedButton>();
    colorBtn_->SetBounds(148, 32, 29, 21);
    colorBtn_->SetParent(sg);
    colorBtn_->OnClick = [this](TWinControl*) { colorButtonClick(); };
    groups_[kGroupShadow].push_back(colorBtn_.get());

    // Distance, transparency and edge blur: an edit with its up-down each.
    struct UpDownRow {
        int top, max, labelId, unitId;
        bool colon;
        std::unique_ptr<TIntEdit>* edit;
        std::unique_ptr<TUpDown>* upDown;
    };
    // Transparency stops at 99 and the other two at 100. The edge-blur label gets no colon added.
    const UpDownRow rows[3] = {
        {76, 100, kMsgDistance, kMsgPixels, true, &distEdit_, &distUpDown_},
        {100, 99, kMsgTransparency, StrId::kUnitPercent, true, &transEdit_, &transUpDown_},
        {124, 100, kMsgEdgeBlur, kMsgPixels, false, &blurEdit_, &blurUpDown_},
    };
    for (const UpDownRow& r : rows) {
        addLabel(sg, 16, r.top + 3, LoadRStrG(r.labelId) + (r.colon ? colon : GString()), kGroupShadow);
        *r.edit = numberEdit(sg, 128, r.top, 0, r.max);
        TIntEdit* edit = r.edit->get();
        auto upDown = std::make_unique<TUpDown>();
        upDown->Min = 0;
        upDown->Max = r.max;
        upDown->SetBounds(161, r.top, 17, 21);
        upDown->SetParent(sg);
        // Moving the up-down writes its value into the edit, and this callback is where these
        // three values get stored.
        upDown->Associate = [this, edit](int v) {
            edit->SetPosition(v);
            storeSettings();
        };
        TUpDown* ud = upDown.get();
        // A typed value only moves the up-down. Storing is left to the up-down's callback.
        edit->OnChange = [edit, ud](TWinControl*) {
            ud->SetPosition(edit->Position());
        };
        *r.upDown = std::move(upDown);
        groups_[kGroupShadow].push_back(edit);
        groups_[kGroupShadow].push_back(ud);
        addLabel(sg, 182, r.top + 3, LoadRStrG(r.unitId), kGroupShadow);
    }

    // ---- bevel ----
    TWinControl* lg = lightGroup_.get();
    addLabel(lg, 128, 14, LoadRStrG(kMsgEdgeShape) + colon, kGroupBevel);
    bevelBtn_ = std::make_unique<TSpeedButton>();
    bevelBtn_->SetBounds(160, 32, 41, 41);
    bevelBtn_->SetParent(lg);
    bevelBtn_->OnClick = [this](TWinControl*) {
        // Opens the edge-shape menu at the button's top-left corner in screen coordinates.
        const TPoint corner = bevelBtn_->ClientToScreen(TPoint(0, 0));
        popup_->Popup(corner.X, corner.Y);
    };
    groups_[kGroupBevel].push_back(bevelBtn_.get());

    images_ = std::make_unique<TImageList>(32, 32);
    popup_ = std::make_unique<TPopupMenu>();
    popup_->SetImages(images_.get());
    // Loads the bitmaps named BMP_EDGE_SHAPE_1 to BMP_EDGE_SHAPE_7. An item whose bitmap cannot be
    // loaded is still added, only without an image index being set.
    for (int k = 1; k <= kEdgeShapes; ++k) {
        std::unique_ptr<TBitmap> image = loadResourceBitmap(("BMP_EDGE_SHAPE_" + std::to_string(k)).c_str());
        auto* item = new TMenuItem;
        item->Caption = std::to_string(k);
        item->Tag = k;
        if (image)
            item->ImageIndex = images_->Add(image.get());
        item->OnClick = [this](TMenuItem* sender) { edgeShapeChosen(sender); };
        popup_->Items()->Add(item);
    }

    for (int i = 0; i < 5; ++i) {
        const BarRow& row = kBars[i];
        GString text = LoadRStrG(row.labelId);
        if (kBarLabelColon[i])
            text += colon;
        addLabel(lg, 16, row.top + 4, text, kGroupBevel);
        bars_[i] = std::make_unique<TTrackBar>();
        TTrackBar* bar = bars_[i].get();
        bar->SetRange(row.min, row.max);
        bar->SetFrequency(row.frequency);
        // Only the width bar gets a page size of 10.
        if (i == 0)
            bar->SetPageSize(10);
        bar->SetBounds(112, row.top, 81, 25);
        // No selection band on these bars.
        bar->SetWindowStyle(bar->WindowStyle() & ~TTrackBar::kSelRangeStyle);
        bar->SetParent(lg);
        // Each edit has the same range as its bar, so a typed value always fits the bar.
        barEdits_[i] = numberEdit(lg, 189, row.top, row.min, row.max);
        TIntEdit* edit = barEdits_[i].get();
        bar->OnChange = [this, bar, edit](TWinControl*) {
            edit->SetPosition(bar->Position());
            storeSettings();
        };
        // The bar's change event stores; the width edit stores itself too, as its bar may not move.
        edit->OnChange = [this, bar, edit, i](TWinControl*) {
            bar->SetPosition(edit->Position());
            if (i == 0)
                storeSettings();
        };
        groups_[kGroupBevel].push_back(bar);
        groups_[kGroupBevel].push_back(edit);
        if (row.unitDegree || row.unitPercent)
            addLabel(lg, 225, row.top + 4, LoadRStrG(row.unitDegree ? StrId::kUnitDegree : StrId::kUnitPercent),
                     kGroupBevel);
    }

    okButton_ = new GcButton(nullptr);
    okButton_->setCaption(LoadRStrG(kMsgOk));
    okButton_->setBounds(85, 375, 75, 25);
    okButton_->setOnClick(new GFunctor1_void<TTextDialog, GcButton*>(this, &TTextDialog::okClicked));
    okButton_->setParentWindow(this);

    // Runs last, once every control it writes to exists.
    loadSettings();
}

TTextDialog::~TTextDialog()
{
    // The glyph shown comes from images_ through showEdgeShape. images_ is declared after
    // bevelBtn_, so it is destroyed before the button.
    bevelBtn_->SetGlyph(nullptr);
    // The OK button is created with new and has no owner pointer, so the dialog deletes it here.
    delete okButton_;
}

TLabel* TTextDialog::addLabel(TWinControl* parent, int left, int top, const GString& text, int group)
{
    auto label = std::make_unique<TLabel>();
    label->SetAutoSize(true);
    label->SetCaption(text.c_str());
    // With autosize on, Width() already fits the caption set just above.
    label->SetBounds(left, top, label->Width(), 13);
    label->SetParent(parent);
    groups_[group].push_back(label.get());
    labels_.push_back(std::move(label));
    return labels_.back().get();
}

std::vector<TWinControl*> TTextDialog::GroupControls(int group) const
{
    // Returns a copy of the list, which includes the group's labels.
    return groups_[group == kGroupBevel ? kGroupBevel : kGroupShadow];
}

void TTextDialog::loadSettings()
{
    // While this flag is set, storeSettings and the check-box handlers return at once, so the
    // change events fired by setting controls one by one never write a half-loaded state back.
    loading_ = true;
    const TextEffectSettings& s = *settings_;
    sBox_->SetChecked(s.shadowOn != 0);
    distUpDown_->SetPosition(s.shadowDistance);
    sDirEdit_->SetPosition(s.shadowDirection);
    sDial_->SetDirection(s.shadowDirection * 100);
    transUpDown_->SetPosition(s.shadowTransparency);
    blurUpDown_->SetPosition(s.shadowBlur);
    bBox_->SetChecked(s.bevelOn != 0);
    showEdgeShape();
    bDial_->SetDirection(s.lightDirection * 100);
    bDirEdit_->SetPosition(s.lightDirection);
    // Same order as kBars: width, incidence, depth, shine, reflection.
    const int values[5] = {s.bevelWidth, s.incidence, s.depth, s.shine, s.reflection};
    for (int i = 0; i < 5; ++i) {
        // Both the edit and the bar are set directly, so the result does not depend on which
        // change events fire during loading.
        barEdits_[i]->SetPosition(values[i]);
        bars_[i]->SetPosition(values[i]);
    }
    loading_ = false;
}

void TTextDialog::storeSettings()
{
    if (loading_)
        return;
    TextEffectSettings& s = *settings_;
    // Every value is read from the edits and boxes, never from dials, up-downs or bars, so an edit
    // must hold the current value before this runs. Colour and edge form are written straight into
    // the block elsewhere.
    s.shadowOn = sBox_->Checked() ? 1 : 0;
    s.shadowDistance = distEdit_->Position();
    s.shadowDirection = sDirEdit_->Position();
    s.shadowTransparency = transEdit_->Position();
    s.shadowBlur = blurEdit_->Position();
    s.bevelOn = bBox_->Checked() ? 1 : 0;
    s.lightDirection = bDirEdit_->Position();
    s.bevelWidth = barEdits_[0]->Position();
    s.incidence = barEdits_[1]->Position();
    s.depth = barEdits_[2]->Position();
    s.shine = barEdits_[3]->Position();
    s.reflection = barEdits_[4]->Position();
    tool_->applyEffectSettings();
}

void TTextDialog::updateEnabling()
{
    for (int group : {kGroupShadow, kGroupBevel}) {
        const bool on = group == kGroupShadow ? sBox_->Checked() : bBox_->Checked();
        // Each control of a group follows that group's box: enabled when the box is checked,
        // disabled otherwise.
        for (TWinControl* c : groups_[group])
            c->SetEnabled(on);
    }
}

void TTextDialog::WndProc(TMessage& message)
{
    DialogSkinForm::WndProc(message);
    // A non-zero WParam means the window is being shown rather than hidden. The base class handles
    // the message first.
    if (message.Msg == WM_SHOWWINDOW && message.WParam)
        FormShow();
}

void TTextDialog::FormShow()
{
    paintColorSwatch();
    updateEnabling();
}

void TTextDialog::paintColorSwatch()
{
    // A 25 x 17 swatch filled with the button-face colour, with a 19 x 13 rectangle inset in the
    // shadow colour.
    TBitmap swatch;
    swatch.SetPixelFormat(pf32bit);
    swatch.SetSize(25, 17);
    TCanvas* canvas = swatch.Canvas();
    canvas->Brush->Style = bsSolid;
    canvas->Brush->Color = clBtnFace;
    canvas->FillRect(TRect(0, 0, 25, 17));
    // The top byte is masked off, the colour is passed through the display gamma tables, and only
    // then is it swapped into canvas order.
    const uint32_t shown = applyGammaTables(settings_->shadowColour & 0x00FFFFFFu, displayGammaTables());
    canvas->Brush->Color = TColor(swapRedBlue(shown));
    canvas->FillRect(TRect(3, 2, 22, 15));
    colorBtn_->SetGlyph(&swatch);
}

void TTextDialog::colorButtonClick()
{
    // The colour is handed to the picker in its red-in-bits-0-7 order and turned back into the
    // block's order only when it is accepted.
    uint32_t colorRef = swapRedBlue(settings_->shadowColour & 0x00FFFFFFu);
    // Without a colour dialog the answer is that of a cancelled one.
    const ColorPickerHook& pick = colorPickerHook();
    if (pick && pick(colorRef)) {
        settings_->shadowColour = swapRedBlue(colorRef & 0x00FFFFFFu);
        paintColorSwatch();
    }
    // Runs even when the picker is cancelled, so the owner applies the block again unchanged.
    storeSettings();
}

void TTextDialog::edgeShapeChosen(TMenuItem* item)
{
    // A menu tag of 1 to 7 becomes edgeForm 0 to 6.
    settings_->edgeForm = int(item->Tag) - 1;
    showEdgeShape();
    storeSettings();
}

void TTextDialog::showEdgeShape()
{
    // A form outside 0 to 6, or no item at that index, leaves the button with no glyph. Item k-1
    // is the one tagged k, so the index matches edgeForm.
    const int form = settings_->edgeForm;
    TBitmap* image = nullptr;
    if (form >= 0 && form < kEdgeShapes)
        if (const TMenuItem* item = popup_->Items()->Items(form))
            image = images_->Image(item->ImageIndex);
    bevelBtn_->SetGlyph(image);
}

void TTextDialog::okClicked(GcButton*)
{
    // Each change has already been applied, so OK only closes the form.
    CloseForm();
}
