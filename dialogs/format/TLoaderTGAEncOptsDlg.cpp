// The Targa encoder options dialog.
#include "dialogs/format/TLoaderTGAEncOptsDlg.h"

#include "libs/GCL/GParamSet.h"
#include "libs/GCL/GStringTable.h"
#include "platform/vcl/StdCtrls.h"

namespace {

constexpr int kMsgSettings = 49453;
constexpr int kMsgRle = 49959;

} // namespace

TLoaderTGAEncOptsDlg::TLoaderTGAEncOptsDlg(GParamSet& options)
    : FormatOptionsDlg(options, LoadRStrG(kMsgSettings), 192, 69, GPoint(24, 40), GPoint(104, 40))
{
    rleBox_ = std::make_unique<TCheckBox>();
    rleBox_->SetText(LoadRStrG(kMsgRle).c_str());
    rleBox_->SetBounds(24, 12, 113, 17);
    rleBox_->SetParent(this);
    // Only 1 checks the box. Any other stored value, such as 2, shows the box unchecked, and
    // StoreOptions then writes 0.
    rleBox_->SetChecked(ReadInt("Compression", 0) == 1);
}

TLoaderTGAEncOptsDlg::~TLoaderTGAEncOptsDlg() = default;

void TLoaderTGAEncOptsDlg::StoreOptions()
{
    Options().setInt("Compression", rleBox_->Checked() ? 1 : 0);
}
