// Status bar and progress bar over QLabel and QProgressBar.
#include "platform/vcl/ComCtrls.h"

#include <QLabel>
#include <QProgressBar>
#include <QString>

#include <algorithm>

TStatusBar::TStatusBar() : label_(new QLabel)
{
    // Mouse events pass through the label.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    label_->setContentsMargins(4, 0, 4, 0);
    adoptInner(label_, false);
}

TStatusBar::~TStatusBar()
{
    releaseInner();
}

TStatusBar* TStatusBar::CreateParented(HWND parent)
{
    // Only a handle that maps to a known control gets a bar; otherwise nothing is created.
    TWinControl* host = FindControl(parent);
    if (!host)
        return nullptr;
    auto* bar = new TStatusBar;
    bar->SetParent(host);
    return bar;
}

void TStatusBar::SetSimpleText(const std::string& text)
{
    simpleText_ = text;
    label_->setText(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

TProgressBar::TProgressBar() : bar_(new QProgressBar)
{
    bar_->setTextVisible(false);
    bar_->setRange(0, 100);
    adoptInner(bar_, false);
}

TProgressBar::~TProgressBar()
{
    releaseInner();
}

void TProgressBar::SetPosition(int position)
{
    position_ = position;
    // Min and Max are plain fields, so the range is applied again on each call. position_ keeps
    // the value as given while the bar shows it clamped: with 0 to 100, SetPosition(150) leaves
    // Position() at 150 and shows a full bar.
    bar_->setRange(Min, Max);
    bar_->setValue(position < Min ? Min : position > Max ? Max : position);
}

// ---- Page control --------------------------------------------------------------------------

TTabSheet::TTabSheet()
{
    // A new sheet stays hidden until a page control makes it the active page.
    SetVisible(false);
}

TTabSheet::~TTabSheet()
{
    // Leaving the control on destruction takes the sheet out of its page list.
    SetPageControl(nullptr);
}

void TTabSheet::SetPageControl(TPageControl* control)
{
    // Setting the same control does nothing. Otherwise the sheet leaves its old control before it
    // is appended to the new one.
    if (control == control_)
        return;
    if (control_)
        control_->remove(this);
    control_ = control;
    if (control_)
        control_->insert(this);
}

int TTabSheet::PageIndex() const
{
    if (!control_)
        return -1;
    for (int i = 0; i < control_->PageCount(); ++i)
        if (control_->Page(i) == this)
            return i;
    return -1;
}

void TTabSheet::Paint()
{
    Canvas->Brush->Style = bsSolid;
    Canvas->Brush->Color = Color();
    Canvas->FillRect(ClientRect());
}

TPageControl::TPageControl()
{
    SetBounds(0, 0, 289, 193);
}

TPageControl::~TPageControl()
{
    // Each sheet's back pointer is cleared, so a sheet that outlives the control does not call
    // remove on it later; the loop runs over a copy of the list.
    for (TTabSheet* sheet : std::vector<TTabSheet*>(pages_))
        sheet->control_ = nullptr;
}

TTabSheet* TPageControl::Page(int index) const
{
    return index >= 0 && index < PageCount() ? pages_[std::size_t(index)] : nullptr;
}

void TPageControl::insert(TTabSheet* sheet)
{
    pages_.push_back(sheet);
    sheet->SetParent(this);
    // The first sheet added to an empty control becomes the active page; any later one is hidden.
    if (active_ < 0)
        SetActivePageIndex(0);
    else
        sheet->SetVisible(false);
    arrange();
}

void TPageControl::remove(TTabSheet* sheet)
{
    // The index is found before the erase. Removing the active page of four at index 3 sets
    // active_ to -1 and then activates min(3, 2) = 2; resetting first keeps SetActivePageIndex
    // from skipping an equal index, so OnShow and OnChange fire.
    const int index = sheet->PageIndex();
    pages_.erase(pages_.begin() + index);
    sheet->SetParent(nullptr);
    if (index == active_) {
        active_ = -1;
        if (!pages_.empty())
            SetActivePageIndex(std::min(index, PageCount() - 1));
    } else if (index < active_) {
        // Removing a page before the active one shifts the active index down with it.
        --active_;
    }
    arrange();
}

void TPageControl::SetActivePageIndex(int index)
{
    // An index out of range, or the current one, changes nothing and fires no events.
    if (index < 0 || index >= PageCount() || index == active_)
        return;
    active_ = index;
    for (int i = 0; i < PageCount(); ++i)
        pages_[std::size_t(i)]->SetVisible(i == index);
    Invalidate();
    if (pages_[std::size_t(index)]->OnShow)
        pages_[std::size_t(index)]->OnShow(pages_[std::size_t(index)]);
    if (OnChange)
        OnChange(this);
}

int TPageControl::tabWidthOf(int index)
{
    if (TabWidth > 0)
        return TabWidth;
    // The caption's width plus 12 pixels of padding.
    return Canvas->TextWidth(pages_[std::size_t(index)]->Caption) + 12;
}

int TPageControl::rowCount()
{
    int rows = PageCount() > 0 ? 1 : 0, x = 2;
    for (int i = 0; i < PageCount(); ++i) {
        const int w = tabWidthOf(i);
        // A tab wraps only when it is not the first in its row, so a tab wider than the control
        // sits alone. With Width 100 and tabs 40 wide, x runs 2, 42, 82, and the third tab, with
        // 82+40 > 98, opens row 2.
        if (MultiLine && x > 2 && x + w > Width() - 2) {
            ++rows;
            x = 2;
        }
        x += w;
    }
    return rows;
}

TRect TPageControl::TabRect(int index)
{
    if (index < 0 || index >= PageCount())
        return TRect();
    // Makes the same walk as rowCount, so the tab rectangles and the page area agree; row 0 is at
    // the top.
    int row = 0, x = 2;
    for (int i = 0; i <= index; ++i) {
        const int w = tabWidthOf(i);
        if (MultiLine && x > 2 && x + w > Width() - 2) {
            ++row;
            x = 2;
        }
        if (i == index)
            return TRect(x, row * TabHeight, x + w, (row + 1) * TabHeight);
        x += w;
    }
    return TRect();
}

TRect TPageControl::PageRect()
{
    return TRect(0, rowCount() * TabHeight, Width(), Height());
}

void TPageControl::arrange()
{
    const TRect page = PageRect();
    for (TTabSheet* sheet : pages_)
        sheet->SetBounds(page.Left + 4, page.Top + 4, std::max(0, page.Width() - 8), std::max(0, page.Height() - 8));
    Invalidate();
}

void TPageControl::Resize()
{
    arrange();
    TCustomControl::Resize();
}

void TPageControl::Paint()
{
    Canvas->Brush->Style = bsSolid;
    Canvas->Brush->Color = Color();
    Canvas->FillRect(ClientRect());
    // The pen is restored after painting, so the caller's pen settings survive.
    const TPen saved = *Canvas->Pen;
    Canvas->Pen->Style = psSolid;
    Canvas->Pen->Width = 1;
    Canvas->Pen->Mode = pmCopy;
    // Highlight on the left and top, shadow on the right and bottom. An open bottom runs the sides
    // down to r.Bottom and leaves the bottom edge out, so a tab joins the page frame.
    auto raised = [this](const TRect& r, bool openBottom) {
        Canvas->Pen->Color = clBtnHighlight;
        Canvas->MoveTo(r.Left, r.Bottom - (openBottom ? 0 : 1));
        Canvas->LineTo(r.Left, r.Top);
        Canvas->LineTo(r.Right - 1, r.Top);
        Canvas->Pen->Color = clBtnShadow;
        Canvas->LineTo(r.Right - 1, r.Bottom - (openBottom ? 0 : 1));
        if (!openBottom)
            Canvas->LineTo(r.Left, r.Bottom - 1);
    };
    raised(PageRect(), false);
    for (int i = 0; i < PageCount(); ++i) {
        TRect r = TabRect(i);
        // Inactive tabs start 2 pixels lower, so the active tab stands above them.
        if (i != active_)
            r.Top += 2;
        raised(r, true);
        TTabSheet* sheet = pages_[std::size_t(i)];
        // An ImageIndex outside Images draws the caption instead.
        TBitmap* icon = sheet->ImageIndex >= 0 && sheet->ImageIndex < int(Images.size())
                            ? Images[std::size_t(sheet->ImageIndex)]
                            : nullptr;
        if (icon) {
            Canvas->Draw(r.Left + (r.Width() - icon->Width()) / 2, r.Top + (r.Height() - icon->Height()) / 2, icon);
        } else {
            Canvas->Brush->Style = bsClear;
            Canvas->Font->Color = clBtnText;
            const TSize ext = Canvas->TextExtent(sheet->Caption);
            Canvas->TextOut(r.Left + (r.Width() - ext.cx) / 2, r.Top + (r.Height() - ext.cy) / 2, sheet->Caption);
            Canvas->Brush->Style = bsSolid;
        }
    }
    *Canvas->Pen = saved;
}

void TPageControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft)
        for (int i = 0; i < PageCount(); ++i) {
            const TRect r = TabRect(i);
            // The hit test is half-open on the right and bottom, and the first tab that matches is
            // taken.
            if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) {
                SetActivePageIndex(i);
                break;
            }
        }
    // The base MouseDown runs for every button, on a tab or not.
    TCustomControl::MouseDown(button, shift, x, y);
}

// ---- TPanelStatusBar ---------------------------------------------------------------------------

TPanelStatusBar::TPanelStatusBar()
{
    SetHeight(20);
}

TRect TPanelStatusBar::PanelRect(int index) const
{
    int left = 0;
    // Adds the widths of the panels before this one, counting negative widths as 0.
    for (int i = 0; i < index && i < int(Panels.size()); ++i)
        left += std::max(0, Panels[std::size_t(i)].Width);
    if (index < 0 || index >= int(Panels.size()))
        return TRect(0, 0, 0, 0);
    const bool last = index == int(Panels.size()) - 1;
    // The last panel reaches the control's right edge. With widths 50, 80 and 50 and Width 300,
    // panel 0 is (1,2,49,H-1) and panel 2 is (131,2,299,H-1).
    const int right = last ? std::max(left, Width()) : left + std::max(0, Panels[std::size_t(index)].Width);
    return TRect(left + 1, 2, std::max(left + 1, right - 1), Height() - 1);
}

void TPanelStatusBar::Paint()
{
    Canvas->Brush->Style = bsSolid;
    Canvas->Brush->Color = Color();
    Canvas->FillRect(ClientRect());
    for (int i = 0; i < int(Panels.size()); ++i) {
        const TRect r = PanelRect(i);
        // A panel with no width inside its edge gets no edge and no content.
        if (r.Right <= r.Left)
            continue;
        Canvas->Pen->Style = psSolid;
        Canvas->Pen->Color = clBtnShadow;
        // A shadow on the top and left and a highlight on the bottom and right, one pixel outside
        // r, draw the sunken edge.
        Canvas->MoveTo(r.Left - 1, r.Bottom);
        Canvas->LineTo(r.Left - 1, r.Top - 1);
        Canvas->LineTo(r.Right, r.Top - 1);
        Canvas->Pen->Color = clBtnHighlight;
        Canvas->LineTo(r.Right, r.Bottom);
        Canvas->LineTo(r.Left - 1, r.Bottom);
        const TStatusPanel& p = Panels[std::size_t(i)];
        if (p.OwnerDraw) {
            // The edge is already drawn; the handler gets the inner rectangle, and without a
            // handler the panel stays blank.
            if (OnDrawPanel)
                OnDrawPanel(this, i, r);
            continue;
        }
        Canvas->Brush->Style = bsClear;
        Canvas->Font->Color = clBtnText;
        TRect text(r.Left + 2, r.Top, r.Right - 1, r.Bottom);
        // The text is inset 2 pixels on the left, centred vertically on one line, and cut with an
        // ellipsis when it does not fit.
        DrawText(Canvas, p.Text.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        Canvas->Brush->Style = bsSolid;
    }
}
