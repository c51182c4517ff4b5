// The base form of every effect panel: it remembers the effect, takes the panel background colour,
// builds its controls from one table of rows and loads them from the effect's parameters.
#pragma once
#include "platform/vcl/Forms.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

class EffectParam;
class InternEffect;
class TCheckBox;
class TFloatEdit;
class TIntEdit;
class TLabel;
class TRadioGroup;
class TTrackBar;
class TWinControl;

enum class PanelControl : uint8_t {
    // A caption: the text of textId followed by ":"; bounds give its top-left corner.
    Label,
    // A track bar and, unless edit is None, its number edit, both showing one parameter.
    Bar,
    // A check box captioned textId, switching a BoolParam.
    CheckBox,
    // A radio group captioned textId whose items are the lines of itemsTextId; the checked item
    // is the parameter.
    RadioGroup,
};

enum class PanelEdit : uint8_t { None, Int, Float };

struct PanelBounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// One row of a panel's table. A bar shows round(param x barScale) truncated toward zero and sets
// param = position / barScale; its edit shows the parameter itself and, when left, sets
// param = edit + editBias and moves the bar (whose own change handler follows, as on the
// platform). The edit's range is the bar's divided by barScale unless editMin < editMax.
struct PanelRow {
    PanelControl control = PanelControl::Label;
    PanelBounds bounds;
    int textId = 0;
    EffectParam* param = nullptr;
    // Bar.
    int barMin = 0;
    int barMax = 10;
    double barScale = 1;
    int lineSize = 1;
    int pageSize = 16;
    int frequency = 1;
    PanelEdit edit = PanelEdit::None;
    PanelBounds editBounds;
    int editTab = -1;
    double editMin = 0;
    double editMax = 0;
    double editBias = 0;
    // Radio group.
    int itemsTextId = 0;
    // The control the row's controls sit in (a group box, a page); null for the panel itself.
    TWinControl* parent = nullptr;

    // Rows are written as one line each in a panel's table:
    //   PanelRow::bar({0, 20, 169, 25}, fx->brightness, -255, 255).line(2).ticks(32).intEdit({164, 20, 33, 21}, 3)
    static PanelRow label(PanelBounds at, int textId);
    static PanelRow bar(PanelBounds at, EffectParam& param, int min, int max);
    static PanelRow checkBox(PanelBounds at, EffectParam& param, int textId);
    static PanelRow radioGroup(PanelBounds at, EffectParam& param, int textId, int itemsTextId);
    PanelRow scale(double barUnitsPerValue) const;
    PanelRow line(int steps) const;
    PanelRow page(int steps) const;
    PanelRow ticks(int every) const;
    PanelRow intEdit(PanelBounds at, int tab) const;
    // bias is added to the edit's value when the user leaves the edit.
    PanelRow floatEdit(PanelBounds at, int tab, double bias = 0) const;
    // The edit's range where it is not the bar's divided by the scale.
    PanelRow editRange(double min, double max) const;
    // Places the row's controls inside another control of the panel (bounds are then its own).
    PanelRow in(TWinControl* container) const;
};

class InternEffectPanel : public TForm {
public:
    // Borderless, not visible, the panel background colour, captioned with the effect's name.
    InternEffectPanel(TForm* owner, InternEffect* effect);
    ~InternEffectPanel() override;

    InternEffect* effect() const { return effect_; }
    // Loads every control of the table from the effect's parameters, without the controls' change
    // handlers writing anything back. Panels with controls of their own extend it.
    virtual void UpdateControls();
    // Removes the selection band of a track bar.
    static void HideTrackBarSelRange(TTrackBar* bar);
    // 0x00RRGGBB through the display gamma tables; the top byte becomes 0.
    uint32_t DisplayColor(uint32_t colour) const;
    // The environment's pickers.
    uint32_t PickColor(uint32_t colour);
    void PickGradient(int32_t* table256);
    // Every control handler ends here: the effect records its parameters and asks for a preview.
    void ParamsChanged();

    // The built controls of a row of the table (null where the row has none), for panels that
    // extend the handlers and for tests.
    TTrackBar* Bar(int row) const;
    TWinControl* Edit(int row) const;
    TCheckBox* CheckBox(int row) const;
    TRadioGroup* RadioGroup(int row) const;
    TLabel* Label(int row) const;

protected:
    // The one builder: makes the controls of the rows, in order, with this form as owner and
    // parent, their texts, ranges and handlers. The client size is the panel's designed one.
    void build(int clientWidth, int clientHeight, std::initializer_list<PanelRow> rows);
    bool loading() const { return loading_; }

private:
    struct Built {
        PanelRow row;
        std::unique_ptr<TWinControl> control;
        std::unique_ptr<TWinControl> edit;
    };
    void barChanged(Built& b);
    void editChanged(Built& b);
    void showInEdit(Built& b);
    void load(Built& b);

    InternEffect* effect_;
    std::vector<std::unique_ptr<Built>> built_;
    bool loading_ = false;
};
