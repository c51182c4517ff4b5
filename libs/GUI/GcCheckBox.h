// GcCheckBox: a check box widget over a VCL check box, with a click callback and an optional
// bound observable setting that box and setting keep in step.
#pragma once
#include "libs/GCL/GFunctor.h"
#include "libs/GUI/GcComponent.h"

class GObsBool;
class GcCheckBox;
class TCheckBox;

using CbGcCheckBox = GFunctorBase1_void<GcCheckBox*>;

class GcCheckBox : public GcComponent {
public:
    explicit GcCheckBox(GcComponent* owner);
    // Withdraws the observer from a bound setting, which must still live.
    ~GcCheckBox() override;

    // Sets the box; a change runs the click callback (and writes a bound setting).
    void setChecked(bool on);
    bool isChecked() const { return checked; }
    // Called with the check box after every change of the box; owned.
    void setOnClick(CbGcCheckBox* callback);
    // Box and setting follow each other from now on; the box shows the setting's value.
    void bindValue(GObsBool* value);
    void onValueChanged(bool value);

    void setCaption(const GString& text) override;
    void setBackgroundColor(const GColor& color) override;
    void resized() override;
    void enabledChanged() override;
    TCheckBox* getBox() const { return box; }

private:
    void onBoxClick();

    bool checked = false;
    TCheckBox* box;
    GObsBool* boundValue = nullptr;
    GFunctorBase1_void<bool>* observer = nullptr;   // owned by boundValue
    CbGcCheckBox* onClick = nullptr;
};
