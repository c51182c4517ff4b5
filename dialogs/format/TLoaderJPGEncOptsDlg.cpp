// The JPEG encoder options dialog.
#include "dialogs/format/TLoaderJPGEncOptsDlg.h"

#include "libs/GCL/GParamSet.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/NumberEdit.h"
#include "platform/vcl/ChoiceCtrls.h"

namespace {

// The four label captions are in kLabelTexts, and each label is placed by the kLabelPlaces entry
// at the same index; a label is 13 pixels high and as wide as its text.
constexpr int kMsgSettings = 49453;
constexpr int kMsgQuality = 49917;
constexpr int kMsgProgressive = 49916;
constexpr int kMsgKeepExif = 50167;
constexpr int kLabelTexts[4] = {49171, 50246, 50247, 50248};
constexpr int kLabelPlaces[4][2] = {{16, 16}, {16, 56}, {160, 16}, {160, 56}};

} // namespace

TLoaderJPGEncOptsDlg::TLoaderJPGEncOptsDlg(GParamSet& options)
    : FormatOptionsDlg(options, LoadRStrG(kMsgSettings), 380, 182, GPoint(108, 152), GPoint(196, 152))
{
    group_ = std::make_unique<TGroupBox>();
    group_->SetText(LoadRStrG(kMsgQuality).c_str());
    group_->SetBounds(4, 4, 373, 109);
    group_->SetParent(this);
    for (int i = 0; i < 4; ++i) {
        labels_[i] = std::make_unique<TLabel>();
        labels_[i]->SetAutoSize(true);
        labels_[i]->SetCaption(LoadRStrG(kLabelTexts[i]).c_str());
        labels_[i]->SetBounds(kLabelPlaces[i][0], kLabelPlaces[i][1], labels_[i]->Width(), 13);
        labels_[i]->SetParent(group_.get());
    }
    progressiveBox_ = std::make_unique<TCheckBox>();
    progressiveBox_->SetText(LoadRStrG(kMsgProgressive).c_str());
    progressiveBox_->SetBounds(8, 76, 200, 17);
    progressiveBox_->SetParent(group_.get());

    qualityEdit_ = std::make_unique<TIntEdit>();
    // The edit gets the bar's range, 1 to 100, so either control can hold the other's value; its
    // start of 80 is replaced from the bar further down.
    qualityEdit_->SetMin(1);
    qualityEdit_->SetMax(100);
    qualityEdit_->SetPosition(80);
    qualityEdit_->SetBounds(274, 34, 25, 21);
    qualityEdit_->SetParent(group_.get());

    // The bar lies over the group box's area but belongs to the dialog.
    qualityBar_ = std::make_unique<TTrackBar>();
    qualityBar_->SetRange(1, 100);
    // A tick every 5 positions of the 1..100 range.
    qualityBar_->SetFrequency(5);
    qualityBar_->SetTickMarks(tmBottomRight);
    qualityBar_->SetBounds(32, 34, 241, 25);
    qualityBar_->SetParent(this);

    exifBox_ = std::make_unique<TCheckBox>();
    exifBox_->SetText(LoadRStrG(kMsgKeepExif).c_str());
    exifBox_->SetBounds(8, 123, 300, 17);
    exifBox_->SetParent(this);

    // Without a stored "Quality" the bar starts at 75, not at the edit's 80; the edit then copies
    // whatever position the bar took, so both start equal.
    qualityBar_->SetPosition(ReadInt("Quality", 75));
    qualityEdit_->SetPosition(qualityBar_->Position());
    progressiveBox_->SetChecked(ReadBool("Progressive", false));
    exifBox_->SetChecked(ReadBool("HoldExif", true));

    // The handlers are attached only after the initial values are set, so setting those values
    // above runs no syncing.
    qualityBar_->OnChange = [this](TWinControl*) { QualityBarChange(); };
    qualityEdit_->OnChange = [this](TWinControl*) { QualityEditChange(); };
    // The tab order: the edit comes after the bar.
    qualityBar_->SetTabOrder(0);
}

TLoaderJPGEncOptsDlg::~TLoaderJPGEncOptsDlg()
{
    // The handlers are detached here, before the members are destroyed, so that a change raised
    // while the controls go away does not call back into the dialog.
    qualityBar_->OnChange = nullptr;
    qualityEdit_->OnChange = nullptr;
}

void TLoaderJPGEncOptsDlg::QualityBarChange()
{
    // syncing_ stops the two handlers from calling each other: the SetPosition below may raise the
    // edit's OnChange, which would set the bar again, and this guard makes that call return at
    // once.
    if (syncing_)
        return;
    syncing_ = true;
    qualityEdit_->SetPosition(qualityBar_->Position());
    syncing_ = false;
}

void TLoaderJPGEncOptsDlg::QualityEditChange()
{
    if (syncing_)
        return;
    syncing_ = true;
    qualityBar_->SetPosition(qualityEdit_->Position());
    syncing_ = false;
}

void TLoaderJPGEncOptsDlg::StoreOptions()
{
    // A number typed into the field that was not left yet is read as leaving it would.
    if (qualityEdit_->Modified())
        qualityEdit_->Perform(CM_EXIT, 0, 0);
    // The bar, not the edit, is the value stored; a number typed into the edit reaches the bar
    // through QualityEditChange.
    Options().setInt("Quality", qualityBar_->Position());
    Options().setBool("Progressive", progressiveBox_->Checked());
    Options().setBool("HoldExif", exifBox_->Checked());
}
