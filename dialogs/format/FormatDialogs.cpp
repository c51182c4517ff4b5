// The format option dialogs behind the loader service's hook.
#include "dialogs/format/FormatDialogs.h"

#include "dialogs/format/RadioOptionsDlgs.h"
#include "dialogs/format/TLoaderJPGEncOptsDlg.h"
#include "dialogs/format/TLoaderPCDDecOptsDlg.h"
#include "dialogs/format/TLoaderTGAEncOptsDlg.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GStringTable.h"
#include "ui/skin/GcMessageDlg.h"

#include <memory>

namespace {

// String-table ids for the two answers of askToContinue.
constexpr int kMsgYes = 49615;
constexpr int kMsgNo = 49789;

// PPM and PGM share one class and differ only in its mode. A value outside the cases gives null,
// and showModal then returns kCancel without showing anything.
std::unique_ptr<FormatOptionsDlg> makeDialog(FormatOptionsDialogs::Dialog dialog, GParamSet& options)
{
    switch (dialog) {
    case FormatOptionsDialogs::kTIFEncoder: return std::make_unique<TLoaderTIFEncOptsDlg>(options);
    case FormatOptionsDialogs::kGIFEncoder: return std::make_unique<TLoaderGIFEncOptsDlg>(options);
    case FormatOptionsDialogs::kJPGEncoder: return std::make_unique<TLoaderJPGEncOptsDlg>(options);
    case FormatOptionsDialogs::kPPMEncoder:
        return std::make_unique<TLoaderPNMEncOptsDlg>(options, TLoaderPNMEncOptsDlg::Pixmap);
    case FormatOptionsDialogs::kPGMEncoder:
        return std::make_unique<TLoaderPNMEncOptsDlg>(options, TLoaderPNMEncOptsDlg::Greymap);
    case FormatOptionsDialogs::kPSDEncoder: return std::make_unique<TLoaderPSDEncOptsDlg>(options);
    case FormatOptionsDialogs::kTGAEncoder: return std::make_unique<TLoaderTGAEncOptsDlg>(options);
    case FormatOptionsDialogs::kPCDDecoder: return std::make_unique<TLoaderPCDDecOptsDlg>(options);
    }
    return nullptr;
}

// Set only while showModal runs; the value it replaced is saved on the stack.
FormatOptionsDlg* shownDialog = nullptr;

} // namespace

FormatOptionsDlg* FormatDialogs::shown()
{
    return shownDialog;
}

int FormatDialogs::showModal(Dialog dialog, GParamSet& options)
{
    std::unique_ptr<FormatOptionsDlg> form = makeDialog(dialog, options);
    if (!form)
        return kCancel;
    // The outer dialog is saved and restored, so nested calls work: during an inner dialog,
    // shown() gives the inner one, and afterwards the outer one again.
    FormatOptionsDlg* const outer = shownDialog;
    shownDialog = form.get();
    const TModalResult result = form->ShowModal();
    shownDialog = outer;
    // Only OK counts; any other modal result becomes kCancel.
    return result == mrOk ? kOk : kCancel;
}

int FormatDialogs::askToContinue(const GString& text)
{
    MsgDlgButtons buttons;
    buttons.push_back(MsgDlgButton{mdYes, LoadRStrG(kMsgYes)});
    buttons.push_back(MsgDlgButton{mdNo, LoadRStrG(kMsgNo)});
    GcMessageDlg box(nullptr, text, 0, 1, buttons);
    // Anything but Yes, including closing the box, is taken as kCancel.
    return box.Execute() == mdYes ? kOk : kCancel;
}

void installFormatOptionsDialogs(LoaderSrv& loader)
{
    // One object for the whole run, so the pointer the loader keeps stays valid, and repeated
    // calls hand over the same object.
    static FormatDialogs dialogs;
    loader.setOptionsDialogs(&dialogs);
}
