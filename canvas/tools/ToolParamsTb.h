// The tool option bar: the picture of the current tool, then the widgets of its option panel in
// one row, and at the right end the Ok and Cancel of the modal sessions that want them.
#pragma once
#include "libs/GCL/GString.h"
#include "libs/GUI/GcContainer.h"

#include <vector>

class GcButton;
class ToolMode;

class ToolParamsTb : public GcContainer {
public:
    static constexpr int kHeight = 33;
    static constexpr int kFirstWidgetX = 52;
    static constexpr int kGap = 4;

    // No tool yet; Ok and Cancel made from the bar skin's "Ok" and "Cancel" phases, hidden.
    explicit ToolParamsTb(GcComponent* parent);
    // Deletes its two buttons; the panels' widgets stay their panels'.
    ~ToolParamsTb() override;

    // Hides the widgets of the previous tool's panel and shows those of this one's (null: none).
    void setToolMode(ToolMode* mode);
    ToolMode* toolMode() const { return currentToolMode; }
    // Places the panel's widgets from x = 52 with gaps of 4, vertically centred, then the
    // trailing ones, then Ok and Cancel at the right end (their visibility untouched).
    void doLayout() override;
    void relayout();
    void paint(TCanvas* canvas) override;
    // A modal session's Ok and Cancel with its hints, shown.
    void showOkCancel(const GString& okHint, const GString& cancelHint);
    void hideOkCancel();

    GcButton* getOkButton() const { return okButton; }
    GcButton* getCancelButton() const { return cancelButton; }

private:
    // End the active picture's top modal session applying (Ok) or discarding (Cancel).
    void onOk(GcButton*);
    void onCancel(GcButton*);

    ToolMode* currentToolMode = nullptr;
    std::vector<GcComponent*> placedTrailing;
    GcButton* okButton = nullptr;
    GcButton* cancelButton = nullptr;
};
