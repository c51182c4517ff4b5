// TMyColorDialog: the modal colour dialog. The colour as red, green and blue and as hue,
// saturation and brightness numbers, four picker pages, a preview with its HTML code, and 48
// user colours filled by dragging swatches. The user colours and the page shown last live for
// the program's run.
//
//     TMyColorDialog dialog(nullptr);
//     dialog.Color = start;                  // 0x00BBGGRR
//     if (dialog.ShowModal() == mrOk)
//         use dialog.Color;
#pragma once
#include "ui/skin/SkinFormKinds.h"

#include <cstdint>
#include <memory>

class GcButton;
class TColorCombinationPanel;
class TColorRectPanel;
class TColorWheelPanel;
class TGroupBox;
class THSBRGBPanel;
class TIntEdit;
class TLabel;
class TPageControl;
class TShape;
class TTabSheet;

class TMyColorDialog : public DialogSkinForm {
public:
    explicit TMyColorDialog(TForm* owner);
    ~TMyColorDialog() override;

    // The colour, 0x00BBGGRR; 0xAA33FF until the caller sets it. Read after OK.
    std::uint32_t Color = 0xAA33FF;

    // Published parts, for the callers' tests.
    TPageControl* ColorPageControl() const { return pages_.get(); }
    TShape* Color1() const { return color1_.get(); }
    TShape* Swatch(int i) const { return swatches_[i].get(); }
    TLabel* HTMLLabel() const { return html_.get(); }
    // The number fields: red, green, blue, hue, saturation, brightness.
    TIntEdit* Field(int i) const { return fields_[i].get(); }
    THSBRGBPanel* SliderPanel() const { return hsbrgb_.get(); }
    TColorWheelPanel* WheelPanel() const { return wheel_.get(); }
    TColorRectPanel* RectPanel() const { return rect_.get(); }
    TColorCombinationPanel* CombinationPanel() const { return combination_.get(); }
    GcButton* OkButton() const { return ok_.get(); }
    GcButton* CancelButton() const { return cancel_.get(); }
    // The colour as hue, saturation and brightness.
    void GetHSB(float& h, float& s, float& b) const;

    // The dialog that exists (the latest made), else null; for tests of its callers.
    static TMyColorDialog* current();

protected:
    void WndProc(TMessage& message) override;
    bool KeyDownHook(unsigned key, bool firstPress, TShiftState shift) override;

private:
    void okClick(GcButton*);
    void cancelClick(GcButton*);
    void FormShow();
    void FormClose();
    // A picker page changed: the colour from its hue, saturation and brightness.
    void panelChanged(float h, float s, float b);
    // A number field changed by typing.
    void fieldChanged(int field);
    // Hue, saturation and brightness from Color.
    void hsbFromColor();
    void setFromTag(TShape* shape);
    void showCurrentColor();
    void showFields();
    void tellPanels();
    void tellPanel(int page);

    float hue_ = 0, saturation_ = 0, brightness_ = 0;
    std::unique_ptr<TPageControl> pages_;
    std::unique_ptr<TTabSheet> sheets_[4];
    std::unique_ptr<THSBRGBPanel> hsbrgb_;
    std::unique_ptr<TColorWheelPanel> wheel_;
    std::unique_ptr<TColorRectPanel> rect_;
    std::unique_ptr<TColorCombinationPanel> combination_;
    std::unique_ptr<TGroupBox> currentBox_;
    std::unique_ptr<TShape> color1_;
    std::unique_ptr<TLabel> html_;
    std::unique_ptr<TGroupBox> userBox_;
    std::unique_ptr<TShape> swatches_[48];
    std::unique_ptr<TLabel> labels_[9];
    std::unique_ptr<TIntEdit> fields_[6];
    std::unique_ptr<GcButton> ok_;
    std::unique_ptr<GcButton> cancel_;
};

// Fills the 48 user colours: six rows of hues 0, 60, .. 300; columns 0 to 3 at full saturation
// and brightness 0, 0.25, 0.5, 0.75; columns 4 to 7 at full brightness and saturation 1, 0.75,
// 0.5, 0.25. The main window calls it once at start.
void initColorSwatches();
// The user colour i (0..47), 0x00BBGGRR.
std::uint32_t userColor(int i);

// Shows the colour dialog for an effect's colour 0x??RRGGBB: answers the chosen colour as
// 0xFFRRGGBB after OK, the colour as it came after Cancel.
std::uint32_t pickEffectColor(std::uint32_t argb);
// The same dialog for a colour reference 0x00BBGGRR, the form the toolkit's colour hook speaks:
// true with the chosen colour written after OK, false and the colour left after Cancel.
bool pickColorRef(std::uint32_t& colorRef);

// 0x00RRGGBB and 0x00BBGGRR into each other: red and blue exchanged, the top byte cleared.
std::uint32_t swapRedBlue(std::uint32_t c);

// Copies a rectangle record: left, top, right, bottom.
void copyRect(int destination[4], const int source[4]);
