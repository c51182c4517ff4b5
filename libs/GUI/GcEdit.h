// Edit fields and the combo box of the toolkit: GcEdit (a one-line field in a skin frame whose
// keys and text changes reach virtual operations), GcNumEdit (a number field with a range,
// stepping and digit-only typing) and GcComboBox (a drop-down list).
#pragma once
#include "libs/GCL/GFunctor.h"
#include "libs/GUI/GcComponent.h"

#include "platform/vcl/StdCtrls.h"

class GcEdit;
class GcNumEdit;
class GcComboBox;

using CbGcNumEdit = GFunctorBase1_void<GcNumEdit*>;
using CbGcComboBox = GFunctorBase1_void<GcComboBox*>;

// The VCL edit of a GcEdit: its key messages go to the widget first, which may swallow them.
class XEdit : public TEdit {
public:
    // owner may be null: the edit then behaves as a plain borderless edit.
    explicit XEdit(GcEdit* owner);
    void EditWindowProc(TMessage& m);

private:
    GcEdit* owner;
    TWndMethod oldWindowProc;
};

class GcEdit : public GcComponent {
public:
    explicit GcEdit(GcComponent* owner);
    ~GcEdit() override;

    // The text of the edit changed (by the user or by code).
    virtual void textChanged() {}
    // A key went down, up, or typed a character (one UTF-16 unit); true swallows it.
    virtual bool keyDown(int) { return false; }
    virtual bool keyPress(char16_t) { return false; }
    virtual bool keyUp(int) { return false; }
    // The edit lost the keyboard focus.
    virtual void focusLeft() {}

    // The edit's text and Modified; the base caption is not used.
    void setCaption(const GString& text) override;
    GString getText() const;
    void paintOverlay(GCanvas* canvas) override;
    void resized() override;
    XEdit* getEdit() const { return edit; }

protected:
    XEdit* edit;
};

class GcNumEdit : public GcEdit {
public:
    explicit GcNumEdit(GcComponent* owner);
    ~GcNumEdit() override;

    double getValue() const { return value; }
    // Truncated towards zero.
    int getIntValue() const { return int(value); }
    // Clamps into the range, stores and shows the value; answers whether it was inside. No
    // callback.
    bool setValue(double v);
    // Shows the value in place of what is typed, when that differs: the text of a field left
    // empty or below its minimum becomes the clamped value. Leaving the field and Enter do it.
    void commitText();
    // Store only: neither the value nor the text changes.
    void setRange(double minimumValue, double maximumValue)
    {
        minimum = minimumValue;
        maximum = maximumValue;
    }
    void setStep(double s) { step = s; }
    double getMin() const { return minimum; }
    double getMax() const { return maximum; }
    // Called after every change by the user; owned (a callback it replaces is deleted).
    void setOnChange(CbGcNumEdit* callback);
    // Writes the value as C's "%G" into the edit.
    void showValue();

    [[nodiscard]] bool loadFromXml(const TiXmlElement* element, GDlgCompPtrMap& names) override;
    void enabledChanged() override;
    void textChanged() override;
    bool keyDown(int virtualKey) override;
    bool keyPress(char16_t c) override;
    bool keyUp(int virtualKey) override;
    void focusLeft() override;

private:
    double value = 0;
    double minimum = 0;
    double maximum = 100;
    double step = 1;
    bool updating = false;
    CbGcNumEdit* onChange = nullptr;
    int repeatCount = 0;
};

class XComboBox : public TComboBox {
public:
    XComboBox() : TComboBox(csDropDownList) {}
};

// A drop-down list, not editable unless asked. It lives on the parking window until attached to
// its host, so that items can be filled before it is shown.
class GcComboBox : public GcComponent {
public:
    explicit GcComboBox(GcComponent* owner);
    ~GcComboBox() override;

    void attachToHost();
    void resetParentWindow();
    void setOnChange(CbGcComboBox* callback);

    GString getItemsText() const;
    void setItemsText(const GString& text);
    void addItem(const GString& text);
    void removeItem(int index);
    void clearItems();
    int itemCount() const;

    int getItemIndex() const;
    GString getText() const;
    // Selects from code; the callback never runs for it, whatever notify says.
    void setItemIndex(int index, bool notify);

    void setEditable(bool on);
    void setSorted(bool on);
    void setAutoComplete(bool on);
    void setAutoDropDown(bool on);
    void setDropDownCount(int count);
    void setItemHeight(int h);

    // Editable: the text. Otherwise the first item equal to it is selected; none, nothing.
    void setCaption(const GString& text) override;
    void resized() override;
    void enabledChanged() override;
    XComboBox* getBox() const { return box; }

private:
    XComboBox* box;
    CbGcComboBox* onChange = nullptr;
    bool suppressChange = false;
};
