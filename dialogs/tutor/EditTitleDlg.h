// The title page: a reduced copy of the text tool's option panel (font, size, styles, colour,
// shadow and 3-D with their directions). Page and panel follow each other both ways while the
// page lives.
#pragma once
#include "dialogs/tutor/TutorPages.h"
#include "toolpanels/TextToolModeDlg.h"

#include <memory>

class CtColorChooser;
class GcCheckBox;
class GcComboBox;
class TDirectionControl;

class EditTitleDlg : public TutorPageDlg, public TextTitlePage {
public:
    EditTitleDlg(GcComponent* parent, Tutor* owner);
    ~EditTitleDlg() override;
    std::uint8_t pageId() const override { return 9; }

    // Shows the panel's settings; directions are whole degrees, the dials hold hundredths.
    void showSettings(const TutorTextDlgControlsState& settings);
    void updateControls(const TutorTextDlgControlsState& state) override { showSettings(state); }
    // Hands the page's settings to the text tool's panel.
    void applySettings();
    void onShadowClick(GcCheckBox*);
    void on3DClick(GcCheckBox*);

    GcComboBox* CbFont = nullptr;
    GcComboBox* CbSize = nullptr;
    GcButton* BtBold = nullptr;
    GcButton* BtItalic = nullptr;
    GcButton* BtUnderline = nullptr;
    GcCheckBox* ChShadow = nullptr;
    GcCheckBox* Ch3D = nullptr;
    GcPanel* PnProps = nullptr;
    GcPanel* PnShadow = nullptr;
    GcPanel* Pn3D = nullptr;
    CtColorChooser* colorButton = nullptr;
    TDirectionControl* shadowDirection() const { return shadowDial_.get(); }
    TDirectionControl* bevelDirection() const { return bevelDial_.get(); }

private:
    void onCombo(GcComboBox*) { applySettings(); }
    void onButton(GcButton*) { applySettings(); }
    void onColor(CtColorChooser*) { applySettings(); }

    TextToolModeDlg* panel_ = nullptr;
    std::unique_ptr<TDirectionControl> shadowDial_;
    std::unique_ptr<TDirectionControl> bevelDial_;
    // Set while the page shows the panel's settings: the boxes' handlers then hand nothing back.
    bool showing_ = false;
};
