// The drop-shadow dialog.
#include "dialogs/picture/TShadowDialog.h"

#include "canvas/frame/PicFrame.h"
#include "dialogs/ColorSwatch.h"
#include "dialogs/DialogControls.h"
#include "effects/framework/EffectEnvStd.h"
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/NumberEdit.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/Messages.h"
#include "ui/ClampedInt.h"
#include "ui/controls/DirectionControl.h"

#include <string>

namespace {

// String-table ids that LoadRStrG turns into the caption, the group titles, the labels and the
// button texts.
constexpr int kMsgApplyShadow = 49984;
constexpr int kMsgPosition = 49908;
constexpr int kMsgDistance = 49187;
constexpr int kMsgDirection = 49956;
constexpr int kMsgPixels = 50284;
constexpr int kMsgAppearance = 49259;
constexpr int kMsgTransparency = 50088;
constexpr int kMsgEdgeBlur = 49931;
constexpr int kMsgShadowColor = 49986;
constexpr int kMsgOk = 49860;
constexpr int kMsgCancel = 49185;
constexpr int kMsgPreview = 50169;

// Client-area size; the constructor adds the non-client width and height to get the form size.
constexpr int kClientWidth = 390;
constexpr int kClientHeight = 145;

// A loaded string with a colon appended, for a label that stands before its field.
std::string withColon(int id)
{
    return std::string(LoadRStrG(id).c_str()) + ":";
}

} // namespace

// Every control is built at fixed coordinates. Target is still null here, so no picture is touched
// until the window shows or a button is pressed.
TShadowDialog::TShadowDialog(TForm* owner) : DialogSkinForm(owner, true)
{
    SetCaption(LoadRStrG(kMsgApplyShadow) + "...");
    SetFormSize(GSize(kClientWidth + GetNcWidth(false), kClientHeight + GetNcHeight(false)));
    PlaceOnMainWindow();

    positionBox_ = makeGroupBox(this, LoadRStrG(kMsgPosition).c_str(), 6, 4, 170, 100);
    appearanceBox_ = makeGroupBox(this, LoadRStrG(kMsgAppearance).c_str(), 182, 4, 202, 100);

    struct LabelPlace {
        TWinControl* parent;
        std::string text;
        int left, top;
    };
    // Nine entries, one for each slot of labels_. Left and top are relative to the group box that
    // parents the label, not to the form.
    const LabelPlace places[9] = {
        {positionBox_.get(), withColon(kMsgDistance), 8, 72},
        {positionBox_.get(), withColon(kMsgDirection), 8, 16},
        {positionBox_.get(), "\u00b0", 43, 38},
        {positionBox_.get(), LoadRStrG(kMsgPixels).c_str(), 116, 72},
        {appearanceBox_.get(), withColon(kMsgTransparency), 8, 24},
        {appearanceBox_.get(), "%", 166, 24},
        {appearanceBox_.get(), LoadRStrG(kMsgEdgeBlur).c_str(), 8, 48},
        {appearanceBox_.get(), LoadRStrG(kMsgPixels).c_str(), 166, 48},
        {appearanceBox_.get(), withColon(kMsgShadowColor), 8, 72},
    };
    for (int i = 0; i < 9; ++i)
        labels_[i] = makeLabel(places[i].parent, places[i].text, places[i].left, places[i].top);

    // A number field with its arrows beside it, each showing what the other sets.
    auto field = [](TWinControl* parent, int left, int top, int tabOrder, int start, int maximum,
                    std::unique_ptr<TIntEdit>& edit, std::unique_ptr<TUpDown>* arrows) {
        // Each field is 33 by 21, accepts 0..maximum and starts at start. Tab order counts only
        // among controls of the same group box.
        edit = std::make_unique<TIntEdit>();
        edit->SetBounds(left, top, 33, 21);
        edit->SetParent(parent);
        edit->SetTabOrder(tabOrder);
        edit->SetMax(maximum);
        edit->SetMin(0);
        edit->SetPosition(start);
        // A null arrows pointer stops here, so the field gets neither arrows nor an OnChange
        // handler; the direction field is wired to the dial below instead.
        if (!arrows)
            return;
        *arrows = std::make_unique<TUpDown>();
        TUpDown* a = arrows->get();
        TIntEdit* e = edit.get();
        a->SetBounds(left + 33, top, 12, 21);
        a->SetParent(parent);
        a->Min = 0;
        a->Max = maximum;
        a->SetPosition(start);
        // Arrow clicks write their position into the edit. The edit passes its value back to the
        // arrows only while it reports itself modified.
        a->Associate = [e](int position) { e->SetPosition(position); };
        e->OnChange = [e, a](TWinControl*) {
            if (e->Modified())
                a->SetPosition(e->Position());
        };
    };
    // Starting values: distance 15 of 0..100, direction 135 of 0..359, edge blur 12 of 0..100,
    // transparency 25 of 0..100.
    field(positionBox_.get(), 66, 68, 1, 15, 100, distance_, &distanceA_);
    field(positionBox_.get(), 8, 34, 0, 135, 359, direction_, nullptr);
    field(appearanceBox_.get(), 118, 44, 2, 12, 100, smooth_, &smoothA_);
    field(appearanceBox_.get(), 118, 20, 0, 25, 100, transparency_, &transparencyA_);
    // The dial works in hundredths of a degree, so typing 135 sets 13500; DirectionChange divides
    // by 100 on the way back.
    direction_->OnChange = [this](TWinControl*) {
        if (direction_->Modified())
            picker_->SetDirection(direction_->Position() * 100);
    };

    picker_ = std::make_unique<TDirectionControl>();
    picker_->SetBounds(66, 16, 39, 39);
    picker_->SetParent(positionBox_.get());
    // 13500 matches the direction edit's starting value of 135 degrees.
    picker_->SetDirection(13500);
    picker_->OnChange = [this](TWinControl*) { DirectionChange(); };

    // glyph_ is the bitmap PaintSwatch fills with ShadowColor and hands to the colour button.
    glyph_ = std::make_unique<TBitmap>();
    colorButton_ = std::make_unique<TBitBtn>();
    colorButton_->SetBounds(118, 68, 41, 23);
    colorButton_->SetParent(appearanceBox_.get());
    colorButton_->OnClick = [this](TWinControl*) { ColorButtonClick(); };

    // The buttons sit on the form itself at top 112. The functor binds the given member handler to
    // this dialog.
    auto makeButton = [this](int textId, int left, void (TShadowDialog::*handler)(GcButton*)) {
        auto button = std::make_unique<GcButton>(nullptr);
        button->setCaption(LoadRStrG(textId));
        button->setBounds(left, 112, 73, 25);
        button->setParentWindow(this);
        button->setOnClick(new GFunctor1_void<TShadowDialog, GcButton*>(this, handler));
        return button;
    };
    ok_ = makeButton(kMsgOk, 6, &TShadowDialog::OkClick);
    cancel_ = makeButton(kMsgCancel, 86, &TShadowDialog::CancelClick);
    // Cancel answers Escape; KeyDownHook routes Escape to CancelClick as well.
    cancel_->setKeyCode(int(VK_ESCAPE));
    preview_ = makeButton(kMsgPreview, 310, &TShadowDialog::PreviewClick);

    // FormClose decides whether the trial shadow becomes part of the picture or is taken out.
    OnClose = [this](TWinControl*, TCloseAction&) { FormClose(); };
}

TShadowDialog::~TShadowDialog()
{
    // The close handler is cleared before anything else is torn down. DropTrial then removes a
    // trial that is still in the picture, and the buttons are released before the remaining
    // members and the base form are destroyed.
    OnClose = nullptr;
    // Ended without closing: the picture keeps no trial.
    DropTrial();
    ok_.reset();
    cancel_.reset();
    preview_.reset();
}

void TShadowDialog::WndProc(TMessage& message)
{
    // When the window becomes visible with a target set, the colour button gets its swatch; until
    // then it shows no glyph.
    if (message.Msg == WM_SHOWWINDOW && message.WParam && Target)
        PaintSwatch();
    DialogSkinForm::WndProc(message);
}

bool TShadowDialog::KeyDownHook(unsigned key, bool firstPress, TShiftState shift)
{
    // Escape is consumed here and ends the dialog as Cancel, so the base form never receives it.
    if (key == VK_ESCAPE) {
        CancelClick(nullptr);
        return true;
    }
    return DialogSkinForm::KeyDownHook(key, firstPress, shift);
}

TShadowDialog::Values TShadowDialog::ReadControls()
{
    Values v{};
    // read starts from the edit's Position and lets readClampedInt take typed text within the
    // edit's Min..Max, falling back to Position. Only when text was typed do the arrows follow the
    // new value.
    auto read = [](TIntEdit& edit, TUpDown* arrows, int& value) {
        value = edit.Position();
        const bool typed = readClampedInt(edit, value, edit.Min(), edit.Max(), edit.Position());
        if (typed && arrows)
            arrows->SetPosition(value);
        return typed;
    };
    (void)read(*distance_, distanceA_.get(), v.distance);
    (void)read(*transparency_, transparencyA_.get(), v.transparency);
    (void)read(*smooth_, smoothA_.get(), v.smooth);
    int typedDirection = 0;
    // A typed direction is pushed to the dial, and the result is always read back from the dial.
    // For example, typing 90 gives 9000 and then 90; without typing, a dial value of 13550 gives
    // 135.
    if (read(*direction_, nullptr, typedDirection))
        picker_->SetDirection(typedDirection * 100);
    v.direction = picker_->Direction() / 100;
    return v;
}

PM::Object* TShadowDialog::MakeShadow()
{
    // MakeShadow needs a target window, its picture and a current object. If any of them is
    // missing it returns null without reading the controls.
    PM::Picture* picture = Target ? Target->GetPicture() : nullptr;
    PM::Object* object = picture ? picture->currentObject() : nullptr;
    if (!object)
        return nullptr;
    const Values v = ReadControls();
    return picture->createShadowObject(object, v.distance, v.direction, v.transparency, ShadowColor, v.smooth);
}

void TShadowDialog::DropTrial()
{
    if (!trial_)
        return;
    PM::Picture* picture = trial_->picture();
    // The trial is first removed through its picture. When it has no picture or the removal fails,
    // the dialog deletes it itself. In either case trial_ is cleared, so it is never dropped
    // twice.
    if (!picture || !picture->removeLayer(trial_, true))
        delete trial_;
    trial_ = nullptr;
}

void TShadowDialog::PreviewClick(GcButton*)
{
    PM::Picture* picture = Target ? Target->GetPicture() : nullptr;
    if (!picture || !picture->currentObject())
        return;
    // The earlier trial is dropped before the new one is made, so the picture holds at most one
    // trial at a time.
    DropTrial();
    PM::Object* shadow = MakeShadow();
    if (!shadow)
        return;
    // Directly below the object.
    trial_ = shadow;
    (void)picture->insertLayer(shadow, picture->currentLayerIndex());
    RepaintTarget();
}

void TShadowDialog::FormClose()
{
    PM::Picture* picture = Target ? Target->GetPicture() : nullptr;
    // On OK with a current object, a previewed trial is taken out and re-added through addShadow,
    // as one undo step. Without a trial, a shadow is built from the controls.
    if (ModalResult() == mrOk && picture && picture->currentObject()) {
        // A previewed shadow stays as it was seen, whatever the controls say now.
        PM::Object* shadow = trial_;
        if (shadow)
            (void)picture->removeLayer(shadow, false);
        else
            shadow = MakeShadow();
        // trial_ is cleared before addShadow, so the destructor's DropTrial never removes the kept
        // shadow.
        trial_ = nullptr;
        if (shadow)
            (void)picture->addShadow(shadow, picture->currentLayerIndex());
    } else {
        // Cancel, Escape and any other ending take the trial back out of the picture.
        DropTrial();
    }
    RepaintTarget();
}

void TShadowDialog::RepaintTarget()
{
    if (!Target)
        return;
    // The whole window is invalidated before the view is updated, so areas the shadow covered or
    // uncovered are redrawn too.
    Target->InvalidateAll();
    Target->UpdateView();
}

void TShadowDialog::DirectionChange()
{
    // Dial to edit in whole degrees, truncated: 13599 shows as 135.
    direction_->SetPosition(picker_->Direction() / 100);
}

void TShadowDialog::ColorButtonClick()
{
    // envPickColor receives the current colour, and its result replaces it; the swatch is then
    // repainted.
    ShadowColor = envPickColor(ShadowColor);
    PaintSwatch();
}

void TShadowDialog::PaintSwatch()
{
    paintColorSwatch(*glyph_, ShadowColor);
    colorButton_->SetGlyph(*glyph_);
}

void TShadowDialog::OkClick(GcButton*)
{
    // The modal result is what FormClose checks to keep the shadow.
    SetModalResult(mrOk);
}

void TShadowDialog::CancelClick(GcButton*)
{
    SetModalResult(mrCancel);
}
