// Printers, print dialog and print jobs over QPrinter, QPrintDialog and QPainter.
#include "platform/vcl/Printers.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/PageDrawing.h"
#include "platform/win32/QtApplication.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <utility>

namespace {

// Made on first use and never destroyed. It stays empty until setPrintDialogHook fills it, and
// both dialogs consult it before anything else.
pmvcl::PrintDialogHook& printHook()
{
    static auto* hook = new pmvcl::PrintDialogHook;
    return *hook;
}

// Empty until setPrinterProvider fills it. While its names are unset, Printers asks Qt and the
// constructor runs no setUp.
pmvcl::PrinterProvider& provider()
{
    static auto* p = new pmvcl::PrinterProvider;
    return *p;
}

// The byte count is passed explicitly, so the conversion does not rely on a terminating null.
QString qs(const std::string& s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The printer and paper confirmed in the printer setup, for the rest of the run.
struct PrinterChoice {
    // Stays false until a setup is confirmed. While it is false, applyChoice changes nothing and
    // new printers keep the system default.
    bool made = false;
    QPrinter::OutputFormat format = QPrinter::NativeFormat;
    QString printerName, outputFile;
    QPageLayout layout;
    int resolution = 0;
};

// The page the program draws on is the whole sheet, origin at its top-left corner: the layout
// places pictures by their distance from the paper's edges, and a page origin at the printable
// area would move them by the printer's margins (or by the margins a PDF file's page has by
// default, which no printer needs). What lies in a printer's unprintable edges is left out.
void drawOnWholeSheet(QPrinter& printer)
{
    printer.setFullPage(true);
}

PrinterChoice& choice()
{
    static auto* c = new PrinterChoice;
    return *c;
}

// Runs only after ExecutePrinterSetup was confirmed and the whole-sheet mode was set again, so the
// kept layout carries that mode.
void keepChoice(const QPrinter& printer)
{
    PrinterChoice& c = choice();
    c.made = true;
    c.format = printer.outputFormat();
    c.printerName = printer.printerName();
    c.outputFile = printer.outputFileName();
    c.layout = printer.pageLayout();
    c.resolution = printer.resolution();
}

void applyChoice(QPrinter& printer)
{
    const PrinterChoice& c = choice();
    if (!c.made)
        return;
    // For file output the name goes first and the format after it: setting the name may alter the
    // format, and the kept one must win.
    if (c.format == QPrinter::NativeFormat) {
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(c.printerName);
    } else {
        printer.setOutputFileName(c.outputFile);
        printer.setOutputFormat(c.format);
    }
    // setPageLayout replaces the whole layout, margins mode included, so the whole-sheet mode is
    // applied again after it.
    printer.setResolution(c.resolution);
    printer.setPageLayout(c.layout);
    drawOnWholeSheet(printer);
}

} // namespace

// page_ takes printer_'s raw pointer, so printer_ must be built first, as the member order
// provides. The provider's setUp runs last and may override the defaults.
TPrinter::TPrinter()
    : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)),
      page_(std::make_unique<TPageDevice>(printer_.get()))
{
    drawOnWholeSheet(*printer_);
    if (const pmvcl::PrinterProvider& p = provider(); p && p.setUp)
        p.setUp(*this);
}

// A job begun and never ended is dropped here, not handed to the printer.
TPrinter::~TPrinter()
{
    Abort();
}

std::vector<std::string> TPrinter::Printers()
{
    if (const pmvcl::PrinterProvider& p = provider())
        return p.names();
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        names.push_back(name.toStdString());
    return names;
}

// Forcing the native format leaves any earlier PDF-file output behind.
void TPrinter::SetPrinterName(const std::string& name)
{
    printer_->setOutputFormat(QPrinter::NativeFormat);
    printer_->setPrinterName(qs(name));
    drawOnWholeSheet(*printer_);
}

std::string TPrinter::PrinterName() const
{
    return printer_->printerName().toStdString();
}

// Only a non-empty path switches the format to PDF here.
void TPrinter::SetOutputFile(const std::string& pdfPath)
{
    printer_->setOutputFileName(qs(pdfPath));
    if (!pdfPath.empty())
        printer_->setOutputFormat(QPrinter::PdfFormat);
    drawOnWholeSheet(*printer_);
}

std::string TPrinter::OutputFile() const
{
    return printer_->outputFileName().toStdString();
}

void TPrinter::SetResolution(int dpi)
{
    printer_->setResolution(dpi);
}

void TPrinter::SetPaperSize(double widthMm, double heightMm)
{
    printer_->setPageSize(QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter));
}

// A second call while a job runs answers false and leaves that job alone. The painter is kept only
// once begin succeeded, so a failed start leaves Printing false.
bool TPrinter::BeginDoc(const std::string& title)
{
    if (painter_)
        return false;
    printer_->setDocName(qs(title));
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(printer_.get()))
        return false;
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter_ = std::move(painter);
    return true;
}

bool TPrinter::NewPage()
{
    return painter_ && printer_->newPage();
}

// Neither call starts or ends anything: the first page comes with begin and later ones with
// NewPage. They only report whether the printer has failed.
bool TPrinter::StartPage()
{
    return painter_ && printer_->printerState() != QPrinter::Error;
}

bool TPrinter::EndPage()
{
    return painter_ && printer_->printerState() != QPrinter::Error;
}

QPaintDevice* TPrinter::Device() const
{
    return printer_.get();
}

// The painter is dropped even when end fails, so Printing turns false either way.
bool TPrinter::EndDoc()
{
    if (!painter_)
        return false;
    const bool ended = painter_->end();
    painter_.reset();
    return ended && printer_->printerState() != QPrinter::Error;
}

// Without a running job there is nothing to drop. Otherwise the print run is aborted before the
// painter ends.
void TPrinter::Abort()
{
    if (!painter_)
        return;
    printer_->abort();
    painter_->end();
    painter_.reset();
}

// In whole-sheet mode the paint rectangle is the sheet, for example about 4961 × 7016 pixels for
// A4 at 600 dpi. Only its size is kept; the origin is zero.
TRect TPrinter::PageRect() const
{
    const QRect r = printer_->pageLayout().paintRectPixels(printer_->resolution());
    return TRect(0, 0, r.width(), r.height());
}

int TPrinter::DpiX() const
{
    return printer_->logicalDpiX();
}

int TPrinter::DpiY() const
{
    return printer_->logicalDpiY();
}

// rowWords counts 32-bit words, so width 100 with rowWords 128 gives 512 bytes per line. The image
// borrows the caller's pixels for the moment drawImage runs; RGB32 ignores the fourth byte.
bool TPrinter::DrawPixels(const TRect& dest, const std::uint32_t* pixels, int width, int height, int rowWords)
{
    if (!painter_ || !pixels || width <= 0 || height <= 0 || rowWords < width)
        return false;
    // The pixels are used where they are; the image only describes them.
    const QImage image(reinterpret_cast<const uchar*>(pixels), width, height, qsizetype(rowWords) * 4,
                       QImage::Format_RGB32);
    painter_->drawImage(QRect(dest.Left, dest.Top, dest.Width(), dest.Height()), image);
    return true;
}

// The owner's widget parents the dialog, or nothing does when owner is no known control. The
// whole-sheet mode is restored after the dialog, even when it was cancelled.
bool ExecutePrintDialog(TPrinter& printer, HWND owner)
{
    if (auto& hook = printHook())
        return hook(printer);
    if (!userCanAnswer())
        return false;
    TWinControl* ownerControl = FindControl(owner);
    QPrintDialog dialog(printer.printer_.get(), ownerControl ? ownerControl->Widget() : nullptr);
    const bool confirmed = dialog.exec() == QDialog::Accepted;
    drawOnWholeSheet(*printer.printer_);
    return confirmed;
}

// PDF is set before applyChoice, so a kept choice still overrides it.
std::unique_ptr<TPrinter> CreateChosenPrinter()
{
    auto printer = std::make_unique<TPrinter>();
    // Every desktop can print into a PDF file: without a system printer that is the printer, its
    // file named when the job is confirmed in the print dialog.
    if (TPrinter::Printers().empty())
        printer->printer_->setOutputFormat(QPrinter::PdfFormat);
    applyChoice(*printer->printer_);
    drawOnWholeSheet(*printer->printer_);
    return printer;
}

bool ExecutePrinterSetup(TPrinter& printer, HWND owner)
{
    bool confirmed = false;
    if (auto& hook = printHook()) {
        confirmed = hook(printer);
    } else if (userCanAnswer()) {
        TWinControl* ownerControl = FindControl(owner);
        QPrintDialog dialog(printer.printer_.get(), ownerControl ? ownerControl->Widget() : nullptr);
        // The setup chooses printer and paper only: printing the selection, a page range or the
        // current page are switched off.
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        confirmed = dialog.exec() == QDialog::Accepted;
    }
    drawOnWholeSheet(*printer.printer_);
    if (confirmed)
        keepChoice(*printer.printer_);
    return confirmed;
}

namespace pmvcl {

PrintDialogHook setPrintDialogHook(PrintDialogHook hook)
{
    // Returns the previous hook so a test can put it back.
    return std::exchange(printHook(), std::move(hook));
}

PrinterProvider setPrinterProvider(PrinterProvider replacement)
{
    // A choice made among the old provider's printers is cleared before the new provider takes
    // over.
    choice() = PrinterChoice();
    return std::exchange(provider(), std::move(replacement));
}

PrinterProvider pdfPrinterProvider(const std::string& path)
{
    PrinterProvider p;
    p.names = [] { return std::vector<std::string>{"PDF"}; };
    // The path is captured by value. Output file first, then 600 dpi, then 210 × 297 mm.
    p.setUp = [path](TPrinter& printer) {
        printer.SetOutputFile(path);
        printer.SetResolution(600);
        printer.SetPaperSize(210, 297);
    };
    return p;
}

PrinterProvider noPrinterProvider()
{
    PrinterProvider p;
    // names is set, so the provider counts as present and Printers answers an empty list, which
    // makes CreateChosenPrinter use PDF. Without a setUp, the constructor skips that step.
    p.names = [] { return std::vector<std::string>{}; };
    return p;
}

} // namespace pmvcl
