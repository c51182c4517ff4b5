// The panel of Highlight: light, properties and edge shape on three pages, and below them the
// bevel presets (choose, save under a name, delete the user's own).
#pragma once
#include "effects/framework/InternEffectPanel.h"
#include "effects/stylize/BevelPresets.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class FxHighlight;
class TBitBtn;
class TButton;
class TCheckBox;
class TComboBox;
class TLabel;
class TPageControl;
class TPopupMenu;
class TSpeedButton;
class TTabSheet;

namespace stylize {
class DirectionPair;
}

class TFxHighlightDlg : public InternEffectPanel {
public:
    TFxHighlightDlg(TForm* owner, FxHighlight* effect);
    ~TFxHighlightDlg() override;

    void UpdateControls() override;

    // The presets file: read into the list, which the combo box then shows without a selection.
    void loadBevels(const std::string& path);
    // Writes the whole list to the file; false when the file could not be replaced.
    bool saveBevels();
    // Shows the names; selects index when -1 <= index < count; Delete only for a user's preset.
    void fillPresetList(int index);
    const std::vector<BevelPreset>& Presets() const { return presets_; }

    // Asks for the name of a preset to save; false when the user cancels. The default shows
    // the naming dialog.
    std::function<bool(std::string& name)> AskPresetName;

    void PresetListChange();
    void SaveButtonClick();
    void DelButtonClick();
    // Sets the bevel profile as the profile menu's item n does.
    void ProfileItemClick(int n);

    TPageControl* PageControl() const { return pages_.get(); }
    TComboBox* PresetList() const { return presetList_.get(); }
    TButton* SaveButton() const { return saveButton_.get(); }
    TButton* DelButton() const { return delButton_.get(); }
    TCheckBox* EdgeBox() const { return edgeBox_.get(); }
    TSpeedButton* BevelBtn() const { return bevelBtn_.get(); }
    TPopupMenu* ProfileMenu() const { return profileMenu_.get(); }
    uint32_t SwatchColor() const { return swatch_; }

private:
    FxHighlight* fx_;
    std::string path_;
    std::vector<BevelPreset> presets_;
    std::unique_ptr<TPageControl> pages_;
    std::unique_ptr<TTabSheet> sheets_[3];
    std::unique_ptr<stylize::DirectionPair> direction_;
    std::unique_ptr<TBitBtn> colorButton_;
    std::vector<std::unique_ptr<TLabel>> captions_;
    std::unique_ptr<TSpeedButton> bevelBtn_;
    std::unique_ptr<TPopupMenu> profileMenu_;
    std::unique_ptr<TCheckBox> edgeBox_;
    std::unique_ptr<TComboBox> presetList_;
    std::unique_ptr<TButton> saveButton_;
    std::unique_ptr<TButton> delButton_;
    uint32_t swatch_ = 0;
    bool updating_ = false;
};
