// Forms: top-level windows that hold controls.
#include "platform/vcl/Forms.h"

#include <QWidget>

#include <algorithm>

TForm::TForm()
{
    topLevel_ = true;
    SetVisible(false);
}

void TForm::WndProc(TMessage& m)
{
    if (m.Msg == WM_CLOSE) {
        Close();
        return;
    }
    TCustomControl::WndProc(m);
}

void TForm::TextChanged()
{
    Widget()->setWindowTitle(QString::fromStdString(Text()));
}

namespace {
void collectTabStops(const TWinControl* parent, std::vector<TWinControl*>& out)
{
    for (TWinControl* c : parent->TabList()) {
        if (c->TabStop() && c->CanFocus())
            out.push_back(c);
        if (c->Visible() && c->Enabled())
            collectTabStops(c, out);
    }
}
} // namespace

std::vector<TWinControl*> TForm::TabStops() const
{
    std::vector<TWinControl*> stops;
    collectTabStops(this, stops);
    return stops;
}

bool TForm::SelectNext(TWinControl* current, bool forward)
{
    const std::vector<TWinControl*> stops = TabStops();
    if (stops.empty())
        return false;
    const auto n = std::ptrdiff_t(stops.size());
    auto at = std::find(stops.begin(), stops.end(), current) - stops.begin();
    std::ptrdiff_t next;
    if (at == n)
        next = forward ? 0 : n - 1;
    else
        next = ((forward ? at + 1 : at - 1) + n) % n;
    stops[std::size_t(next)]->SetFocus();
    return true;
}

void TForm::UnhandledKey(TMessage& m)
{
    if (m.Msg != WM_KEYDOWN && m.Msg != WM_SYSKEYDOWN)
        return;
    bool handled = false;
    if (OnShortCut)
        OnShortCut(m, handled);
    if (!handled && m.WParam == VK_TAB) {
        const TShiftState shift = currentShiftState();
        if (!(shift & (ssCtrl | ssAlt)))
            handled = SelectNext(FindControl(GetFocus()), !(shift & ssShift));
    }
    if (handled)
        m.Result = 1;
}
