// The format option dialogs that offer one choice from a list: TIFF, GIF and Photoshop
// compression and the PPM / PGM encoding.
#pragma once
#include "dialogs/format/FormatOptionsDlg.h"

#include <memory>

class TRadioGroup;

// A radio group at 8,8 whose checked item is an option of the set: an int holding the item's
// index, or a bool (false item 0, true item 1).
class RadioOptionsDlg : public FormatOptionsDlg {
public:
    ~RadioOptionsDlg() override;
    TRadioGroup* Group() const { return group_.get(); }

protected:
    struct Layout {
        const char* key;     // the option
        bool boolValue;      // the option is a bool
        int titleId;         // the group's title
        int itemsId;         // the items, one line each
        int clientWidth, clientHeight;
        GPoint ok, cancel;
        int groupWidth, groupHeight;
    };
    RadioOptionsDlg(GParamSet& options, const GString& caption, const Layout& layout);
    // The checked item's index, or the bool item 1 stands for; nothing when no item is checked
    // (the set held a value none of the items stands for).
    void StoreOptions() override;

private:
    const char* key_;
    bool boolValue_;
    std::unique_ptr<TRadioGroup> group_;
};

// TIFF: "Uncompressed" or "Packbits" as "Compression".
class TLoaderTIFEncOptsDlg : public RadioOptionsDlg {
public:
    explicit TLoaderTIFEncOptsDlg(GParamSet& options);
};

// GIF: uncompressed, RLE or LZW as "Compression".
class TLoaderGIFEncOptsDlg : public RadioOptionsDlg {
public:
    explicit TLoaderGIFEncOptsDlg(GParamSet& options);
};

// Photoshop: uncompressed or RLE as "Compression".
class TLoaderPSDEncOptsDlg : public RadioOptionsDlg {
public:
    explicit TLoaderPSDEncOptsDlg(GParamSet& options);
};

// PPM and PGM: ASCII or binary as "BinaryEncoding".
class TLoaderPNMEncOptsDlg : public RadioOptionsDlg {
public:
    enum Mode { Pixmap, Greymap };
    TLoaderPNMEncOptsDlg(GParamSet& options, Mode mode);
};
