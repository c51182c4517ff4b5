// TTextDialog: the tool window in which the user sets the drop shadow and the 3-D bevel of text
// objects. It edits its owner's settings block directly and asks the owner to apply the block to
// the edited text object after every change; it is not modal.
#pragma once
#include "ui/skin/SkinFormKinds.h"

#include <memory>
#include <vector>

struct TextEffectSettings;
class GcButton;
class TBitmap;
class TCheckBox;
class TDirectionControl;
class TGroupBox;
class TImageList;
class TIntEdit;
class TLabel;
class TMenuItem;
class TPopupMenu;
class TSpeedButton;
class TTrackBar;
class TUpDown;

// What the dialog works on: the owner's settings block (the text tool's), and applying it.
class TextEffectsOwner {
public:
    virtual ~TextEffectsOwner();
    virtual TextEffectSettings& effectSettings() = 0;
    // Copies the block into the text object being edited and repaints it.
    virtual void applyEffectSettings() = 0;
};

class TTextDialog : public DialogSkinForm {
public:
    // The owner outlives the dialog.
    TTextDialog(TForm* owner, TextEffectsOwner* tool);
    ~TTextDialog() override;

    // Every control from the settings block.
    void loadSettings();
    // The controls into the block (the colour and the edge form have their own events), then the
    // owner applies it; nothing while the controls are being loaded.
    void storeSettings();
    // The shadow controls exactly while the shadow is on, the bevel controls while the bevel is.
    void updateEnabling();

    // The controls, for tests and the owner.
    TCheckBox* ShadowBox() const { return sBox_.get(); }
    TCheckBox* BevelBox() const { return bBox_.get(); }
    TDirectionControl* ShadowDial() const { return sDial_.get(); }
    TDirectionControl* LightDial() const { return bDial_.get(); }
    TIntEdit* ShadowDirEdit() const { return sDirEdit_.get(); }
    TIntEdit* LightDirEdit() const { return bDirEdit_.get(); }
    TIntEdit* DistanceEdit() const { return distEdit_.get(); }
    TIntEdit* TransparencyEdit() const { return transEdit_.get(); }
    TIntEdit* EdgeBlurEdit() const { return blurEdit_.get(); }
    TUpDown* DistanceUpDown() const { return distUpDown_.get(); }
    TSpeedButton* ColorButton() const { return colorBtn_.get(); }
    TSpeedButton* BevelButton() const { return bevelBtn_.get(); }
    TPopupMenu* EdgeShapeMenu() const { return popup_.get(); }
    TImageList* EdgeShapes() const { return images_.get(); }
    // The five bars and their edits: width, incidence, depth, shine, reflection.
    TTrackBar* Bar(int index) const { return bars_[index].get(); }
    TIntEdit* BarEdit(int index) const { return barEdits_[index].get(); }
    GcButton* OkButton() const { return okButton_; }
    // Every control of one group with its labels (shadow: 0, bevel: 1), the group's box excepted.
    std::vector<TWinControl*> GroupControls(int group) const;

protected:
    void WndProc(TMessage& message) override;

private:
    void FormShow();
    void paintColorSwatch();
    void colorButtonClick();
    void edgeShapeChosen(TMenuItem* item);
    void showEdgeShape();
    void okClicked(GcButton*);
    TLabel* addLabel(TWinControl* parent, int left, int top, const GString& text, int group);

    TextEffectsOwner* tool_;
    TextEffectSettings* settings_;
    bool loading_ = false;

    std::unique_ptr<TGroupBox> shadowGroup_, lightGroup_;
    std::unique_ptr<TCheckBox> sBox_, bBox_;
    std::unique_ptr<TDirectionControl> sDial_, bDial_;
    std::unique_ptr<TIntEdit> sDirEdit_, bDirEdit_, distEdit_, transEdit_, blurEdit_;
    std::unique_ptr<TUpDown> distUpDown_, transUpDown_, blurUpDown_;
    std::unique_ptr<TSpeedButton> colorBtn_, bevelBtn_;
    std::unique_ptr<TTrackBar> bars_[5];
    std::unique_ptr<TIntEdit> barEdits_[5];
    std::vector<std::unique_ptr<TLabel>> labels_;
    std::vector<TWinControl*> groups_[2];
    std::unique_ptr<TImageList> images_;
    std::unique_ptr<TPopupMenu> popup_;
    GcButton* okButton_ = nullptr;
};
