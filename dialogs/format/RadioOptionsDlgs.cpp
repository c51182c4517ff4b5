// The one-choice format option dialogs.
#include "dialogs/format/RadioOptionsDlgs.h"

#include "libs/GCL/GParamSet.h"
#include "libs/GCL/GStringTable.h"
#include "platform/vcl/ChoiceCtrls.h"

namespace {

// String-table ids for the captions, the group titles and the item lists.
constexpr int kMsgSettings = 49453;
constexpr int kMsgTiffOptions = 50080;
constexpr int kMsgCompression = 49643;
constexpr int kMsgOptions = 49864;
constexpr int kMsgEncoding = 49640;
constexpr int kMsgTiffItems = 50111;
constexpr int kMsgGifItems = 50113;
constexpr int kMsgPsdItems = 50112;
constexpr int kMsgPgmItems = 49237;
constexpr int kMsgPpmItems = 49238;

} // namespace

// The group sits at 8,8 with the layout's size, and its items come from the string table.
RadioOptionsDlg::RadioOptionsDlg(GParamSet& options, const GString& caption, const Layout& layout)
    : FormatOptionsDlg(options, caption, layout.clientWidth, layout.clientHeight, layout.ok, layout.cancel),
      key_(layout.key), boolValue_(layout.boolValue), group_(std::make_unique<TRadioGroup>())
{
    group_->SetText(LoadRStrG(layout.titleId).c_str());
    group_->SetBounds(8, 8, layout.groupWidth, layout.groupHeight);
    group_->SetParent(this);
    group_->SetItemsText(LoadRStrG(layout.itemsId).c_str());
    // A bool key maps false to item 0 and true to item 1. An int key is used as the index itself,
    // with 0 when the set lacks the key.
    group_->SetItemIndex(boolValue_ ? (ReadBool(key_, false) ? 1 : 0) : ReadInt(key_, 0));
}

RadioOptionsDlg::~RadioOptionsDlg() = default;

void RadioOptionsDlg::StoreOptions()
{
    const int index = group_->ItemIndex();
    // With no item selected, the set is left as it was.
    if (index < 0)
        return;
    if (boolValue_)
        Options().setBool(key_, index == 1);
    else
        Options().setInt(key_, index);
}

// The 153-wide group at x 8 leaves 8 to spare in the 169-wide client area; it is 93 high, ending
// at y 101, above the buttons at y 108.
TLoaderTIFEncOptsDlg::TLoaderTIFEncOptsDlg(GParamSet& options)
    : RadioOptionsDlg(options, LoadRStrG(kMsgTiffOptions),
                      {"Compression", false, kMsgCompression, kMsgTiffItems, 169, 140, GPoint(8, 108), GPoint(88, 108),
                       153, 93})
{
}

// The same "Compression" key as the TIFF dialog, under a different caption, title and item list.
TLoaderGIFEncOptsDlg::TLoaderGIFEncOptsDlg(GParamSet& options)
    : RadioOptionsDlg(options, LoadRStrG(kMsgSettings),
                      {"Compression", false, kMsgOptions, kMsgGifItems, 168, 136, GPoint(8, 104), GPoint(88, 104), 153,
                       81})
{
}

TLoaderPSDEncOptsDlg::TLoaderPSDEncOptsDlg(GParamSet& options)
    : RadioOptionsDlg(options, LoadRStrG(kMsgSettings),
                      {"Compression", false, kMsgOptions, kMsgPsdItems, 169, 121, GPoint(8, 88), GPoint(88, 88), 153,
                       65})
{
}

// The caption is fixed text. The mode picks the item list, and item 1 stores "BinaryEncoding" as
// true.
TLoaderPNMEncOptsDlg::TLoaderPNMEncOptsDlg(GParamSet& options, Mode mode)
    : RadioOptionsDlg(options, mode == Greymap ? "Portable Greymap" : "Portable Pixmap",
                      {"BinaryEncoding", true, kMsgEncoding, mode == Greymap ? kMsgPgmItems : kMsgPpmItems, 169, 121,
                       GPoint(8, 88), GPoint(88, 88), 153, 65})
{
}
