// GcCheckBox: check box widget with callback and bound setting.
#include "libs/GUI/GcCheckBox.h"

#include "libs/GCL/GObsBool.h"

#include "platform/vcl/StdCtrls.h"

namespace {
// Colour of the box until a caption, background colour or resize sets it to the component's
// effective background colour.
const TColor kNewBoxColor = 0xE3D1CA;
}

GcCheckBox::GcCheckBox(GcComponent* owner) : GcComponent(owner), box(new TCheckBox)
{
    box->SetColor(kNewBoxColor);
    // The handler captures this; the destructor clears it before deleting the box, so no click
    // runs into a check box being destroyed.
    box->OnClick = [this](TWinControl*) { onBoxClick(); };
    box->SetParent(host);
    box->SetText("");
}

GcCheckBox::~GcCheckBox()
{
    box->OnClick = nullptr;
    delete box;
    delete onClick;
    // The setting would otherwise call into a check box that is gone.
    if (boundValue)
        boundValue->removeObserver(observer);
}

void GcCheckBox::setChecked(bool on)
{
    checked = on;
    box->SetChecked(on);
}

void GcCheckBox::setOnClick(CbGcCheckBox* callback)
{
    replaceOwned(onClick, callback);
}

void GcCheckBox::bindValue(GObsBool* value)
{
    if (boundValue)
        boundValue->removeObserver(observer);
    boundValue = value;
    // The observer pointer is cleared before the null check, so unbinding with null leaves no
    // stale observer behind.
    observer = nullptr;
    if (!value)
        return;
    observer = new GFunctor1_void<GcCheckBox, bool>(this, &GcCheckBox::onValueChanged);
    value->addObserver(observer);
    // The box shows the setting's current value at once; setChecked runs no click callback.
    setChecked(value->get());
}

void GcCheckBox::onValueChanged(bool value)
{
    // Values the box already shows are skipped, so if the setting notifies back after onBoxClick
    // wrote it, nothing happens a second time.
    if (value == checked)
        return;
    checked = value;
    box->SetChecked(value);
}

void GcCheckBox::onBoxClick()
{
    // checked is taken from the box before the setting is written, so a notification back to
    // onValueChanged finds both equal.
    checked = box->Checked();
    if (onClick)
        (*onClick)(this);
    if (boundValue)
        boundValue->set(checked);
}

void GcCheckBox::setCaption(const GString& text)
{
    box->SetColor(TColor(getBackgroundColor().toColorRef()));
    box->SetText(text.c_str());
    GcComponent::setCaption(text);
}

void GcCheckBox::setBackgroundColor(const GColor& color)
{
    GcComponent::setBackgroundColor(color);
    box->SetColor(TColor(color.toColorRef()));
}

void GcCheckBox::resized()
{
    box->SetColor(TColor(getBackgroundColor().toColorRef()));
    box->SetBounds(0, 0, getWidth(), getHeight());
}

void GcCheckBox::enabledChanged()
{
    box->SetEnabled(enabled);
}
