// Status bar and progress bar over QLabel and QProgressBar.
#include "platform/vcl/ComCtrls.h"

#include <QLabel>
#include <QProgressBar>
#include <QString>

TStatusBar::TStatusBar() : label_(new QLabel)
{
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
    bar_->setRange(Min, Max);
    bar_->setValue(position < Min ? Min : position > Max ? Max : position);
}
