// The base of every tool option panel and the three control groups several panels share: how a
// new selection combines with the old one, the blend mode and transparency of a drawing layer,
// and the colour tolerance of the tools that grow an area of similar colour.
#pragma once
#include "libs/GUI/GcContainer.h"
#include "model/picture/MagicWandParams.h"

#include <functional>
#include <vector>

class GcButton;
class GcButtonGroup;
class GcComboBox;
class GcImage;
class GcLabel;
class GcNumEdit;
class GSkin;

// Lays the tool option bar out again (the main window installs it). Unset, nothing happens.
using ToolParamsRelayout = std::function<void()>;
// Answers the hook installed before.
ToolParamsRelayout setToolParamsRelayout(ToolParamsRelayout relayout);

// A tool mode makes and owns one panel. The panel is never shown itself: it holds the widgets
// that the tool option bar shows while its tool is current, left to right in barComponents, and
// the values they carry, which the tool reads when it acts. The panel owns every widget it makes
// (the shared groups own theirs); the vectors are only views.
class ToolParamsDlg : public GcContainer {
public:
    explicit ToolParamsDlg(GcComponent* parent = nullptr);
    ~ToolParamsDlg() override;

    std::vector<GcComponent*> barComponents;
    // Placed by the bar after barComponents.
    std::vector<GcComponent*> trailingComponents;

    // setEnabled on every widget of barComponents, in order (labels and dividers too).
    void enableButtons(bool enabled);
    // A divider drawn from the tool-bar skin's "HorzDivider" (empty without one), owned by the
    // panel; the caller appends it.
    GcImage* makeDivider();
    // Asks the main window to lay the bar out again: labels change their width with their text.
    static void requestRelayout();
};

// The tool option bar's skin, or null while the skins are not built.
GSkin* toolParamsSkin();
// The skin of the tool buttons, or null.
GSkin* toolButtonsSkin();
// A button drawn from the tool option bar skin's phases of that name (a framed button without
// picture when the skin lacks them); the caller owns it.
GcButton* makeToolParamsButton(const char* phases);

// New, add to or remove from the selection: three picture buttons of which one is latched.
// Deriving panels place the buttons themselves.
class SelToolModeDlg {
public:
    SelToolModeDlg();
    virtual ~SelToolModeDlg();
    SelToolModeDlg(const SelToolModeDlg&) = delete;
    SelToolModeDlg& operator=(const SelToolModeDlg&) = delete;

    // 0 new, 1 add, 2 remove.
    int selectionMode() const;
    // Latches the button of mode 0, 1 or 2; other values do nothing.
    void setSelectionMode(int mode);

    GcButton* selNewButton = nullptr;
    GcButton* selAddButton = nullptr;
    GcButton* selSubButton = nullptr;
    // Owned by its buttons.
    GcButtonGroup* group = nullptr;
};

// The blend mode (0..18, as layers number them) and percent transparency of a drawing layer.
class PaintFxModeDlg {
public:
    PaintFxModeDlg();
    virtual ~PaintFxModeDlg();
    PaintFxModeDlg(const PaintFxModeDlg&) = delete;
    PaintFxModeDlg& operator=(const PaintFxModeDlg&) = delete;

    int mixOp() const;
    // Truncated toward zero.
    int mixTransparency() const;

    GcComboBox* mixOpCombo = nullptr;
    GcNumEdit* transparencyEdit = nullptr;
};

// Three colour tolerances kept apart for the RGB and the HSB mode: switching the mode shows the
// other mode's values and keeps the shown ones for when it returns. The owning panel appends the
// widgets in the order of widgets() and then calls resetTolerances.
class MagicWandToolModeDlg {
public:
    MagicWandToolModeDlg();
    virtual ~MagicWandToolModeDlg();
    MagicWandToolModeDlg(const MagicWandToolModeDlg&) = delete;
    MagicWandToolModeDlg& operator=(const MagicWandToolModeDlg&) = delete;

    // The tolerance label, the mode combo, then label and edit of each component.
    std::vector<GcComponent*> widgets() const;
    // Shows the present mode's values and puts 10, 10, 10 into the RGB store.
    void resetTolerances();
    // Keeps the edits' values for the mode not shown and shows the combo's mode.
    void showModeValues();
    MagicWandParams wandParams() const;

    int rgbTolerance[3] = {10, 10, 10};
    int hsbTolerance[3] = {33, 33, 33};
    GcComboBox* modeCombo = nullptr;
    GcLabel* toleranceLabel = nullptr;
    GcLabel* valueLabel[3] = {};
    GcNumEdit* valueEdit[3] = {};

private:
    void onModeChanged(GcComboBox*);
    // The mode whose values the edits show; -1 before the first showModeValues.
    int shownMode_ = -1;
};
