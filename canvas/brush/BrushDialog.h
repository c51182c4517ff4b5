// TBrushDialog: the tool window that shows and edits the brush of the current tool (every
// parameter in a number field with arrows, the tip's preview on the shape button, the template
// list with save and delete), and TBitmapChooser, the tip chooser that drops down under the
// shape button.
#pragma once
#include "libs/GCL/GFileName.h"
#include "libs/GCL/GString.h"
#include "platform/vcl/Forms.h"

#include <cstdint>
#include <memory>
#include <vector>

class GcButton;
class GcTrackBar;
class TCheckBox;
class TCustomPanel;
class TEdit;
class TIntEdit;
class TLabel;
class TPageControl;
class TScrollBar;
class TSpeedButton;
class TStringGrid;
class TTabSheet;
class TUpDown;

namespace PM {
class Brush;
}

class TBrushDialog;

class TBitmapChooser : public TForm {
public:
    static constexpr int kMaxTips = 256;
    static constexpr int kButtonSide = 36;

    // Reads the tip file (the program's "Brushes/brshp.dat" when none is given) and makes one
    // button per tip; a missing or damaged file leaves the tips read before the damage.
    explicit TBitmapChooser(TBrushDialog* dialog, const GFileName& tipFile = GFileName());
    ~TBitmapChooser() override;

    struct Tip {
        std::vector<std::uint8_t> bytes;
        int side = 0;
    };
    // The usable tip records at the start of the bytes, at most kMaxTips: each "TBS\n", a side N
    // of 1..200 and N x N bytes; reading stops at the first record that is not so.
    static std::vector<Tip> readTips(const std::uint8_t* data, std::size_t size);
    // The 32 x 32 glyph of a tip (24 bits a pixel): scaled down by box means with its side written
    // on it above 32, centred and unscaled up to 32.
    static std::unique_ptr<TBitmap> MakeGlyph(const Tip& tip);

    int TipCount() const { return int(tips_.size()); }
    const Tip& TipAt(int i) const { return tips_[std::size_t(i)]; }
    TSpeedButton* Button(int i) const { return buttons_[std::size_t(i)].get(); }
    // The height the buttons take (the scroll range).
    int ContentHeight() const;
    TScrollBar* ScrollBar() const { return scroll_.get(); }
    // Gives the current tool's brush the tip: its side becomes the brush size.
    void TipButtonClick(int index);

private:
    void scrolled();

    TBrushDialog* dialog_;
    std::vector<Tip> tips_;
    std::unique_ptr<TCustomPanel> view_;
    std::unique_ptr<TCustomPanel> content_;
    std::unique_ptr<TScrollBar> scroll_;
    std::vector<std::unique_ptr<TSpeedButton>> buttons_;
};

class TBrushDialog : public TForm {
public:
    // The parameters with a number field, in the order of their fields.
    enum Param : int {
        Size, Flat, Rotate, Soft, Step, Pressure, Spray, Change, Hold, Smear, Fader, Dots, DotRadius, DotHue,
        DotSat, DotBright, OrbitNum, OrbitRadius, OrbitRotSpeed, OrbitGrowAm, OrbitSpeedGrow, ParamCount
    };

    // Builds the window and shows the paint tool's brush. The tip chooser (tipFile as the chooser
    // takes it) is made when the shape button is first clicked: reading the tips and drawing their
    // buttons waits until someone wants them.
    explicit TBrushDialog(TForm* owner = nullptr, const GFileName& tipFile = GFileName());
    ~TBrushDialog() override;

    // Shows the brush (not owned; null shows the note that the tool has none).
    void SetBrush(PM::Brush* brush);
    PM::Brush* Brush() const { return brush_; }
    // Writes the brush's values into every control and redraws the tip preview.
    void UpdateControls();
    // Lists the templates of the brush service again; none is chosen afterwards.
    void FillTemplates();
    // Saves the brush in hand as a user-made template under a name the user gives.
    void SaveTemplate();
    // Deletes the chosen template when it is user-made and shows a copy of template 0.
    void DeleteTemplate();
    // The template list's click: a copy of the template at the index becomes the tool's brush.
    void TemplatesListBoxClick(int index);

    // The parts, for tests.
    TEdit* Edit(Param p) const { return edits_[p].get(); }
    TUpDown* Arrows(Param p) const { return arrows_[p].get(); }
    TCheckBox* LinearBox() const { return dotLinear_.get(); }
    TCheckBox* OrbitsBox() const { return orbits_.get(); }
    TCheckBox* OrbitsMiddleBox() const { return orbitsMiddle_.get(); }
    GcTrackBar* RangeBar(int i) const { return rangeBars_[i]; }
    TLabel* RangeLabel(int i) const { return rangeLabels_[i].get(); }
    TPageControl* Pages() const { return pages_.get(); }
    TLabel* NoOptions() const { return noOptions_.get(); }
    TStringGrid* TemplateList() const { return templates_.get(); }
    int ChosenTemplate() const { return chosenTemplate_; }
    GcButton* SaveButton() const { return saveButton_; }
    GcButton* DeleteButton() const { return deleteButton_; }
    TSpeedButton* ShapeButton() const { return shape_.get(); }
    // The tip chooser, made on this first call.
    TBitmapChooser* Chooser();
    bool ChooserMade() const { return chooser_ != nullptr; }
    // The range of a parameter's field.
    static void Range(Param p, int& min, int& max);

private:
    friend class TBitmapChooser;
    void editChanged(Param p, bool onExit);
    void arrowsChanging(Param p, bool& allow, int value);
    void rangeBarChanged(GcTrackBar* bar, bool tracking);
    void saveClicked(GcButton*) { SaveTemplate(); }
    void deleteClicked(GcButton*) { DeleteTemplate(); }
    void checkClicked(TCheckBox* box);
    void shapeClick();
    void UpdatePreview();
    int paramValue(Param p) const;
    void setParam(Param p, int value);
    // Hands the brush to the current tool, which owns it from then on.
    void handToTool(PM::Brush* brush);

    PM::Brush* brush_ = nullptr;
    bool updating_ = false;
    int chosenTemplate_ = -1;
    std::unique_ptr<TLabel> noOptions_;
    std::unique_ptr<TPageControl> pages_;
    std::vector<std::unique_ptr<TTabSheet>> sheets_;
    std::unique_ptr<TSpeedButton> shape_;
    std::unique_ptr<TEdit> edits_[ParamCount];
    std::unique_ptr<TUpDown> arrows_[ParamCount];
    std::vector<std::unique_ptr<TLabel>> labels_;
    std::unique_ptr<TCheckBox> dotLinear_;
    std::unique_ptr<TCheckBox> orbits_;
    std::unique_ptr<TCheckBox> orbitsMiddle_;
    GcTrackBar* rangeBars_[3] = {};
    std::unique_ptr<TLabel> rangeLabels_[3];
    std::unique_ptr<TStringGrid> templates_;
    GcButton* saveButton_ = nullptr;
    GcButton* deleteButton_ = nullptr;
    GFileName tipFile_;
    std::unique_ptr<TBitmapChooser> chooser_;
};
