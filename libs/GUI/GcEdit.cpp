// Edit fields and the combo box of the toolkit.
#include "libs/GUI/GcEdit.h"

#include "libs/GUI/GBitmap.h"
#include "libs/GUI/GCanvas.h"
#include "libs/GUI/GcContainer.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/SkinModel.h"
#include "libs/GUI/SkinSrv.h"

#include "platform/vcl/CommonDialogs.h"
#include "platform/vcl/SysUtils.h"

#include <algorithm>
#include <cmath>

namespace {

GBitmap* controlsPart(const char* name)
{
    // Returns the first phase bitmap of a named part of the controls skin. It returns null when
    // the skin service, the controls skin or the part is missing, and callers then skip drawing
    // that part.
    SkinSrv* skins = guiContext().skinSrv;
    if (!skins || !skins->controlsSkin)
        return nullptr;
    GButtonPhases* set = skins->controlsSkin->getButtonPhases(name);
    return set ? set->phase[0] : nullptr;
}

} // namespace

// ---- XEdit --------------------------------------------------------------------------------------

XEdit::XEdit(GcEdit* ownerEdit) : owner(ownerEdit)
{
    AutoSelect = false;
    AutoSize = false;
    SetBorderStyle(bsNone);
    // The control's own window procedure is kept so that every message the owner does not handle
    // still reaches it.
    oldWindowProc = WindowProc;
    WindowProc = [this](TMessage& m) { EditWindowProc(m); };
}

void XEdit::EditWindowProc(TMessage& m)
{
    // Messages the owner reports as handled get result 0 and stop here. CM_EXIT is never marked
    // handled, so the control's own handling of leaving still runs after focusLeft.
    if (owner) {
        bool handled = false;
        switch (m.Msg) {
        case WM_KEYDOWN:
            handled = owner->keyDown(int(m.WParam));
            break;
        case WM_KEYUP:
            handled = owner->keyUp(int(m.WParam));
            break;
        case WM_CHAR:
            // The whole UTF-16 unit: a character outside Latin-1 must not pass for its low byte.
            handled = owner->keyPress(char16_t(m.WParam));
            break;
        case CM_EXIT:
            owner->focusLeft();
            break;
        default:
            break;
        }
        if (handled) {
            m.Result = 0;
            return;
        }
    }
    oldWindowProc(m);
}

// ---- GcEdit ---------------------------------------------------------------------------------------

GcEdit::GcEdit(GcComponent* owner) : GcComponent(owner), edit(new XEdit(this))
{
    // Every text change of the control, including the SetText calls made by this class, goes to
    // textChanged.
    edit->OnChange = [this](TWinControl*) { textChanged(); };
    edit->SetParent(host);
    setSize(30, 23);
}

GcEdit::~GcEdit()
{
    if (parent)
        parent->removeControl(edit);
    // The handler capturing this is cleared before the control is deleted.
    edit->OnChange = nullptr;
    delete edit;
}

void GcEdit::setCaption(const GString& text)
{
    edit->SetText(text.c_str());
    // Marks the text as modified after setting it.
    edit->SetModified(true);
}

GString GcEdit::getText() const
{
    return GString(edit->Text().c_str());
}

void GcEdit::resized()
{
    // The inner edit sits 5 pixels in from the left and top, 13 high; a 30-wide component gets a
    // 20-wide edit.
    edit->SetBounds(5, 5, getWidth() - 10, 13);
}

void GcEdit::paintOverlay(GCanvas* c)
{
    const int W = getWidth(), H = getHeight();
    // The 3-pixel end caps go at x 0 and W-3, the gradient strips run between them along the top
    // and bottom edges, and the inside is filled white.
    if (GBitmap* left = controlsPart("NeSoloLeft"))
        (void)c->drawBitmap(GPoint(0, 0), *left);
    if (GBitmap* right = controlsPart("NeSoloRight"))
        (void)c->drawBitmap(GPoint(W - 3, 0), *right);
    if (GBitmap* top = controlsPart("NeSoloGrdTop"))
        drawGradientStrip(false, *top, 3, W - 3, 0);
    if (GBitmap* bottom = controlsPart("NeSoloGrdBottom"))
        drawGradientStrip(false, *bottom, 3, W - 3, H - 3);
    (void)c->fillRect(GRect(3, 3, W - 3, H - 3), GColor(255, 255, 255, 255));
}

// ---- GcNumEdit ------------------------------------------------------------------------------------

GcNumEdit::GcNumEdit(GcComponent* owner) : GcEdit(owner)
{
    // Starts at 0 clamped into the range, so the field shows a number from the start.
    setValue(0);
}

GcNumEdit::~GcNumEdit()
{
    delete onChange;
}

void GcNumEdit::setOnChange(CbGcNumEdit* callback)
{
    replaceOwned(onChange, callback);
}

bool GcNumEdit::setValue(double v)
{
    // The result reports whether v was inside the range before clamping: with 10..100,
    // setValue(150) stores 100 and returns false.
    const bool inside = v >= minimum && v <= maximum;
    if (v > maximum)
        v = maximum;
    if (v < minimum)
        v = minimum;
    value = v;
    showValue();
    return inside;
}

void GcNumEdit::showValue()
{
    // updating makes textChanged ignore the change event that SetText raises, so the formatted
    // value is not parsed back.
    updating = true;
    edit->SetText(FormatG(value));
    edit->Update();
    updating = false;
}

bool GcNumEdit::loadFromXml(const TiXmlElement* element, GDlgCompPtrMap& names)
{
    if (!GcComponent::loadFromXml(element, names))
        return false;
    readDoubleAttribute(element, "Min", minimum);
    readDoubleAttribute(element, "Max", maximum);
    return true;
}

void GcNumEdit::enabledChanged()
{
    edit->SetEnabled(enabled);
}

void GcNumEdit::textChanged()
{
    if (updating)
        return;
    // Parsed with StrToInt, so only whole numbers are accepted. A lone "-", "-0" and empty text
    // count as 0.
    const std::string text = edit->Text();
    double typed = 0;
    if (text != "-" && text != "-0" && !text.empty()) {
        try {
            typed = StrToInt(text);
        } catch (const EConvertError&) {
            return;   // left as typed until it reads as a number
        }
    }
    if (typed > maximum) {
        (void)setValue(typed);   // no more digits can bring it back into the range
    } else {
        // Empty or below the minimum is where typing a number starts ("" before "768", "7"
        // before "75" in 10..100): the text stays as typed and the value is the clamped one,
        // shown when the field is left or Enter is pressed.
        value = std::max(typed, minimum);
    }
    if (onChange)
        (*onChange)(this);
}

// Rewrites the text only when it differs from the formatted value, leaving matching text and its
// caret alone.
void GcNumEdit::commitText()
{
    const std::string shown = FormatG(value);
    if (edit->Text() != shown)
        showValue();
}

void GcNumEdit::focusLeft()
{
    commitText();
}

// A minus sign or decimal point is refused here too. Returning true swallows the key with a beep,
// while false lets the edit insert it.
bool GcNumEdit::keyPress(char16_t c)
{
    // Digits, Backspace, the clipboard keys and Return (which confirms the number).
    if ((c >= u'0' && c <= u'9') || c == 8 || c == 3 || c == 22 || c == 24 || c == 13)
        return false;
    MessageBeep(MB_BEEP_SIMPLE);
    return true;
}

bool GcNumEdit::keyDown(int virtualKey)
{
    if (virtualKey == int(VK_RETURN)) {
        commitText();
        return false;   // the dialog's default button still sees it
    }
    if ((virtualKey != int(VK_UP) && virtualKey != int(VK_DOWN)) || step == 0)
        return false;
    const TShiftState shift = currentShiftState();
    double factor;
    // Ctrl steps by 100 and Shift by 10. Otherwise each auto-repeat raises repeatCount, and the
    // integer division makes the factor 1 for the first 49 repeats, 10 from the 50th, and 100 from
    // the 100th.
    if (shift & ssCtrl)
        factor = 100;
    else if (shift & ssShift)
        factor = 10;
    else
        factor = std::pow(10.0, double(++repeatCount / 50));
    (void)setValue(value + factor * (virtualKey == int(VK_UP) ? step : -step));
    if (onChange)
        (*onChange)(this);
    return true;
}

bool GcNumEdit::keyUp(int virtualKey)
{
    if (virtualKey != int(VK_UP) && virtualKey != int(VK_DOWN))
        return false;
    // Releasing an arrow ends the auto-repeat acceleration, so the next press steps by the plain
    // amount again.
    repeatCount = 0;
    return true;
}

// ---- GcComboBox -----------------------------------------------------------------------------------

GcComboBox::GcComboBox(GcComponent* owner) : GcComponent(owner), box(new XComboBox)
{
    box->SetStyle(csDropDownList);
    box->OnChange = [this](TWinControl*) {
        // suppressChange, set by setItemIndex, keeps programmatic selections from reaching the
        // callback.
        if (onChange && !suppressChange)
            (*onChange)(this);
    };
    box->SetDropDownCount(20);
    // The box waits on the shared parking window until attachToHost moves it to this component's
    // host.
    box->SetParent(guiContext().parkingWindow);
}

GcComboBox::~GcComboBox()
{
    if (parent)
        parent->removeControl(box);
    box->OnChange = nullptr;
    delete box;
    delete onChange;
}

void GcComboBox::attachToHost()
{
    if (box->Parent() != host)
        box->SetParent(host);
}

void GcComboBox::resetParentWindow()
{
    box->SetParent(guiContext().parkingWindow);
}

void GcComboBox::setOnChange(CbGcComboBox* callback)
{
    replaceOwned(onChange, callback);
}

GString GcComboBox::getItemsText() const { return GString(box->Items().Text().c_str()); }
void GcComboBox::setItemsText(const GString& text) { box->Items().SetText(text.c_str()); }
void GcComboBox::addItem(const GString& text) { box->Items().Add(text.c_str()); }
void GcComboBox::removeItem(int index) { box->Items().Delete(index); }
void GcComboBox::clearItems() { box->Items().Clear(); }
int GcComboBox::itemCount() const { return box->Items().Count(); }
int GcComboBox::getItemIndex() const { return box->ItemIndex(); }
GString GcComboBox::getText() const { return GString(box->GetText().c_str()); }

void GcComboBox::setItemIndex(int index, bool notify)
{
    // suppressChange stays set only for the SetItemIndex call, so any change event it raises sees
    // notify's wish.
    suppressChange = !notify;
    box->SetItemIndex(index);
    suppressChange = false;
}

void GcComboBox::setEditable(bool on) { box->SetStyle(on ? csDropDown : csDropDownList); }
void GcComboBox::setSorted(bool on) { box->SetSorted(on); }
void GcComboBox::setAutoComplete(bool on) { box->SetAutoComplete(on); }
void GcComboBox::setAutoDropDown(bool on) { box->AutoDropDown = on; }
void GcComboBox::setDropDownCount(int count) { box->SetDropDownCount(count); }
void GcComboBox::setItemHeight(int h) { box->SetItemHeight(h); }

void GcComboBox::setCaption(const GString& text)
{
    // An editable box takes any text. A list-only box selects the first matching item and
    // notifies, and text with no match leaves the selection unchanged.
    if (box->Style() == csDropDown) {
        box->SetText(text.c_str());
        return;
    }
    const int match = box->Items().IndexOf(text.c_str());
    if (match >= 0)
        setItemIndex(match, true);
}

void GcComboBox::resized()
{
    // The box fills the whole component.
    box->SetBounds(0, 0, getWidth(), getHeight());
}

void GcComboBox::enabledChanged()
{
    box->SetEnabled(enabled);
}
