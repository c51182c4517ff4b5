// Group box, radio buttons, radio group and track bar over QGroupBox, QRadioButton and QSlider.
#include "platform/vcl/ChoiceCtrls.h"

#include "platform/vcl/Graphics.h"

#include <QGroupBox>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <algorithm>

namespace {

QString qs(const std::string& s)
{
    // The explicit byte count makes the whole string read as UTF-8, embedded null bytes included.
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The height of the caption line above a radio group's buttons.
constexpr int kGroupCaptionHeight = 16;

} // namespace

// ---- TGroupBox ------------------------------------------------------------------------------

TGroupBox::TGroupBox() : box_(new QGroupBox)
{
    // The frame only draws; the child controls above it take the input.
    box_->setAttribute(Qt::WA_TransparentForMouseEvents);
    adoptInner(box_, false);
}

TGroupBox::~TGroupBox()
{
    releaseInner();
}

void TGroupBox::TextChanged()
{
    box_->setTitle(qs(Text()));
}

// ---- TRadioButton ---------------------------------------------------------------------------

TRadioButton::TRadioButton() : button_(new QRadioButton)
{
    // Exclusivity is the parent control's, as on the platform this stands in for: the Qt
    // buttons each sit in their own window and know nothing of each other.
    button_->setAutoExclusive(false);
    adoptInner(button_, true);
    // With exclusivity off, a click toggles the Qt button, so a click on a checked button has just
    // unchecked it and it is checked again here.
    QObject::connect(button_, &QRadioButton::clicked, [this](bool) {
        // A click on a checked button leaves it checked.
        if (!button_->isChecked()) {
            setting_ = true;
            button_->setChecked(true);
            setting_ = false;
        }
        // Siblings are unchecked before OnClick runs, so the handler sees the group's new state.
        uncheckSiblings();
        if (OnClick)
            OnClick(this);
    });
}

TRadioButton::~TRadioButton()
{
    OnClick = nullptr;
    releaseInner();
}

bool TRadioButton::Checked() const
{
    return button_->isChecked();
}

void TRadioButton::SetChecked(bool checked)
{
    const bool was = button_->isChecked();
    // Unchecking never unchecks siblings or runs OnClick.
    button_->setChecked(checked);
    if (checked)
        uncheckSiblings();
    // OnClick runs only on a change from unchecked to checked; checking an already checked button
    // stays silent.
    if (checked && !was && OnClick)
        OnClick(this);
}

void TRadioButton::uncheckSiblings()
{
    if (!Parent())
        return;
    // Every TRadioButton child of the same parent is unchecked, whether or not a radio group made
    // it. Going through the Qt button directly means their SetChecked and OnClick do not run.
    for (TWinControl* c : Parent()->Controls())
        if (auto* other = dynamic_cast<TRadioButton*>(c); other && other != this)
            other->button_->setChecked(false);
}

void TRadioButton::KeyPress(char16_t& key)
{
    TWinControl::KeyPress(key);
    // The base handler runs first and may change the key. A space is then consumed and turned into
    // a Qt click, which runs the clicked handler above, just as a mouse click does.
    if (key == u' ') {
        key = 0;
        button_->click();
    }
}

void TRadioButton::TextChanged()
{
    button_->setText(qs(Text()));
}

// ---- TRadioGroup ----------------------------------------------------------------------------

TRadioGroup::TRadioGroup() = default;

TRadioGroup::~TRadioGroup()
{
    // Emptied before the buttons go, so an item handler that runs during teardown finds nothing to
    // call.
    OnClick = nullptr;
    clearItems();
}

void TRadioGroup::clearItems()
{
    // The group owns its buttons and deletes them itself.
    for (TRadioButton* b : buttons_)
        delete b;
    buttons_.clear();
}

void TRadioGroup::SetItemsText(const std::string& text)
{
    clearItems();
    std::vector<std::string> lines;
    std::string line;
    // "a\r\nb\n" gives the items "a" and "b", with no empty item after the final line break, while
    // "a\n\nb" keeps an empty item in the middle.
    for (char c : text) {
        if (c == '\r')
            continue;
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    for (const std::string& item : lines) {
        auto* b = new TRadioButton;
        b->SetText(item);
        b->SetParent(this);
        // Each item's click is passed on as the group's OnClick, with the group as the sender.
        b->OnClick = [this](TWinControl*) {
            if (OnClick)
                OnClick(this);
        };
        buttons_.push_back(b);
    }
    arrange();
}

std::string TRadioGroup::Item(int index) const
{
    return Button(index) ? Button(index)->Text() : std::string();
}

int TRadioGroup::ItemIndex() const
{
    // The first checked button wins; -1 when none is checked.
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->Checked())
            return int(i);
    return -1;
}

void TRadioGroup::SetItemIndex(int index)
{
    if (TRadioButton* b = Button(index)) {
        // SetChecked unchecks the other items and, when the item was not checked before, runs its
        // OnClick and so the group's.
        b->SetChecked(true);
        return;
    }
    // An index outside the items unchecks every button, and unchecking runs no OnClick.
    for (TRadioButton* b : buttons_)
        b->SetChecked(false);
}

TRadioButton* TRadioGroup::Button(int index) const
{
    return index >= 0 && index < int(buttons_.size()) ? buttons_[std::size_t(index)] : nullptr;
}

void TRadioGroup::Resize()
{
    TGroupBox::Resize();
    // Rearranges after the base Resize, so the new height is used.
    arrange();
}

// The buttons share the height below the caption evenly, each centred in its share.
void TRadioGroup::arrange()
{
    if (buttons_.empty())
        return;
    const int n = int(buttons_.size());
    // For Height 105 and three items, 105-16-4=85 gives a share of 28 and a button height of 17,
    // so the tops are 21, 49 and 77; the buttons stand 8 pixels in from each side.
    const int share = std::max(0, Height() - kGroupCaptionHeight - 4) / n;
    const int h = std::min(share, 17);
    for (int i = 0; i < n; ++i)
        buttons_[std::size_t(i)]->SetBounds(8, kGroupCaptionHeight + i * share + (share - h) / 2,
                                           std::max(0, Width() - 16), h);
}

// ---- TTrackBar ------------------------------------------------------------------------------

TTrackBar::TTrackBar() : slider_(new QSlider(Qt::Horizontal))
{
    // A new bar runs 0 to 10, with a tick on every step and one step per page key.
    slider_->setRange(0, 10);
    slider_->setTickPosition(QSlider::TicksBelow);
    slider_->setTickInterval(1);
    slider_->setPageStep(1);
    adoptInner(slider_, true);
    // valueChanged also fires for changes made by code, including clamping when the range changes.
    QObject::connect(slider_, &QSlider::valueChanged, [this](int) {
        if (OnChange)
            OnChange(this);
    });
}

TTrackBar::~TTrackBar()
{
    OnChange = nullptr;
    releaseInner();
}

int TTrackBar::Position() const
{
    return slider_->value();
}

void TTrackBar::SetPosition(int position)
{
    slider_->setValue(position);
}

int TTrackBar::Min() const
{
    return slider_->minimum();
}

int TTrackBar::Max() const
{
    return slider_->maximum();
}

void TTrackBar::SetRange(int min, int max)
{
    slider_->setRange(min, max);
}

int TTrackBar::LineSize() const
{
    return slider_->singleStep();
}

void TTrackBar::SetLineSize(int steps)
{
    slider_->setSingleStep(steps);
}

int TTrackBar::PageSize() const
{
    return slider_->pageStep();
}

void TTrackBar::SetPageSize(int steps)
{
    slider_->setPageStep(steps);
}

void TTrackBar::SetFrequency(int steps)
{
    slider_->setTickInterval(steps);
}

void TTrackBar::SetTickMarks(TTickMark marks)
{
    tickMarks_ = marks;
    showTicks();
}

void TTrackBar::SetTickStyle(TTickStyle style)
{
    tickStyle_ = style;
    showTicks();
}

void TTrackBar::showTicks()
{
    // tsNone hides the ticks whatever the marks are; tsAuto and tsManual both draw ticks at the
    // slider's tick interval.
    slider_->setTickPosition(tickStyle_ == tsNone          ? QSlider::NoTicks
                             : tickMarks_ == tmBottomRight ? QSlider::TicksBelow
                             : tickMarks_ == tmTopLeft     ? QSlider::TicksAbove
                                                           : QSlider::TicksBothSides);
}

void TTrackBar::SetOrientation(TTrackBarOrientation orientation)
{
    orientation_ = orientation;
    const bool vertical = orientation == trVertical;
    // The tick position is saved and put back around the orientation change; Qt's TicksBelow is
    // the same value as TicksRight.
    const QSlider::TickPosition ticks = slider_->tickPosition();
    slider_->setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
    // Min stands at the top and the up key moves towards it, as on the platform.
    slider_->setInvertedAppearance(vertical);
    slider_->setInvertedControls(vertical);
    slider_->setTickPosition(ticks);
}

void TTrackBar::KeyDown(std::uint16_t& key, TShiftState shift)
{
    // The base handler runs first. Only the navigation keys are forwarded to the slider and
    // consumed; every other key returns untouched.
    TWinControl::KeyDown(key, shift);
    int qtKey = 0;
    switch (key) {
    case VK_LEFT: qtKey = Qt::Key_Left; break;
    case VK_RIGHT: qtKey = Qt::Key_Right; break;
    case VK_UP: qtKey = Qt::Key_Up; break;
    case VK_DOWN: qtKey = Qt::Key_Down; break;
    case VK_HOME: qtKey = Qt::Key_Home; break;
    case VK_END: qtKey = Qt::Key_End; break;
    case VK_PRIOR: qtKey = Qt::Key_PageUp; break;
    case VK_NEXT: qtKey = Qt::Key_PageDown; break;
    default: return;
    }
    forwardKey(qtKey, shift);
    key = 0;
}

// ---- TButton, TBitBtn -----------------------------------------------------------------------

TButton::TButton() : button_(new QPushButton)
{
    adoptInner(button_, true);
    QObject::connect(button_, &QPushButton::clicked, [this](bool) {
        if (OnClick)
            OnClick(this);
    });
}

TButton::~TButton()
{
    // Emptied before the Qt button is released, so no late signal reaches the handler.
    OnClick = nullptr;
    releaseInner();
}

void TButton::Click()
{
    // Calls the handler directly, without going through the Qt button.
    if (OnClick)
        OnClick(this);
}

void TButton::KeyPress(char16_t& key)
{
    TWinControl::KeyPress(key);
    if (key == u' ') {
        key = 0;
        button_->click();
    }
}

void TButton::TextChanged()
{
    button_->setText(qs(Text()));
}

void TBitBtn::SetGlyph(TBitmap& glyph)
{
    QImage* image = glyph.Image();
    // A missing or null image clears the icon, so HasGlyph turns false.
    if (!image || image->isNull()) {
        button_->setIcon(QIcon());
        return;
    }
    const QPixmap pixmap = QPixmap::fromImage(*image);
    button_->setIcon(QIcon(pixmap));
    // The icon size is set to the picture's own size, so it shows unscaled.
    button_->setIconSize(pixmap.size());
}

bool TBitBtn::HasGlyph() const
{
    return !button_->icon().isNull();
}
