// Controls the stylize panels make in code: number edits without a bar, and the light direction
// picker with its degree edit, both tied to an effect parameter.
#pragma once
#include "platform/vcl/Controls.h"

#include <functional>
#include <memory>

class IntParam;
class TDirectionControl;
class TIntEdit;
class InternEffectPanel;

namespace stylize {

// An integer edit at the place, in the range, with its tab position.
std::unique_ptr<TIntEdit> numberEdit(TWinControl* parent, int left, int top, int width, int min, int max, int tab);

// The light direction in hundredths of a degree on a round picker and, in whole degrees, in an
// edit. Turning the picker sets the parameter and the edit; the edit, once the user changed it
// and left it, sets the parameter and the picker. Both end in the panel's ParamsChanged.
class DirectionPair {
public:
    // editMax 359 shows the direction modulo 360; 360 shows it as it is.
    DirectionPair(InternEffectPanel* panel, TWinControl* parent, IntParam& direction, int pickerLeft, int pickerTop,
                  int editLeft, int editTop, int editMax, int editTab);
    ~DirectionPair();
    // Picker and edit from the parameter.
    void update();
    TDirectionControl* Picker() const { return picker_.get(); }
    TIntEdit* Edit() const { return edit_.get(); }

private:
    int shown() const;
    InternEffectPanel* panel_;
    IntParam& direction_;
    std::unique_ptr<TDirectionControl> picker_;
    std::unique_ptr<TIntEdit> edit_;
    bool wraps_;
    bool updating_ = false;
};

} // namespace stylize
