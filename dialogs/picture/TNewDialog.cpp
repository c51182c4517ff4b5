// The new-picture dialog.
#include "dialogs/picture/TNewDialog.h"

#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcEdit.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/SkinSrv.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "ui/controls/CtColorChooser.h"

#include <string>

namespace {

// String-table ids that LoadRStrG turns into the dialog's captions.
constexpr int kMsgNewImage = 49804;
constexpr int kMsgImageSize = 49318;
constexpr int kMsgWidth = 49341;
constexpr int kMsgHeight = 49579;
constexpr int kMsgPixels = 50284;
constexpr int kMsgPaperColor = 49878;
constexpr int kMsgResolution = 49242;
constexpr int kMsgDpiHorizontal = 49389;
constexpr int kMsgDpiVertical = 49391;
constexpr int kMsgDefaultSize = 50043;

// The standard sizes of the list, in its order.
constexpr int kStandardSizes[9][2] = {{32, 32},   {64, 64},   {120, 100},  {320, 200},  {640, 480},
                                      {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};

// What the last dialog confirmed with OK, for this run of the program.
struct Remembered {
    // These defaults hold until the first Confirm; standard 5 is the index of {800, 600} in
    // kStandardSizes, so the list and the fields agree at the start.
    int width = 800;
    int height = 600;
    int dpiX = 72;
    int dpiY = 72;
    std::uint32_t paper = 0xFFFFFF;
    int standard = 5;
};

// The dialog built last and not yet destroyed; the destructor clears it only while it still points
// at that dialog, so destroying an older dialog leaves a newer one registered.
TNewDialog* currentDialog = nullptr;

// A function-local static: it is created with the defaults on the first call and keeps whatever
// Confirm writes for the rest of the run.
Remembered& remembered()
{
    static Remembered values;
    return values;
}

// An integer field with range 1 to max and step 1, always 47 by 23; the range is set before the
// value.
std::unique_ptr<GcNumEdit> numberField(TWinControl* parent, int left, int top, double max, int value)
{
    auto edit = std::make_unique<GcNumEdit>(nullptr);
    edit->setRange(1, max);
    edit->setStep(1);
    edit->setBounds(left, top, 47, 23);
    edit->setParentWindow(parent);
    edit->setValue(value);
    return edit;
}

} // namespace

// The owner argument is not used.
TNewDialog::TNewDialog(TForm*)
    : OkCancelDialog(LoadRStrG(kMsgNewImage), 257, 289, GPoint(46, 256), GPoint(138, 256))
{
    sizeBox_ = std::make_unique<TGroupBox>();
    sizeBox_->SetText(LoadRStrG(kMsgImageSize).c_str());
    sizeBox_->SetBounds(8, 8, 241, 152);
    sizeBox_->SetParent(this);
    resBox_ = std::make_unique<TGroupBox>();
    resBox_->SetText(LoadRStrG(kMsgResolution).c_str());
    resBox_->SetBounds(8, 166, 241, 82);
    resBox_->SetParent(this);

    struct LabelPlace {
        TWinControl* parent;
        GString text;
        int left, top;
    };
    // Seven labels with their group box and place; the loop below creates them in this order.
    const LabelPlace places[7] = {
        {sizeBox_.get(), LoadRStrG(kMsgWidth) + ":", 16, 56},
        {sizeBox_.get(), LoadRStrG(kMsgHeight) + ":", 16, 84},
        {sizeBox_.get(), LoadRStrG(kMsgPixels), 156, 56},
        {sizeBox_.get(), LoadRStrG(kMsgPixels), 156, 84},
        {sizeBox_.get(), LoadRStrG(kMsgPaperColor) + ":", 16, 124},
        {resBox_.get(), LoadRStrG(kMsgDpiHorizontal), 90, 24},
        {resBox_.get(), LoadRStrG(kMsgDpiVertical), 90, 56},
    };
    for (int i = 0; i < 7; ++i) {
        labels_[i] = std::make_unique<TLabel>();
        labels_[i]->SetAutoSize(true);
        labels_[i]->SetCaption(places[i].text.c_str());
        // Width() is read after SetCaption, so the auto-sized width for the caption is kept and
        // only the height is forced to 15.
        labels_[i]->SetBounds(places[i].left, places[i].top, labels_[i]->Width(), 15);
        labels_[i]->SetParent(places[i].parent);
    }

    const Remembered& last = remembered();
    SkinSrv* skins = guiContext().skinSrv;
    // Without a skin service the colour chooser gets a null skin.
    paper_ = std::make_unique<CtColorChooser>(nullptr, skins ? skins->toolsToolBarButtonsSkin : nullptr);
    paper_->setPosition(120, 120);
    paper_->setParentWindow(sizeBox_.get());
    paper_->setColor(last.paper);

    // Width and height accept 1 to 32000, the resolutions 1 to 10000, each starting from the
    // remembered value.
    widthEdit_ = numberField(sizeBox_.get(), 104, 52, 32000, last.width);
    heightEdit_ = numberField(sizeBox_.get(), 104, 80, 32000, last.height);
    dpiXEdit_ = numberField(resBox_.get(), 36, 20, 10000, last.dpiX);
    dpiYEdit_ = numberField(resBox_.get(), 36, 52, 10000, last.dpiY);

    standardLabel_ = std::make_unique<TLabel>();
    standardLabel_->SetAutoSize(true);
    standardLabel_->SetCaption((LoadRStrG(kMsgDefaultSize) + ":").c_str());
    standardLabel_->SetBounds(16, 24, standardLabel_->Width(), 15);
    standardLabel_->SetParent(sizeBox_.get());
    standardBox_ = std::make_unique<TComboBox>();
    standardBox_->SetStyle(csDropDownList);
    standardBox_->SetBounds(104, 20, 121, 21);
    standardBox_->SetParent(sizeBox_.get());
    for (const auto& size : kStandardSizes)
        standardBox_->Items().Add(std::to_string(size[0]) + " x " + std::to_string(size[1]));
    // The row shows the last choice; the fields keep their own remembered values.
    standardBox_->SetItemIndex(last.standard);
    // Choosing a standard size overwrites both size fields with the table entry; for example,
    // index 4 writes 640 and 480.
    standardBox_->OnChange = [this](TWinControl*) {
        const int i = standardBox_->ItemIndex();
        const bool inTable = i >= 0 && i < 9;
        widthEdit_->setValue(inTable ? kStandardSizes[i][0] : 0);
        heightEdit_->setValue(inTable ? kStandardSizes[i][1] : 0);
    };
    // Registers this dialog for current() until it is destroyed.
    currentDialog = this;
}

TNewDialog::~TNewDialog()
{
    if (currentDialog == this)
        currentDialog = nullptr;
}

TNewDialog* TNewDialog::current()
{
    return currentDialog;
}

// The getters read the controls directly, so they show edits made since the dialog opened, not the
// remembered values.
int TNewDialog::GetWidth() const
{
    return widthEdit_->getIntValue();
}

int TNewDialog::GetHeight() const
{
    return heightEdit_->getIntValue();
}

int TNewDialog::GetDpiX() const
{
    return dpiXEdit_->getIntValue();
}

int TNewDialog::GetDpiY() const
{
    return dpiYEdit_->getIntValue();
}

std::uint32_t TNewDialog::GetPaperColor() const
{
    return paper_->getColor();
}

// Stores the current fields, colour and list index for the next dialog of this run; the index is
// stored as it is, even when the size fields were edited by hand after a choice.
void TNewDialog::Confirm()
{
    Remembered& last = remembered();
    last.width = GetWidth();
    last.height = GetHeight();
    last.dpiX = GetDpiX();
    last.dpiY = GetDpiY();
    last.paper = GetPaperColor();
    last.standard = standardBox_->ItemIndex();
}

// Restores the defaults of Remembered, that is 800 by 600 at 72 dpi with list index 5.
void TNewDialog::ResetRemembered()
{
    remembered() = Remembered();
}
