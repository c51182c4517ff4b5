// The form selection's option panel.
#include "toolpanels/SelFormToolModeDlg.h"

#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/StringIds.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcEdit.h"
#include "libs/GUI/GcImage.h"
#include "libs/GUI/GcText.h"
#include "toolpanels/ToolButtonLooks.h"
#include "toolpanels/ToolButtons.h"

#include <algorithm>
#include <utility>

namespace {

// String table ids for the style and size captions; kMaxSide is the largest fixed width or height.
constexpr int kNormal = 49809;
constexpr int kWidth = 49341;
constexpr int kHeight = 49579;
constexpr int kEdgeBlur = 49931;
constexpr int kMaxSide = 30000;

// Any shape other than 1 counts as 0, the rectangle, so two slots cover every input.
int shapeIndex(int shape)
{
    return shape == 1 ? 1 : 0;
}

// The ellipse offers Normal and Fixed size; the rectangle adds rows and columns, four in all.
int styleCount(int shape)
{
    return shapeIndex(shape) == 1 ? 2 : 4;
}

GString styleItems(int shape)
{
    GString items = LoadRStrG(kNormal) + "\n" + LoadRStrG(StrId::kSelFormFixedSize);
    if (shapeIndex(shape) == 0)
        items += "\n" + LoadRStrG(StrId::kSelFormRows) + "\n" + LoadRStrG(StrId::kSelFormColumns);
    return items;
}

GcLabel* label(const GString& text)
{
    auto* l = new GcLabel(nullptr);
    l->setCaption(text);
    return l;
}

GcNumEdit* numEdit(double low, double high, double value)
{
    auto* e = new GcNumEdit(nullptr);
    e->setSize(30, 23);
    e->setRange(low, high);
    e->setStep(1);
    (void)e->setValue(value);
    return e;
}

} // namespace

// The change handler is attached only after the first sync has filled and set the style combo, and
// the shape group is formed after the first latch.
SelFormToolModeDlg::SelFormToolModeDlg(std::function<int()> toolShape, std::function<void(int)> setToolShape,
                                       GcComponent* parent)
    : ToolParamsDlg(parent), toolShape_(std::move(toolShape)), setToolShape_(std::move(setToolShape))
{
    rectButton = makeToolButton("SelRect", StrId::kPipetteSquareWave);
    rectButton->setOnClick(new GFunctor1_void<SelFormToolModeDlg, GcButton*>(this, &SelFormToolModeDlg::onRectClicked));
    ellipseButton = makeToolButton("SelEllipse", StrId::kEllipseHint);
    ellipseButton->setOnClick(
        new GFunctor1_void<SelFormToolModeDlg, GcButton*>(this, &SelFormToolModeDlg::onEllipseClicked));
    styleLabel = label(LoadRStrG(StrId::kSelFormStyle) + ":");
    styleCombo = new GcComboBox(nullptr);
    styleCombo->setSize(89, 21);
    widthLabel = label(LoadRStrG(kWidth) + ":");
    widthEdit = numEdit(1, kMaxSide, defaultFixedSide);
    heightLabel = label(LoadRStrG(kHeight) + ":");
    heightEdit = numEdit(1, kMaxSide, defaultFixedSide);
    blurLabel = label(LoadRStrG(kEdgeBlur));
    blurEdit = numEdit(0, 100, 0);
    barComponents = {rectButton, ellipseButton, makeDivider(), selNewButton, selAddButton, selSubButton,
                     makeDivider(), styleLabel, styleCombo, widthLabel, widthEdit, heightLabel, heightEdit,
                     blurLabel, blurEdit};
    // With firstShow_ set, the first showShapeSettings loads the kept defaults without first
    // saving the controls, which hold no shape's values yet.
    firstShow_ = true;
    syncWithToolMode();
    styleCombo->setOnChange(
        new GFunctor1_void<SelFormToolModeDlg, GcComboBox*>(this, &SelFormToolModeDlg::onStyleChanged));
    shapeGroup = new GcButtonGroup;
    rectButton->setGroup(shapeGroup);
    ellipseButton->setGroup(shapeGroup);
}

SelFormToolModeDlg::~SelFormToolModeDlg()
{
    // Detached first so no style change reaches onStyleChanged, which touches the size controls,
    // while they are being deleted.
    styleCombo->setOnChange(nullptr);
    // The shape group deletes itself when its last button leaves.
    for (GcComponent* c : std::initializer_list<GcComponent*>{rectButton, ellipseButton, styleLabel, styleCombo,
                                                              widthLabel, widthEdit, heightLabel, heightEdit,
                                                              blurLabel, blurEdit})
        delete c;
}

int SelFormToolModeDlg::currentShape() const
{
    // Without a toolShape callback the panel assumes the rectangle.
    return shapeIndex(toolShape_ ? toolShape_() : 0);
}

void SelFormToolModeDlg::syncWithToolMode()
{
    // Latch first, then load the values of the same shape, both read from the tool.
    latchShape(currentShape());
    showShapeSettings(currentShape());
}

void SelFormToolModeDlg::latchShape(int shape)
{
    // Latching one releases the other; releasing one would release the other too.
    (shapeIndex(shape) == 1 ? ellipseButton : rectButton)->setDown(true);
}

void SelFormToolModeDlg::showShapeSettings(int newShape)
{
    if (firstShow_) {
        firstShow_ = false;
    } else {
        // The slot is chosen by the tool's present shape, so this must run before the tool
        // switches; afterwards the old values would land in the new shape's slot.
        ShapeSettings& kept = shapeSettings[currentShape()];
        kept.selectionMode = selectionMode();
        kept.style = styleCombo->getItemIndex();
        kept.width = widthEdit->getIntValue();
        kept.height = heightEdit->getIntValue();
        kept.edgeBlur = blurEdit->getIntValue();
    }
    // Another newShape only saves; nothing is loaded, but the size controls are still updated
    // below.
    if (newShape == 0 || newShape == 1) {
        const ShapeSettings& shown = shapeSettings[newShape];
        setSelectionMode(shown.selectionMode);
        styleCombo->setItemsText(styleItems(newShape));
        // The kept style is held to the new shape's list: shapeSettings is public, so a 3 kept for
        // the ellipse shows as 1.
        styleCombo->setItemIndex(std::clamp(shown.style, 0, styleCount(newShape) - 1), false);
        (void)widthEdit->setValue(shown.width);
        (void)heightEdit->setValue(shown.height);
        (void)blurEdit->setValue(shown.edgeBlur);
    }
    updateSizeControls();
}

void SelFormToolModeDlg::chooseShape(int shape)
{
    // The tool keeps the shown values for its old shape before it takes the new one.
    if (setToolShape_)
        setToolShape_(shape);
    else
        showShapeSettings(shape);
    // Relayout and the optional looks hook follow in both branches, after the values have
    // switched.
    requestRelayout();
    if (toolButtonLooks().selFormShape)
        toolButtonLooks().selFormShape(shape);
}

void SelFormToolModeDlg::onRectClicked(GcButton*)
{
    chooseShape(0);
}

void SelFormToolModeDlg::onEllipseClicked(GcButton*)
{
    chooseShape(1);
}

void SelFormToolModeDlg::onStyleChanged(GcComboBox*)
{
    updateSizeControls();
}

void SelFormToolModeDlg::updateSizeControls()
{
    // Style 1 (fixed size) enables both edits, 2 (rows) only the height, 3 (columns) only the
    // width, 0 neither.
    const int s = style();
    const bool width = s == 1 || s == 3;
    const bool height = s == 1 || s == 2;
    widthLabel->setEnabled(width);
    widthEdit->setEnabled(width);
    heightLabel->setEnabled(height);
    heightEdit->setEnabled(height);
    requestRelayout();
}

int SelFormToolModeDlg::style() const
{
    const int index = styleCombo->getItemIndex();
    // An index outside 0..3, such as -1, reads as Normal.
    return index >= 0 && index <= 3 ? index : 0;
}

int SelFormToolModeDlg::fixedWidth() const
{
    return widthEdit->getIntValue();
}

int SelFormToolModeDlg::fixedHeight() const
{
    return heightEdit->getIntValue();
}

int SelFormToolModeDlg::edgeBlur() const
{
    return blurEdit->getIntValue();
}

int SelFormToolModeDlg::style(int shape) const
{
    // shows is false until the first show and for the shape the tool isn't in, so the kept slot
    // answers then; any shape but 1 uses the rectangle's.
    return shows(shape) ? style() : shapeSettings[shapeIndex(shape)].style;
}

void SelFormToolModeDlg::setStyle(int shape, int s)
{
    // E.g. setStyle(1, 3) stores 1 and setStyle(0, -2) stores 0.
    s = std::clamp(s, 0, styleCount(shape) - 1);
    if (shows(shape)) {
        styleCombo->setItemIndex(s, false);
        // Called directly so the size edits follow the new style at once.
        updateSizeControls();
    } else {
        // Loaded into the combo when that shape is next shown.
        shapeSettings[shapeIndex(shape)].style = s;
    }
}

int SelFormToolModeDlg::fixedWidth(int shape) const
{
    return shows(shape) ? fixedWidth() : shapeSettings[shapeIndex(shape)].width;
}

int SelFormToolModeDlg::fixedHeight(int shape) const
{
    return shows(shape) ? fixedHeight() : shapeSettings[shapeIndex(shape)].height;
}

void SelFormToolModeDlg::setFixedSize(int shape, int width, int height)
{
    // E.g. 0 becomes 1 and 40000 becomes 30000, both for the shown edits and the kept slot.
    width = std::clamp(width, 1, kMaxSide);
    height = std::clamp(height, 1, kMaxSide);
    if (shows(shape)) {
        (void)widthEdit->setValue(width);
        (void)heightEdit->setValue(height);
    } else {
        shapeSettings[shapeIndex(shape)].width = width;
        shapeSettings[shapeIndex(shape)].height = height;
    }
}

int SelFormToolModeDlg::edgeBlur(int shape) const
{
    return shows(shape) ? edgeBlur() : shapeSettings[shapeIndex(shape)].edgeBlur;
}

void SelFormToolModeDlg::setEdgeBlur(int shape, int blur)
{
    // Same rule for blur: -5 becomes 0, 150 becomes 100.
    blur = std::clamp(blur, 0, 100);
    if (shows(shape))
        (void)blurEdit->setValue(blur);
    else
        shapeSettings[shapeIndex(shape)].edgeBlur = blur;
}
