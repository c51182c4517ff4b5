// The new-picture dialog: width and height in pixels, horizontal and vertical resolution and the
// paper colour of a new empty picture. The values confirmed with OK come back the next time
// within the same program run.
//
// The main window's New command:
//     TNewDialog dialog(this);
//     if (dialog.ShowModal() == mrOk)
//         make a GetWidth() x GetHeight() picture at GetDpiX() x GetDpiY() dpi, filled with
//         GetPaperColor() made opaque.
#pragma once
#include "dialogs/OkCancelDialog.h"

#include <cstdint>
#include <memory>

class CtColorChooser;
class GcNumEdit;
class TGroupBox;
class TComboBox;
class TLabel;

class TNewDialog : public OkCancelDialog {
public:
    explicit TNewDialog(TForm* owner);
    ~TNewDialog() override;

    // The four fields' values, truncated toward zero, each within its range (1..32000 pixels,
    // 1..10000 dpi).
    int GetWidth() const;
    int GetHeight() const;
    int GetDpiX() const;
    int GetDpiY() const;
    // 0x00RRGGBB.
    std::uint32_t GetPaperColor() const;

    GcNumEdit* WidthEdit() const { return widthEdit_.get(); }
    GcNumEdit* HeightEdit() const { return heightEdit_.get(); }
    GcNumEdit* DpiXEdit() const { return dpiXEdit_.get(); }
    GcNumEdit* DpiYEdit() const { return dpiYEdit_.get(); }
    CtColorChooser* PaperButton() const { return paper_.get(); }
    // The standard sizes; choosing one writes its width and height into the fields.
    TComboBox* StandardBox() const { return standardBox_.get(); }

    // The dialog that exists (the latest made), else null; for tests of its callers.
    static TNewDialog* current();

    // Forgets the values of earlier runs (the start values: 800 x 600 at 72 dpi, white, the
    // standard size "800 x 600").
    static void ResetRemembered();

protected:
    // Remembers the four values and the paper colour for the next dialog.
    void Confirm() override;

private:
    std::unique_ptr<TGroupBox> sizeBox_;
    std::unique_ptr<TGroupBox> resBox_;
    std::unique_ptr<TLabel> labels_[7];
    std::unique_ptr<GcNumEdit> widthEdit_;
    std::unique_ptr<GcNumEdit> heightEdit_;
    std::unique_ptr<GcNumEdit> dpiXEdit_;
    std::unique_ptr<GcNumEdit> dpiYEdit_;
    std::unique_ptr<CtColorChooser> paper_;
    std::unique_ptr<TLabel> standardLabel_;
    std::unique_ptr<TComboBox> standardBox_;
};
