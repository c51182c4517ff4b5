// Printing over Qt print support: the printers of the system (CUPS) or a PDF file, the print
// dialog that chooses among them, and a job that draws 32-bit pixels onto its pages.
#pragma once
#include "platform/vcl/VclTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPaintDevice;
class QPainter;
class QPrinter;
class TPageDevice;

class TPrinter;
bool ExecutePrintDialog(TPrinter& printer, HWND owner);

class TPrinter {
public:
    // The system's default printer (none when the system has no printer).
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // The names of the system's printers.
    static std::vector<std::string> Printers();
    // Prints on the named printer from now on.
    void SetPrinterName(const std::string& name);
    std::string PrinterName() const;
    // Prints into a PDF file at the path instead of a printer ("" goes back to the printer).
    void SetOutputFile(const std::string& pdfPath);
    std::string OutputFile() const;
    // The resolution and the paper (portrait, millimetres) of the next job.
    void SetResolution(int dpi);
    void SetPaperSize(double widthMm, double heightMm);

    // Starts a job of one document; false when the printer or the file cannot take one.
    bool BeginDoc(const std::string& title);
    // Starts the next page of the running job.
    bool NewPage();
    // The first page starts with the job; each answers false when the printer failed.
    bool StartPage();
    bool EndPage();
    // Ends the job and hands it to the printer (or finishes the file); false when that failed.
    bool EndDoc();
    // Drops the running job.
    void Abort();
    bool Printing() const { return painter_ != nullptr; }

    // The device to measure fonts and lengths on (its size is the whole sheet), and the painter
    // that draws on the page while a job runs (null otherwise); origin at the sheet's top-left
    // corner, whatever margins the printer's page has. What falls on a printer's unprintable
    // edges is not printed.
    QPaintDevice* Device() const;
    QPainter* Painter() const { return painter_.get(); }
    // The same device, to lay a page out on (platform/vcl/PageDrawing.h); draw on it with a
    // TPagePainter of the printer while a job runs.
    const TPageDevice& Page() const { return *page_; }

    // The whole sheet and the resolution, in the printer's pixels.
    TRect PageRect() const;
    int DpiX() const;
    int DpiY() const;
    // Draws pixels (blue, green, red, unused; rows top first, rowWords apart) stretched into the
    // rectangle of the page. Only while a job runs.
    bool DrawPixels(const TRect& dest, const std::uint32_t* pixels, int width, int height, int rowWords);

private:
    friend bool ExecutePrintDialog(TPrinter& printer, HWND owner);
    friend bool ExecutePrinterSetup(TPrinter& printer, HWND owner);
    friend std::unique_ptr<TPrinter> CreateChosenPrinter();
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<TPageDevice> page_;
    std::unique_ptr<QPainter> painter_;
};

// Lets the user choose the printer (and how many copies) for the next job; true when
// confirmed, false when cancelled or when nobody can answer (a headless run).
bool ExecutePrintDialog(TPrinter& printer, HWND owner);

// The printer the program prints on: the system's default printer until the user confirms
// another printer or paper in the printer setup, whose choice then holds for every printer made
// later in the run. Without a system printer (and no choice) it is a PDF-file printer whose file
// is still to be named.
std::unique_ptr<TPrinter> CreateChosenPrinter();
// The printer setup: the user chooses printer, paper and orientation (no page range, no
// selection). When confirmed the choice is kept for the run and the answer is true; false when
// cancelled or when nobody can answer. Tests answer through the print dialog's hook.
bool ExecutePrinterSetup(TPrinter& printer, HWND owner);

namespace pmvcl {

// Tests answer instead of a user: the hook may set up the printer (a PDF file) and answers as
// the dialog would. An empty hook gives the real dialog back; returns the hook set before.
using PrintDialogHook = std::function<bool(TPrinter&)>;
PrintDialogHook setPrintDialogHook(PrintDialogHook hook);

// Where the printers come from: the system's (CUPS, through Qt) unless tests put another
// provider in: its names stand for the system's printers and every new TPrinter is set up by it
// as the default printer. An empty provider gives the system's back; returns the one set before.
// A printer chosen in the setup belongs to the printers it was chosen among: it is forgotten.
struct PrinterProvider {
    std::function<std::vector<std::string>()> names;
    std::function<void(TPrinter&)> setUp;
    explicit operator bool() const { return bool(names); }
};
PrinterProvider setPrinterProvider(PrinterProvider provider);
// One printer, "PDF": a PDF file at the path, 600 dpi, A4.
PrinterProvider pdfPrinterProvider(const std::string& path);
// No printer at all.
PrinterProvider noPrinterProvider();

} // namespace pmvcl
