// The title page of the task assistant.
#include "dialogs/tutor/EditTitleDlg.h"

#include "dialogs/tutor/Tutor.h"

#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcCheckBox.h"
#include "libs/GUI/GcEdit.h"
#include "libs/GUI/GcPanel.h"
#include "libs/GUI/SkinModel.h"
#include "ui/controls/CtColorChooser.h"
#include "ui/controls/DirectionControl.h"
#include "ui/toolparams/ToolParamsDlg.h"

EditTitleDlg::EditTitleDlg(GcComponent* parent, Tutor* owner) : TutorPageDlg(parent, "TUTOR_EDIT_TITLE", owner)
{
    // Every later step dereferences these control pointers, so the binding has to come before any
    // of them is touched.
    bindOrThrow({want("CbFont", CbFont), want("CbSize", CbSize), want("BtBold", BtBold), want("BtItalic", BtItalic),
                 want("BtUnderline", BtUnderline), want("ChShadow", ChShadow), want("Ch3D", Ch3D),
                 want("PnProps", PnProps), want("PnShadow", PnShadow), want("Pn3D", Pn3D)});
    panel_ = owner->textToolPanel();
    TutorTextDlgControlsState settings;
    // Without a text tool panel the settings keep their default-constructed values, and both combo
    // boxes get empty item lists below.
    if (panel_)
        panel_->getControlsState(settings);

    using Self = EditTitleDlg;
    CbFont->setItemsText(panel_ ? panel_->fontList() : GString());
    CbFont->setEditable(true);
    CbFont->setSorted(true);
    CbFont->setAutoDropDown(true);
    CbFont->setAutoComplete(true);
    CbFont->setDropDownCount(40);
    CbFont->setHint(LoadRStrG(49992) + ":");
    CbFont->setCaption(settings.fontName);
    CbFont->setOnChange(new GFunctor1_void<Self, GcComboBox*>(this, &Self::onCombo));
    CbFont->attachToHost();
    CbSize->setItemsText(panel_ ? panel_->sizeList() : GString());
    CbSize->setEditable(true);
    CbSize->setDropDownCount(40);
    CbSize->setHint(LoadRStrG(49995) + ":");
    CbSize->setCaption(settings.fontSize);
    CbSize->setOnChange(new GFunctor1_void<Self, GcComboBox*>(this, &Self::onCombo));
    CbSize->attachToHost();

    // The three arrays run in the same order (bold, italic, underline), so index i pairs a skin
    // phase name, its initial state and its button.
    const char* phases[3] = {"Bold", "Italic", "Underline"};
    const bool latched[3] = {settings.bold, settings.italic, settings.underline};
    GcButton* styles[3] = {BtBold, BtItalic, BtUnderline};
    for (int i = 0; i < 3; ++i) {
        if (GSkin* skin = toolParamsSkin())
            styles[i]->setPhases(skin->getButtonPhases(phases[i]));
        styles[i]->setDown(latched[i]);
        styles[i]->setOnClick(new GFunctor1_void<Self, GcButton*>(this, &Self::onButton));
        styles[i]->setToggle(true);
    }

    colorButton = new CtColorChooser(PnProps, toolButtonsSkin());
    // Only the low 24 bits of the stored colour reach the chooser, so a value such as 0xFF123456
    // shows as 0x123456.
    colorButton->setColor(std::uint32_t(settings.color) & 0xFFFFFFu);
    colorButton->setPosition(145, 120);
    colorButton->setListener(new GFunctor1_void<Self, CtColorChooser*>(this, &Self::onColor));
    PnProps->add(colorButton);

    ChShadow->setChecked(settings.shadowEnabled != 0);
    ChShadow->setOnClick(new GFunctor1_void<Self, GcCheckBox*>(this, &Self::onShadowClick));
    Ch3D->setChecked(settings.bevelEnabled != 0);
    Ch3D->setOnClick(new GFunctor1_void<Self, GcCheckBox*>(this, &Self::on3DClick));

    // The Dial holds a reference to the member, so the loop creates and sets up shadowDial_ and
    // bevelDial_ in place.
    struct Dial {
        std::unique_ptr<TDirectionControl>& dial;
        int degrees;
        bool on;
        GcPanel* panel;
    };
    for (const Dial& d : {Dial{shadowDial_, settings.shadowDirection, settings.shadowEnabled != 0, PnShadow},
                          Dial{bevelDial_, settings.bevelDirection, settings.bevelEnabled != 0, Pn3D}}) {
        d.dial = std::make_unique<TDirectionControl>();
        // The settings hold whole degrees and the dial holds hundredths, so 45 degrees becomes
        // 4500.
        d.dial->SetDirection(d.degrees * 100);
        d.dial->SetBounds(150, 0, 39, 39);
        d.dial->OnChange = [this](TWinControl*) { applySettings(); };
        // A dial is enabled only while its effect is on, matching what onShadowClick and on3DClick
        // do later.
        d.dial->SetEnabled(d.on);
        d.panel->addControl(d.dial.get());
    }
    // Registering lets the panel push its state back through updateControls; the destructor
    // removes the registration.
    if (panel_)
        panel_->setEditTitleDlg(this);
}

EditTitleDlg::~EditTitleDlg()
{
    // The page unregisters before anything is torn down, so the panel cannot call back into it.
    // The dials are then detached from their panels before they are freed, so no panel keeps a
    // pointer to a deleted dial.
    if (panel_)
        panel_->setEditTitleDlg(nullptr);
    PnShadow->removeControl(shadowDial_.get());
    Pn3D->removeControl(bevelDial_.get());
    shadowDial_.reset();
    bevelDial_.reset();
}

void EditTitleDlg::applySettings()
{
    // While showSettings fills the controls, their change handlers land here; returning keeps the
    // panel's own state from being echoed back to it.
    if (showing_ || !panel_)
        return;
    TutorTextDlgControlsState s;
    s.fontName = CbFont->getText();
    s.fontSize = CbSize->getText();
    s.bold = BtBold->isDown();
    s.italic = BtItalic->isDown();
    s.underline = BtUnderline->isDown();
    s.color = int(colorButton->getColor());
    s.shadowEnabled = ChShadow->isChecked() ? 1 : 0;
    // Integer division turns hundredths back into degrees and truncates, so 4599 gives 45.
    s.shadowDirection = shadowDial_->Direction() / 100;
    s.bevelEnabled = Ch3D->isChecked() ? 1 : 0;
    s.bevelDirection = bevelDial_->Direction() / 100;
    // The panel reports its new state back to the page while it applies this one.
    showing_ = true;
    panel_->applyControlsState(s);
    showing_ = false;
}

void EditTitleDlg::onShadowClick(GcCheckBox*)
{
    applySettings();
    // The dial follows the box after the new state has been handed to the panel.
    shadowDial_->SetEnabled(ChShadow->isChecked());
}

void EditTitleDlg::on3DClick(GcCheckBox*)
{
    applySettings();
    bevelDial_->SetEnabled(Ch3D->isChecked());
}

void EditTitleDlg::showSettings(const TutorTextDlgControlsState& s)
{
    // If the panel reports back during applySettings, the controls are left as the user set them.
    if (showing_)
        return;
    showing_ = true;
    CbFont->setCaption(s.fontName);
    CbSize->setCaption(s.fontSize);
    BtBold->setDown(s.bold);
    BtItalic->setDown(s.italic);
    BtUnderline->setDown(s.underline);
    colorButton->setColor(std::uint32_t(s.color) & 0xFFFFFFu);
    ChShadow->setChecked(s.shadowEnabled != 0);
    // Here the dials follow the panel's state rather than the check boxes' click handlers.
    shadowDial_->SetEnabled(s.shadowEnabled != 0);
    shadowDial_->SetDirection(s.shadowDirection * 100);
    Ch3D->setChecked(s.bevelEnabled != 0);
    bevelDial_->SetEnabled(s.bevelEnabled != 0);
    bevelDial_->SetDirection(s.bevelDirection * 100);
    showing_ = false;
}
