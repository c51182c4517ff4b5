// The sequence-renaming dialog.
#include "manage/browser/BatchRenameDialog.h"

#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/NumberEdit.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/controls/FileDesc.h"

#include <algorithm>
#include <cstdio>

namespace {

// Builds and runs the rename dialog: a template field, a start number from 0 to kMaxStart kept in
// step between its edit and its arrows, and a two-column preview of old and new names. Every
// change to either field ends in UpdatePreview, which renumbers the rows with MakeName. A user
// edit of the template first passes CleanTemplate and, when that changes the text, is rewritten
// with the cursor kept in place. The rows are filled from items each time the window is shown. A
// static pointer chain, restored in the destructor, makes current() return the newest dialog.
constexpr int kMaxStart = 9999;

// The newest dialog. Each constructor puts itself here and keeps the one before in previous_.
TBatchrenaming* currentDialog = nullptr;

// How many characters of the UTF-8 text stand in its first `units` UTF-16 units: a character
// beyond the basic plane takes two units.
int charactersBefore(const std::string& text, int units)
{
    int characters = 0;
    for (std::size_t i = 0; i < text.size() && units > 0; ++characters) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // A 4-byte sequence is one character but two UTF-16 units. For example, "a😀b" with units 3
        // gives 2: 'a' uses one unit and the emoji the other two.
        units -= length == 4 ? 2 : 1;
        i += length;
    }
    return characters;
}

// The number written with at least `digits` digits, zeros in front.
std::string padded(int number, std::size_t digits)
{
    // padded(7, 3) is "007". A number longer than digits is kept whole, so padded(1234, 2) is
    // "1234".
    std::string text = std::to_string(number);
    if (text.size() < digits)
        text.insert(0, digits - text.size(), '0');
    return text;
}

// The length of the UTF-8 sequence that starts with this byte (1 for a stray continuation byte).
std::size_t sequenceLength(unsigned char lead)
{
    // Bytes 0xF8 and above, like stray continuation bytes, count as one byte on their own.
    if (lead >= 0xF0 && lead < 0xF8)
        return 4;
    if (lead >= 0xE0)
        return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

} // namespace

std::string TBatchrenaming::MakeName(const std::string& oldName, const std::string& templ, int number)
{
    // The extension runs from the last dot, so "a.tar.gz" keeps ".gz" and a name without a dot
    // gets none. For example, "IMG_1.jpg" with template "Trip_##" and number 5 gives
    // "Trip_05.jpg", and with "Trip" gives "Trip5.jpg".
    const std::size_t dot = oldName.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : oldName.substr(dot);
    std::string name;
    bool hadRun = false;
    for (std::size_t i = 0; i < templ.size();) {
        if (templ[i] != '#') {
            name += templ[i++];
            continue;
        }
        std::size_t run = 0;
        while (i + run < templ.size() && templ[i + run] == '#')
            ++run;
        name += padded(number, run);
        i += run;
        hadRun = true;
    }
    if (!hadRun)
        name += std::to_string(number);
    return name + ext;
}

std::string TBatchrenaming::CleanTemplate(const std::string& templ)
{
    std::string clean;
    for (std::size_t i = 0; i < templ.size();) {
        const unsigned char c = static_cast<unsigned char>(templ[i]);
        if (c >= 0x80) {
            // One character outside ASCII, however many bytes it takes, is one "_".
            i += std::min(sequenceLength(c), templ.size() - i);
            clean += '_';
            continue;
        }
        const bool refused = c < 32 || c == '<' || c == '>' || c == ':' || c == '"' || c == '/' || c == '\\';
        clean += refused ? '_' : char(c);
        ++i;
    }
    return clean;
}

TBatchrenaming* TBatchrenaming::current()
{
    return currentDialog;
}

// The dialog registers itself as current before building any control and keeps the previous dialog
// to restore later.
TBatchrenaming::TBatchrenaming(TForm* owner) : DialogSkinForm(owner, true), previous_(currentDialog)
{
    currentDialog = this;
    SkinForm::SetCaption(LoadRStrG(49509));
    // The client area is 269 by 325 plus the frame sizes from GetNcWidth and GetNcHeight.
    SetFormSize(GSize(269 + GetNcWidth(false), 325 + GetNcHeight(false)));
    PlaceOnMainWindow();

    group_ = std::make_unique<TGroupBox>();
    group_->SetParent(this);
    group_->SetBounds(4, 0, 265, 113);
    group_->SetText(LoadRStrG(49981).c_str());
    auto label = [this](int textId, int x, int y, int width) {
        auto l = std::make_unique<TLabel>();
        l->SetParent(group_.get());
        l->SetBounds(x, y, width, 13);
        l->SetCaption(LoadRStrG(textId).c_str());
        return l;
    };
    templateLabel_ = label(49980, 36, 28, 54);
    startLabel_ = label(50052, 48, 56, 42);
    hintLabel_ = label(50266, 16, 80, 218);

    templateEdit_ = std::make_unique<TEdit>();
    templateEdit_->SetParent(group_.get());
    templateEdit_->SetBounds(96, 24, 129, 21);
    templateEdit_->SetMaxLength(200);
    // The default template is the loaded text followed by a single "#", so each name carries its
    // number unpadded.
    templateEdit_->SetText(std::string(LoadRStrG(49781).c_str()) + "#");
    templateEdit_->OnChange = [this](TWinControl*) { TemplateEditChange(); };

    startEdit_ = std::make_unique<TIntEdit>();
    startEdit_->SetParent(group_.get());
    startEdit_->SetBounds(96, 52, 41, 21);
    startEdit_->SetMax(kMaxStart);
    startEdit_->SetPosition(0);
    startEdit_->OnChange = [this](TWinControl*) {
        // The position is copied only when it differs, so the update coming back from the other
        // control stops here.
        if (startArrows_->Position() != startEdit_->Position())
            startArrows_->SetPosition(startEdit_->Position());
        UpdatePreview();
    };

    startArrows_ = std::make_unique<TUpDown>();
    startArrows_->SetParent(group_.get());
    startArrows_->SetBounds(137, 52, 10, 21);
    startArrows_->Min = 0;
    startArrows_->Max = kMaxStart;
    startArrows_->SetPosition(0);
    // The arrows show their position in the start field; every step renumbers the preview.
    startArrows_->Associate = [this](int position) {
        if (startEdit_->Position() != position)
            startEdit_->SetPosition(position);
        UpdatePreview();
    };

    preview_ = std::make_unique<TCustomListView>();
    preview_->SetParent(this);
    preview_->SetBounds(4, 120, 265, 169);
    preview_->SetViewStyle(vsReport);
    preview_->ReadOnly = true;
    preview_->MultiSelect = false;
    TListColumn original;
    original.Caption = LoadRStrG(49222).c_str();
    original.Width = 128;
    preview_->InsertColumn(0, original);
    TListColumn renamed;
    renamed.Caption = LoadRStrG(49798).c_str();
    // The second column takes what is left of the 265-pixel width after the 128-pixel first column
    // and 4 pixels: 133.
    renamed.Width = 265 - 128 - 4;
    preview_->InsertColumn(1, renamed);

    auto makeButton = [this](int textId, int x, int width, void (TBatchrenaming::*handler)(GcButton*)) {
        auto button = std::make_unique<GcButton>(nullptr);
        button->setCaption(LoadRStrG(textId));
        button->setBounds(x, 296, width, 25);
        button->setParentWindow(this);
        button->setOnClick(new GFunctor1_void<TBatchrenaming, GcButton*>(this, handler));
        return button;
    };
    ok_ = makeButton(50106, 8, 81, &TBatchrenaming::OkClick);
    cancel_ = makeButton(49185, 96, 73, &TBatchrenaming::CancelClick);
    // Escape is bound to Cancel here and is also caught in KeyDownHook.
    cancel_->setKeyCode(int(VK_ESCAPE));
}

TBatchrenaming::~TBatchrenaming()
{
    // The buttons go before the form whose window they sit on.
    ok_.reset();
    cancel_.reset();
    // Restored only when this dialog is still the newest. If a later dialog is still registered,
    // the chain is left alone.
    if (currentDialog == this)
        currentDialog = previous_;
}

std::string TBatchrenaming::Template() const
{
    return templateEdit_->Text();
}

int TBatchrenaming::StartNumber() const
{
    return startEdit_->Position();
}

void TBatchrenaming::UpdatePreview()
{
    // Row i gets number start + i, so a start of 3 gives 3, 4, 5 down three rows. Each row's
    // caption, its old name, supplies the extension.
    int n = StartNumber();
    const std::string templ = Template();
    for (int i = 0; i < preview_->Count(); ++i, ++n) {
        TListItem* row = preview_->Item(i);
        row->SubItems.assign(1, MakeName(row->Caption, templ, n));
    }
    preview_->Invalidate();
}

void TBatchrenaming::TemplateEditChange()
{
    // Set while SetText below rewrites the field. The nested change returns here, and the outer
    // call updates the preview once.
    if (cleaning_)
        return;
    // Only user edits are cleaned. A change with Modified false goes straight to the preview.
    if (templateEdit_->Modified()) {
        const std::string text = Template();
        const std::string clean = CleanTemplate(text);
        if (clean != text) {
            // The cleaned text has one ASCII character for each character before: the cursor
            // stays after as many characters as it was.
            const int cursor = charactersBefore(text, templateEdit_->SelStart());
            cleaning_ = true;
            templateEdit_->SetText(clean);
            templateEdit_->SetModified(true);
            cleaning_ = false;
            // The cursor is placed after the flag is cleared, once the text is final.
            templateEdit_->SetSelStart(cursor);
        }
    }
    UpdatePreview();
}

void TBatchrenaming::WndProc(TMessage& m)
{
    DialogSkinForm::WndProc(m);
    // The base class handles the message first. Only a show (WParam nonzero), never a hide,
    // refills the preview.
    if (m.Msg == WM_SHOWWINDOW && m.WParam)
        FormShow();
}

void TBatchrenaming::FormShow()
{
    preview_->BeginUpdate();
    preview_->Clear();
    for (TListItem* item : items) {
        // Items no longer in a list view, or without a file description, are skipped, so the
        // preview can have fewer rows than items.
        auto* desc = item && item->ListView() ? static_cast<FileDescBase*>(item->Data) : nullptr;
        if (!desc)
            continue;
        preview_->Add()->Caption = desc->name;
    }
    preview_->EndUpdate();
    UpdatePreview();
}

void TBatchrenaming::OkClick(GcButton*)
{
    SetModalResult(mrOk);
}

void TBatchrenaming::CancelClick(GcButton*)
{
    SetModalResult(mrCancel);
}

bool TBatchrenaming::KeyDownHook(unsigned key, bool firstPress, TShiftState shift)
{
    if (key == VK_ESCAPE) {
        // Escape cancels before the base class sees the key, and the key is reported as handled.
        CancelClick();
        return true;
    }
    return DialogSkinForm::KeyDownHook(key, firstPress, shift);
}
