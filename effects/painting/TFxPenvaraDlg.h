// The painting panel: seven pages (brush, size, direction, colour, transparency, paper, presets),
// previews of the brush and paper gray maps, and the saved settings.
#pragma once
#include "effects/framework/InternEffectPanel.h"
#include "ui/skin/SkinFormKinds.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class FxPenvara;
class IntParam;
class TBitBtn;
class TButton;
class TComboBox;
class TEdit;
class TFileDialog;
class TGroupBox;
class TImage;
class TPageControl;
class TRadioButton;
class TTabSheet;

// Asks for the name a preset is saved under.
class TFxPenvaraSaveDlg : public DialogSkinForm {
public:
    explicit TFxPenvaraSaveDlg(TForm* owner);
    ~TFxPenvaraSaveDlg() override;
    std::string PresetName() const;
    TEdit* PresetNameEdit() const { return presetName_.get(); }
    TButton* OkButton() const { return ok_.get(); }
    TButton* CancelButton() const { return cancel_.get(); }

protected:
    // Return confirms, Escape cancels, wherever the focus is.
    bool KeyDownHook(unsigned key, bool firstPress, TShiftState shift) override;

private:
    std::unique_ptr<TLabel> label_;
    std::unique_ptr<TEdit> presetName_;
    std::unique_ptr<TButton> ok_;
    std::unique_ptr<TButton> cancel_;
};

class TFxPenvaraDlg : public InternEffectPanel {
public:
    // Rows of the bar table, for Bar(row) and Edit(row).
    enum Row {
        DensityRow, BrushReliefRow, PlaceHorzRow, PlaceVertRow, SizeMinRow, SizeMaxRow, SizeVarRow,
        OrientMinRow, OrientMaxRow, OrientVarRow, TranspMinRow, TranspMaxRow, TranspVarRow, PaperReliefRow,
        HueRow, SatRow, BrightRow,
    };

    TFxPenvaraDlg(TForm* owner, FxPenvara* effect);
    ~TFxPenvaraDlg() override;

    void UpdateControls() override;
    // Puts the preset list on the entry and loads it as a choice of the user would.
    void choosePreset(int entry);
    void fillPresetList();

    // The handlers of the controls that are not rows of the table.
    void PresetListChange();
    void SaveButtonClick();
    void DelButtonClick();
    void LoadButtonClick();
    void LoadPButtonClick();
    void BrushColorButtonClick();
    void PaperColorButtonClick();

    TPageControl* PageControl() const { return pages_.get(); }
    TComboBox* PresetList() const { return presetList_.get(); }
    TComboBox* PlaceType() const { return placeType_.get(); }
    TComboBox* SizeType() const { return sizeType_.get(); }
    TComboBox* OrientType() const { return orientType_.get(); }
    TComboBox* TranspType() const { return transpType_.get(); }
    TRadioButton* BrushColor1() const { return brushColor1_.get(); }
    TRadioButton* BrushColor2() const { return brushColor2_.get(); }
    TRadioButton* PaperColor1() const { return paperColor1_.get(); }
    TRadioButton* PaperColor2() const { return paperColor2_.get(); }
    TButton* LoadButton() const { return loadButton_.get(); }
    TButton* LoadPButton() const { return loadPButton_.get(); }
    TButton* SaveButton() const { return saveButton_.get(); }
    TButton* DelButton() const { return delButton_.get(); }
    TImage* BrushImage() const { return brushImage_.get(); }
    TImage* PaperImage() const { return paperImage_.get(); }
    // The open dialog of both load buttons, kept with the panel.
    TFileDialog* OpenDialog() const { return openDialog_.get(); }
    // The save dialog while SaveButtonClick shows it; null otherwise.
    TFxPenvaraSaveDlg* SaveDialog() const { return saveDialog_; }

    void showBrushPreview();
    void showPaperPreview();

private:
    TGroupBox* box(TWinControl* parent, int x, int y, int w, int h, int textId);
    TLabel* label(TWinControl* parent, int x, int y, const std::string& text, bool rightAligned = false);
    std::unique_ptr<TComboBox> typeCombo(TWinControl* parent, int x, int y, int w, IntParam& param);
    std::unique_ptr<TRadioButton> radio(TWinControl* parent, int x, int y, int w, int textId, IntParam& param,
                                        int value);
    void loadFile(int kind);
    void paintSwatch(TBitBtn& button, int colour);

    FxPenvara* fx_;
    bool refreshing_ = false;
    std::unique_ptr<TPageControl> pages_;
    std::vector<std::unique_ptr<TTabSheet>> sheets_;
    std::vector<std::unique_ptr<TGroupBox>> boxes_;
    std::vector<std::unique_ptr<TLabel>> labels_;
    std::unique_ptr<TImage> brushImage_, paperImage_;
    std::unique_ptr<TButton> loadButton_, loadPButton_, saveButton_, delButton_;
    std::unique_ptr<TBitBtn> brushColorButton_, paperColorButton_;
    std::unique_ptr<TComboBox> placeType_, sizeType_, orientType_, transpType_, presetList_;
    std::unique_ptr<TRadioButton> brushColor1_, brushColor2_, paperColor1_, paperColor2_;
    std::unique_ptr<TFileDialog> openDialog_;
    TFxPenvaraSaveDlg* saveDialog_ = nullptr;
};
