// Repainting a full-HD form with 200 child controls through the platform layer (update regions,
// WM_PAINT into back buffers, Qt showing them), whole and a 100 x 100 part of it, beside Qt
// repainting the same tree of plain QWidgets (the anchor).
#include <benchmark/benchmark.h>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Paint.h"
#include "platform/win32/QtApplication.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kColumns = 20, kRows = 10;   // 200 children
constexpr int kCellW = kWidth / kColumns, kCellH = kHeight / kRows;
const TRect kPart(500, 500, 600, 600);

// What each child paints, through the layer and through Qt alike: its background, a frame and a
// bar.
class Cell : public TCustomControl {
protected:
    void Paint() override
    {
        Canvas->Brush->Color = clWhite;
        Canvas->Pen->Color = clBlack;
        Canvas->Rectangle(ClientRect());
        Canvas->Brush->Color = clBlue;
        Canvas->FillRect(TRect(4, 4, Width() - 4, 12));
    }
};

class QtCell : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.fillRect(QRect(4, 4, width() - 8, 8), Qt::blue);
    }
};

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

struct LayerForm {
    TForm form;
    std::vector<std::unique_ptr<Cell>> cells;
    LayerForm()
    {
        form.SetBounds(0, 0, kWidth, kHeight);
        for (int i = 0; i < kColumns * kRows; ++i) {
            auto c = std::make_unique<Cell>();
            c->SetBounds((i % kColumns) * kCellW, (i / kColumns) * kCellH, kCellW, kCellH);
            c->SetParent(&form);
            cells.push_back(std::move(c));
        }
        form.Show();
        settle();
    }
    // Invalidates r (form coordinates) in the form and in every child it meets, as a redraw of
    // the form with its children does.
    void invalidate(const TRect* r)
    {
        InvalidateRect(form.Handle(), r, true);
        for (auto& c : cells) {
            if (!r) {
                InvalidateRect(c->Handle(), nullptr, true);
                continue;
            }
            TRect local(r->Left - c->Left(), r->Top - c->Top(), r->Right - c->Left(), r->Bottom - c->Top());
            if (local.Right > 0 && local.Bottom > 0 && local.Left < c->Width() && local.Top < c->Height())
                InvalidateRect(c->Handle(), &local, true);
        }
    }
};

struct QtForm {
    QWidget top;
    QtForm()
    {
        top.resize(kWidth, kHeight);
        for (int i = 0; i < kColumns * kRows; ++i) {
            auto* c = new QtCell(&top);
            c->setGeometry((i % kColumns) * kCellW, (i / kColumns) * kCellH, kCellW, kCellH);
        }
        top.show();
        settle();
    }
};

} // namespace

static void BM_LayerFullRepaint(benchmark::State& state)
{
    LayerForm f;
    for (auto _ : state) {
        f.invalidate(nullptr);
        settle();
    }
}
BENCHMARK(BM_LayerFullRepaint)->Unit(benchmark::kMillisecond);

static void BM_LayerPartialRepaint100(benchmark::State& state)
{
    LayerForm f;
    for (auto _ : state) {
        f.invalidate(&kPart);
        settle();
    }
}
BENCHMARK(BM_LayerPartialRepaint100)->Unit(benchmark::kMillisecond);

static void BM_QtFullRepaint(benchmark::State& state)
{
    QtForm f;
    for (auto _ : state) {
        f.top.update();
        settle();
    }
}
BENCHMARK(BM_QtFullRepaint)->Unit(benchmark::kMillisecond);

static void BM_QtPartialRepaint100(benchmark::State& state)
{
    QtForm f;
    for (auto _ : state) {
        f.top.update(QRect(kPart.Left, kPart.Top, kPart.Width(), kPart.Height()));
        settle();
    }
}
BENCHMARK(BM_QtPartialRepaint100)->Unit(benchmark::kMillisecond);
