// The option panel of the form selection: rectangle or ellipse, how the selection combines, a
// style (free drag, fixed size, rows, columns), the fixed size and the edge blur. Each shape keeps
// its own values: switching the shape keeps the shown ones for the old shape and shows the new
// shape's.
#pragma once
#include "ui/toolparams/ToolParamsDlg.h"

#include <functional>

class GcButton;
class GcButtonGroup;
class GcComboBox;
class GcLabel;
class GcNumEdit;

class SelFormToolModeDlg : public ToolParamsDlg, public SelToolModeDlg {
public:
    static constexpr int defaultFixedSide = 80;

    struct ShapeSettings {
        int selectionMode = 0;
        int style = 0;
        int width = defaultFixedSide;
        int height = defaultFixedSide;
        int edgeBlur = 0;
    };

    // The tool's shape (0 rectangle, 1 ellipse), read and set through the calls it hands over.
    SelFormToolModeDlg(std::function<int()> toolShape, std::function<void(int)> setToolShape,
                       GcComponent* parent = nullptr);
    ~SelFormToolModeDlg() override;

    // Latches the tool's shape and shows its values.
    void syncWithToolMode();
    // Latches the button of shape 0 or 1 without acting.
    void latchShape(int shape);
    // Keeps the shown values for the tool's present shape, then shows those of newShape.
    void showShapeSettings(int newShape);

    // The shown values, as the tool reads them when it selects. Style 0 "Normal", 1 "Fixed
    // size", 2 "Line(s)", 3 "Column(s)"; another index reads 0.
    int style() const;
    int fixedWidth() const;
    int fixedHeight() const;
    int edgeBlur() const;

    // One shape's values: the shown ones for the tool's present shape, else the kept ones.
    int style(int shape) const;
    // Held to the shape's styles.
    void setStyle(int shape, int style);
    int fixedWidth(int shape) const;
    int fixedHeight(int shape) const;
    // Held to 1..30000.
    using ToolParamsDlg::setFixedSize;
    void setFixedSize(int shape, int width, int height);
    int edgeBlur(int shape) const;
    // Held to 0..100.
    void setEdgeBlur(int shape, int blur);

    ShapeSettings shapeSettings[2];
    GcButton* rectButton = nullptr;
    GcButton* ellipseButton = nullptr;
    // Owned by its buttons.
    GcButtonGroup* shapeGroup = nullptr;
    GcLabel* styleLabel = nullptr;
    GcComboBox* styleCombo = nullptr;
    GcLabel* widthLabel = nullptr;
    GcNumEdit* widthEdit = nullptr;
    GcLabel* heightLabel = nullptr;
    GcNumEdit* heightEdit = nullptr;
    GcLabel* blurLabel = nullptr;
    GcNumEdit* blurEdit = nullptr;

private:
    int currentShape() const;
    bool shows(int shape) const { return !firstShow_ && (shape == 1 ? 1 : 0) == currentShape(); }
    void onRectClicked(GcButton*);
    void onEllipseClicked(GcButton*);
    void chooseShape(int shape);
    void onStyleChanged(GcComboBox*);
    void updateSizeControls();

    std::function<int()> toolShape_;
    std::function<void(int)> setToolShape_;
    bool firstShow_ = true;
};
