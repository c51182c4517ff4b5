// The format option dialogs as the loader service shows them.
#pragma once

class GParamSet;
class GString;

// Shows one of the modal option dialogs of the formats on an option set and answers its modal
// result. The dialogs come with the toolkit; the loader service hands them a clone of the options
// and keeps the changes only on OK.
class FormatOptionsDialogs
{
public:
    enum Dialog : int {
        kTIFEncoder,
        kGIFEncoder,
        kJPGEncoder,
        kPPMEncoder, // the PNM dialog in pixmap mode
        kPGMEncoder, // the PNM dialog in greymap mode
        kPSDEncoder,
        kTGAEncoder,
        kPCDDecoder, // the Photo CD resolution, before loading
    };
    enum Result : int { kNotShown = 0, kOk = 1, kCancel = 2 };

    virtual ~FormatOptionsDialogs() = default;
    virtual int showModal(Dialog dialog, GParamSet &options) = 0;
    // Asks a question about a format's restriction (a warning with Yes and No) in the program's
    // own message box: kOk for Yes, kCancel for No. kNotShown when there is no such box; the
    // service then asks with the system's box.
    virtual int askToContinue(const GString &) { return kNotShown; }
};
