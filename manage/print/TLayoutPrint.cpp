// The print layout window: its controls and texts, its two modes, its commands, the list of
// pictures to place, and its stored settings.
#include "manage/print/TLayoutPrint.h"

#include "canvas/Shell.h"
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GIniFile.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GSysUtils.h"
#include "libs/GCL/GTmpWaitCursor.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcSystemDialogs.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/NumberEdit.h"
#include "libs/GUI/SkinModel.h"
#include "libs/GUI/SkinSrv.h"
#include "model/picture/Picture.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/CommonDialogs.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/SysUtils.h"
#include "ui/Config.h"
#include "ui/ProgressDialog.h"
#include "ui/TImageSelector.h"
#include "ui/controls/FileDesc.h"
#include "ui/controls/FileListView.h"
#include "ui/controls/OpenPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// Heights and widths of the window's fixed regions, in client pixels. Resize arranges the tool
// bar, left panel, its buttons and the bottom pages from these.
constexpr int kToolBarHeight = 33;
constexpr int kLeftWidth = 137;
constexpr int kLeftButtonsHeight = 65;
constexpr int kBottomHeight = 107;
// The font dialog measures heights in pixels of a 96-dpi screen; the layout keeps points.
constexpr int kDialogDpi = 96;

// The innermost print layout window. Each constructor makes itself current and keeps the one
// before in previous_. The destructor restores that one only if it is still current itself.
TLayoutPrint* currentWindow = nullptr;

// A string table entry as a std::string.
std::string text(int id)
{
    return LoadRStrG(id).c_str();
}

// The entry followed by a colon, as the field labels show it.
std::string colon(int id)
{
    return text(id) + ":";
}

// A LOGFONT height in points as the font dialog's screen pixels, and back; the sign (character
// or cell height) stays.
int pointsToDialog(int points)
{
    // For example, -12 points gives -16 dialog pixels, since -12 * 96 / 72 = -16. Rounding is to
    // the nearest integer, with halves going away from zero.
    return int(std::lround(points * double(kDialogDpi) / 72.0));
}

int dialogToPoints(int pixels)
{
    // For example, -16 pixels gives -12 points. A round trip can move a size: 11 points becomes 15
    // pixels, which comes back as 11.25, rounded to 11.
    return int(std::lround(pixels * 72.0 / kDialogDpi));
}

// The number in a field the user left, as typed and within the field's limits. The field keeps a
// float, which would put a length such as 25.4 mm a little below the page pixel it names.
double typedValue(const TFloatEdit& field)
{
    // The text is parsed as a double and held to the field's Min and Max. Text that does not parse
    // falls back to the field's own Position. For example, "25.4" stays 25.4 rather than the float
    // just below it.
    try {
        return std::clamp(double(StrToFloat(field.Text())), double(field.Min()), double(field.Max()));
    } catch (const EConvertError&) {
        return field.Position();
    }
}

// The lines of a text with CR LF or LF between them.
std::vector<std::string> linesOf(const std::string& s)
{
    // An empty string gives no lines, and a final newline adds no empty line after it. "a\r\nb"
    // gives "a" and "b", and "\n\n" gives two empty lines.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < s.size()) {
        std::size_t end = s.find('\n', start);
        if (end == std::string::npos)
            end = s.size();
        std::string line = s.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// A snippet of the icons skin as a bitmap of its own; null when the skin lacks it.
std::unique_ptr<TBitmap> iconBitmap(const char* name)
{
    // The snippet is drawn at the origin of a new bitmap of the snippet's size.
    SkinSrv* skins = guiContext().skinSrv;
    GBitmap* snippet = skins && skins->iconsSkin ? skins->iconsSkin->getSnippet(name) : nullptr;
    if (!snippet)
        return nullptr;
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(snippet->Width(), snippet->Height());
    bitmap->Canvas()->Draw(0, 0, snippet);
    return bitmap;
}

// Answers the skin's own snippet with no copy, or null when there is no skin service, icons skin
// or snippet of that name.
TGraphic* iconOf(const char* name)
{
    SkinSrv* skins = guiContext().skinSrv;
    return skins && skins->iconsSkin ? skins->iconsSkin->getSnippet(name) : nullptr;
}

} // namespace

TLayoutPrint* TLayoutPrint::current()
{
    return currentWindow;
}

// ---- Construction -------------------------------------------------------------------------------

TLayoutPrint::TLayoutPrint(TForm* owner) : ResizeSkinForm(owner, true), previous_(currentWindow)
{
    // The window becomes current before anything else, so code running during construction finds
    // it.
    currentWindow = this;
    SkinForm::SetCaption(GString(text(49406).c_str()));
    // With no printer chosen the layout gets a null device, and its lengths all convert to 0.
    printer_ = CreateChosenPrinter();
    layout_.setPrinter(printer_ ? &printer_->Page() : nullptr);
    {
        // Settings are read after the printer is set and before the controls are built, so the
        // controls show the stored values.
        std::unique_ptr<GIniFile> ini(guiContext().openUserIni());
        if (ini)
            layout_.readSettings(*ini);
    }
    buildControls();
    buildMenus();
    SetFormSize(GSize(713, 567));

    // While filling_ is set, the change handlers leave the layout alone, so showing stored values
    // does not write them back.
    filling_ = true;
    defaultImgText_->SetText(layout_.DefaultText);
    // Alignments are clamped to 0 to 2, the three buttons of each group.
    AlignButton(0, std::clamp(layout_.SubAlign, 0, 2))->SetDown(true);
    AlignButton(1, std::clamp(layout_.HeaderAlign, 0, 2))->SetDown(true);
    AlignButton(2, std::clamp(layout_.FooterAlign, 0, 2))->SetDown(true);
    // The item index is used directly as the unit, so item 0 is millimetres.
    unitBox_->SetItemIndex(0);
    filling_ = false;
    ShowPictureGeometry();
    // Nothing is selected yet, so the caption text and the placeholder button start disabled.
    imgTextEdit_->SetEnabled(false);
    buttons_[TagButton]->setEnabled(false);
    ShowRasterSettings();
    ShowBorderSettings();
    ShowOrderSettings();
}

TLayoutPrint::~TLayoutPrint()
{
    // The preview's handlers are cleared before the selection and pictures go, so no change fires
    // back into this window while it is being destroyed.
    preview_->OnSelectionChanged = nullptr;
    preview_->OnGeometryChanged = nullptr;
    preview_->SelectPicture(nullptr);
    layout_.ClearPictures();
    // Settings are written each time the window is destroyed, including alignments, fonts and
    // units changed while it was open.
    if (std::unique_ptr<GIniFile> ini(guiContext().openUserIni()); ini)
        layout_.writeSettings(*ini);
    pages_->OnChange = nullptr;
    // The controls go before the form whose windows they sit on.
    for (auto& b : buttons_)
        b.reset();
    thumbView_.reset();
    preview_.reset();
    // The previous window is restored only if this one is still current, so a window destroyed out
    // of order does not replace a newer current window.
    if (currentWindow == this)
        currentWindow = previous_;
}

void TLayoutPrint::buildControls()
{
    auto panel = [](TWinControl* parent) {
        auto p = std::make_unique<TCustomPanel>();
        p->SetParent(parent);
        p->SetBevelOuter(bvNone);
        return p;
    };
    toolBar_ = panel(this);
    leftPanel_ = panel(this);
    leftButtonPanel_ = panel(leftPanel_.get());
    bottomPanel_ = panel(this);

    // The preview edits this window's layout directly through a reference.
    preview_ = std::make_unique<TLayoutPreview>(layout_);
    preview_->SetParent(this);
    // Selecting a picture loads its caption template into the text field under filling_, so the
    // field's change handler does not store it back. The field and the placeholder button are then
    // enabled only when there is a record.
    preview_->OnSelectionChanged = [this](TWinControl*) {
        const bool withRecord = Selected() != nullptr;
        filling_ = true;
        imgTextEdit_->SetText(withRecord ? Selected()->captionTemplate : std::string());
        filling_ = false;
        imgTextEdit_->SetEnabled(withRecord);
        buttons_[TagButton]->setEnabled(withRecord);
        ShowPictureGeometry();
    };
    preview_->OnGeometryChanged = [this](TWinControl*) { ShowPictureGeometry(); };
    preview_->OnPictureMenu = [this](TPoint screen) { pictureMenu_.Popup(screen.X, screen.Y); };
    // Delete removes the selected picture; setting key to 0 consumes the key.
    preview_->OnKeyDown = [this](TWinControl*, std::uint16_t& key, TShiftState) {
        if (key == VK_DELETE) {
            RemoveItemClick();
            key = 0;
        }
    };
    // Each call makes a new progress dialog owned by the caller; arranging and placing use it.
    preview_->MakeProgress = [this]() -> std::unique_ptr<PM::OperationProgress> {
        auto progress = std::make_unique<TProgressDialog>(this);
        progress->SetCaption(GString(""));
        return progress;
    };
    // File pictures can be read only when a loader service exists; without one the preview has no
    // reader.
    if (guiContext().loaderSrv)
        preview_->Reader = PrintLayout::readerOf(*guiContext().loaderSrv);
    preview_->ApplySidecar = theConfig.jpx != 0;

    thumbView_ = std::make_unique<TFileListView>();
    thumbView_->SetParent(leftPanel_.get());
    thumbView_->CW_Name = 160;
    thumbView_->SetColor(clAppWorkSpace);
    // A press on an item that moves a few pixels drags the selection onto the page.
    thumbView_->DragSelectionOnMove = true;
    thumbView_->HideSelection = false;
    thumbView_->MultiSelect = true;
    thumbView_->SetShowHint(true);
    thumbView_->SetTabStop(true);
    thumbView_->SetUseAlbum(true);
    thumbView_->fileDescFactory = createFileDesc;
    thumbView_->SetThumbWidth(76);
    thumbView_->SetThumbHeight(62);
    thumbView_->SetThumbBorder(4);
    thumbView_->SetTypeFilter(6);
    thumbView_->SetSortForward(true);
    thumbView_->AttachHeader();
    thumbView_->SetThumbnailView(true);
    thumbView_->OnSelectItem = [this](TWinControl*, TListItem*) { ThumbViewChange(); };
    thumbView_->OnMouseUp = [this](TWinControl*, TMouseButton button, TShiftState, int x, int y) {
        if (button != mbRight)
            return;
        const TPoint at = thumbView_->ClientToScreen(TPoint{x, y});
        thumbPopup_.Popup(at.X, at.Y);
    };
    // Nothing can be dropped back onto the list itself.
    thumbView_->OnDragOver = [](TWinControl*, TWinControl*, int, int, bool& accept) { accept = false; };
    // Drags that start in the list are accepted by the preview as pictures to place.
    preview_->DropSource = thumbView_.get();

    // The bottom pages.
    pages_ = std::make_unique<TPageControl>();
    pages_->SetParent(bottomPanel_.get());
    // Caption string ids of the four bottom pages, in page order.
    const int sheetTexts[] = {49199, 50071, 49453, 49228};
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
        sheets_[i] = std::make_unique<TTabSheet>();
        sheets_[i]->Caption = text(sheetTexts[i]);
        sheets_[i]->SetParent(pages_.get());
        sheets_[i]->SetPageControl(pages_.get());
    }
    pages_->SetActivePageIndex(0);

    auto group = [](TWinControl* parent, int textId, int x, int y, int w, int h) {
        auto g = std::make_unique<TGroupBox>();
        g->SetParent(parent);
        g->SetBounds(x, y, w, h);
        g->SetText(text(textId));
        return g;
    };
    positionBox_ = group(sheets_[0].get(), 49908, 8, 0, 248, 76);
    textBox_ = group(sheets_[0].get(), 50071, 264, 0, 400, 76);
    defTextBox_ = group(sheets_[1].get(), 50045, 8, 0, 248, 76);
    hfBox_ = group(sheets_[1].get(), 49659, 264, 0, 440, 76);
    rasterBox_ = group(sheets_[2].get(), 49933, 8, 0, 300, 76);
    borderBox_ = group(sheets_[2].get(), 50010, 316, 0, 300, 76);
    orderBox_ = group(sheets_[3].get(), 49268, 8, 0, 540, 76);

    // Labels are kept in labels_ in the order they are made. ShowPictureGeometry enables and
    // disables labels_[0] to [3], so the four position-box labels must stay the first ones made.
    auto label = [this](TWinControl* parent, const std::string& caption, int x, int y, int w = 52) {
        auto l = std::make_unique<TLabel>();
        l->SetParent(parent);
        l->SetBounds(x, y, w, 13);
        l->SetCaption(caption.c_str());
        labels_.push_back(std::move(l));
        return labels_.back().get();
    };
    label(positionBox_.get(), "X:", 8, 24, 16);
    label(positionBox_.get(), "Y:", 8, 48, 16);
    label(positionBox_.get(), text(50263), 78, 24, 18);
    label(positionBox_.get(), text(50264), 78, 48, 18);
    label(hfBox_.get(), text(49658), 8, 20);
    label(hfBox_.get(), colon(49523), 8, 48);
    label(rasterBox_.get(), colon(49341), 8, 24);
    label(rasterBox_.get(), colon(49579), 8, 48);
    label(borderBox_.get(), colon(49688), 8, 24, 60);
    label(borderBox_.get(), colon(49813), 120, 24, 52);
    label(borderBox_.get(), colon(49942), 8, 48, 60);
    label(borderBox_.get(), colon(50116), 120, 48, 52);
    label(orderBox_.get(), colon(50207), 8, 22, 50);
    label(orderBox_.get(), colon(50028), 8, 48, 50);
    label(orderBox_.get(), colon(49582), 196, 24, 58);
    label(orderBox_.get(), colon(50144), 196, 48, 58);
    label(orderBox_.get(), text(49187), 196, 4, 58);
    // The count labels next to the track bars are owned separately, not in labels_.
    auto countLabel = [](TWinControl* parent, int y) {
        auto l = std::make_unique<TLabel>();
        l->SetParent(parent);
        l->SetBounds(174, y, 16, 13);
        return l;
    };
    lineCount_ = countLabel(orderBox_.get(), 22);
    columnCount_ = countLabel(orderBox_.get(), 48);

    // The number fields.
    struct FieldRow {
        FieldId id;
        TWinControl* parent;
        int x, y, w;
    };
    // Each number field, its group box and its bounds. The ids index fields_.
    const FieldRow fieldRows[] = {
        {XPosEdit, positionBox_.get(), 24, 20, 49},          {YPosEdit, positionBox_.get(), 24, 44, 49},
        {WidthEdit, positionBox_.get(), 96, 20, 57},         {HeightEdit, positionBox_.get(), 96, 44, 57},
        {RasterWidthEdit, rasterBox_.get(), 64, 20, 49},     {RasterHeightEdit, rasterBox_.get(), 64, 44, 49},
        {LeftBorderEdit, borderBox_.get(), 72, 20, 41},      {RightBorderEdit, borderBox_.get(), 72, 44, 41},
        {BottomBorderEdit, borderBox_.get(), 176, 44, 41},   {TopBorderEdit, borderBox_.get(), 176, 20, 41},
        {OrderHorzEdit, orderBox_.get(), 256, 20, 41},       {OrderVertEdit, orderBox_.get(), 256, 44, 41},
    };
    for (const FieldRow& r : fieldRows) {
        auto f = std::make_unique<TFloatEdit>();
        f->SetParent(r.parent);
        f->SetBounds(r.x, r.y, r.w, 21);
        f->SetTabStop(true);
        const FieldId id = r.id;
        // The id is captured by value, so each field reports itself to FieldChanged.
        f->OnChange = [this, id](TWinControl*) { FieldChanged(id); };
        fields_[id] = std::move(f);
    }
    // Position fields take -9999 to 9999 and size fields take 0 to 9999. Limits for the raster,
    // margin and spacing fields come later from applyLimits, in their group's unit.
    for (FieldId id : {XPosEdit, YPosEdit}) {
        fields_[id]->SetMax(9999);
        fields_[id]->SetMin(-9999);
    }
    for (FieldId id : {WidthEdit, HeightEdit}) {
        fields_[id]->SetMax(9999);
        fields_[id]->SetMin(0);
    }

    // The unit boxes.
    auto unitBox = [](TWinControl* parent, int x, int y) {
        auto c = std::make_unique<TComboBox>();
        c->SetParent(parent);
        c->SetStyle(csDropDownList);
        c->SetBounds(x, y, 81, 21);
        for (const std::string& line : linesOf(text(49747)))
            c->Items().Add(line);
        return c;
    };
    unitBox_ = unitBox(positionBox_.get(), 160, 20);
    // The position box's unit is only a display choice and is not stored; changing it re-shows the
    // fields.
    unitBox_->OnChange = [this](TWinControl*) { ShowPictureGeometry(); };
    rasterUnitBox_ = unitBox(rasterBox_.get(), 120, 20);
    rasterUnitBox_->OnChange = [this](TWinControl*) { UnitChanged(PrintLayout::RasterGroup, *rasterUnitBox_); };
    borderUnitBox_ = unitBox(borderBox_.get(), 224, 20);
    borderUnitBox_->SetWidth(70);
    borderUnitBox_->OnChange = [this](TWinControl*) { UnitChanged(PrintLayout::BorderGroup, *borderUnitBox_); };
    orderUnitBox_ = unitBox(orderBox_.get(), 304, 20);
    orderUnitBox_->OnChange = [this](TWinControl*) { UnitChanged(PrintLayout::OrderGroup, *orderUnitBox_); };

    // Texts.
    auto memo = [](TWinControl* parent, int x, int y, int w, int h) {
        auto m = std::make_unique<TMemo>();
        m->SetParent(parent);
        m->SetBounds(x, y, w, h);
        return m;
    };
    imgTextEdit_ = memo(textBox_.get(), 8, 16, 233, 53);
    // Ignored while filling_ is set or when nothing is selected. Otherwise the typed template is
    // stored, its placeholders are expanded into the caption, and the preview repaints.
    imgTextEdit_->OnChange = [this](TWinControl*) {
        PrintImgDef* record = Selected();
        if (filling_ || !record)
            return;
        record->captionTemplate = imgTextEdit_->Text();
        layout_.ExpandCaption(*record);
        invalidatePreview();
    };
    defaultImgText_ = memo(defTextBox_.get(), 8, 16, 232, 53);
    // The default text is stored in the layout under filling_ protection.
    defaultImgText_->OnChange = [this](TWinControl*) {
        if (!filling_)
            layout_.DefaultText = defaultImgText_->Text();
    };
    auto edit = [](TWinControl* parent, int x, int y) {
        auto e = std::make_unique<TEdit>();
        e->SetParent(parent);
        e->SetBounds(x, y, 177, 21);
        return e;
    };
    headerEdit_ = edit(hfBox_.get(), 64, 16);
    // The header and footer texts go straight into the layout on every change. They are never
    // stored in the settings file.
    headerEdit_->OnChange = [this](TWinControl*) {
        layout_.HeaderText = headerEdit_->Text();
        invalidatePreview();
    };
    footerEdit_ = edit(hfBox_.get(), 64, 44);
    footerEdit_->OnChange = [this](TWinControl*) {
        layout_.FooterText = footerEdit_->Text();
        invalidatePreview();
    };

    // The alignment buttons: captions beside the caption field, header and footer beside theirs.
    const char* alignIcons[] = {"AlignLeft", "AlignCenter", "AlignRight"};
    // Group 0 is the caption, group 1 the header and group 2 the footer. GroupIndex g + 1 makes
    // each triple exclusive, and button i of group g is at alignButtons_[g * 3 + i].
    for (int g = 0; g < 3; ++g)
        for (int i = 0; i < 3; ++i) {
            auto b = std::make_unique<TSpeedButton>();
            b->SetParent(g == 0 ? textBox_.get() : hfBox_.get());
            // Caption buttons sit at y 16 beside the caption field. Header buttons also sit at y
            // 16 and footer buttons at y 44 in the header and footer box.
            b->SetBounds(g == 0 ? 320 + i * 24 : 352 + i * 24, g == 2 ? 44 : 16, 23, 22);
            b->GroupIndex = g + 1;
            if (std::unique_ptr<TBitmap> glyph = iconBitmap(alignIcons[i]))
                b->SetGlyph(glyph.get());
            b->OnClick = [this, g, i](TWinControl*) { AlignClicked(g, i); };
            alignButtons_[std::size_t(g * 3 + i)] = std::move(b);
        }

    // The raster's check boxes.
    auto check = [](TWinControl* parent, int textId, int x, int y, int w) {
        auto c = std::make_unique<TCheckBox>();
        c->SetParent(parent);
        c->SetBounds(x, y, w, 17);
        c->SetText(text(textId));
        return c;
    };
    rasterAlignBox_ = check(rasterBox_.get(), 49223, 120, 48, 170);
    // The check box and the raster tool button show the same setting. Each handler updates the
    // other, and the tool button sets the check box under filling_ so that the box's handler stays
    // out.
    rasterAlignBox_->OnClick = [this](TWinControl*) {
        if (filling_)
            return;
        layout_.RasterAlign = rasterAlignBox_->Checked();
        tools_[RasterAlignButton]->SetDown(layout_.RasterAlign);
    };
    rasterShowBox_ = check(rasterBox_.get(), 49932, 208, 22, 90);
    rasterShowBox_->OnClick = [this](TWinControl*) {
        if (filling_)
            return;
        layout_.RasterShow = rasterShowBox_->Checked();
        invalidatePreview();
    };

    // The arrangement's track bars.
    auto bar = [](TWinControl* parent, int y) {
        auto t = std::make_unique<TTrackBar>();
        t->SetParent(parent);
        t->SetBounds(60, y, 110, 26);
        // One to eight lines or columns.
        t->SetRange(1, 8);
        t->SetFrequency(1);
        t->SetLineSize(1);
        t->SetTickMarks(tmBottomRight);
        // The selection range style is taken off the track bar's window style.
        t->SetWindowStyle(t->WindowStyle() & ~TTrackBar::kSelRangeStyle);
        return t;
    };
    lineBar_ = bar(orderBox_.get(), 14);
    // The bar's position becomes the layout's line count and its label. The arrangement uses it
    // the next time it runs.
    lineBar_->OnChange = [this](TWinControl*) {
        layout_.OrderLines = lineBar_->Position();
        lineCount_->SetCaption(std::to_string(layout_.OrderLines).c_str());
    };
    columnBar_ = bar(orderBox_.get(), 42);
    columnBar_->OnChange = [this](TWinControl*) {
        layout_.OrderColumns = columnBar_->Position();
        columnCount_->SetCaption(std::to_string(layout_.OrderColumns).c_str());
    };

    // The tool bar's speed buttons.
    struct ToolRow {
        ToolId id;
        const char* icon;
        int hint;
    };
    // Each tool button's icon and hint id. The button's x position follows from its id.
    const ToolRow toolRows[] = {{OrderButton, "Arrange", 49329},     {RasterAlignButton, "RasterAlign", 49223},
                                {PageSizeButton, "PageSize", 49527}, {ZoomInButton, "ZoomIn", 49230},
                                {ZoomOutButton, "ZoomOut", 49231}};
    for (const ToolRow& r : toolRows) {
        auto b = std::make_unique<TSpeedButton>();
        b->SetParent(toolBar_.get());
        // x = 248 + 30 × id, so id 2 sits at 308.
        b->SetBounds(248 + int(r.id) * 30, 4, 25, 25);
        b->Flat = true;
        b->SetHint(text(r.hint));
        b->SetShowHint(true);
        if (std::unique_ptr<TBitmap> glyph = iconBitmap(r.icon))
            b->SetGlyph(glyph.get());
        tools_[r.id] = std::move(b);
    }
    // Its own group with AllowAllUp makes the raster button a toggle that can be released.
    tools_[RasterAlignButton]->GroupIndex = 4;
    tools_[RasterAlignButton]->AllowAllUp = true;
    tools_[OrderButton]->OnClick = [this](TWinControl*) { NewArrangement(); };
    tools_[RasterAlignButton]->OnClick = [this](TWinControl*) {
        layout_.RasterAlign = tools_[RasterAlignButton]->Down();
        filling_ = true;
        rasterAlignBox_->SetChecked(layout_.RasterAlign);
        filling_ = false;
    };
    tools_[PageSizeButton]->OnClick = [this](TWinControl*) { preview_->ZoomPageSize(); };
    tools_[ZoomInButton]->OnClick = [this](TWinControl*) { preview_->ZoomIn(); };
    tools_[ZoomOutButton]->OnClick = [this](TWinControl*) { preview_->ZoomOut(); };

    // The skinned push buttons.
    struct ButtonRow {
        ButtonId id;
        int textId;
        const char* suffix;
        int x, y, w;
        int hint;
        const char* icon;
        TWinControl* parent;
    };
    // The id, caption id with its suffix, bounds, hint id (0 for none), icon name (null for none)
    // and parent of each push button.
    const ButtonRow buttonRows[] = {
        {PrintButton, 49401, "", 4, 2, 117, 0, "Printer", toolBar_.get()},
        {SetupButton, 49442, "", 124, 2, 117, 0, "Tool", toolBar_.get()},
        {CloseButton, 49989, "", 410, 2, 81, 0, "Exit", toolBar_.get()},
        {ArrangeButton, 49227, "", 8, 4, 113, 49253, "ArrowsRight", leftButtonPanel_.get()},
        {AddButton, 49572, "...", 8, 34, 113, 49330, "Picture", leftButtonPanel_.get()},
        {CaptionFontButton, 49992, "...", 248, 16, 65, 0, nullptr, textBox_.get()},
        {HeaderFontButton, 49992, "...", 280, 16, 65, 0, nullptr, hfBox_.get()},
        {FooterFontButton, 49992, "...", 280, 44, 65, 0, nullptr, hfBox_.get()},
        {NewArrangementButton, 49795, "", 416, 18, 113, 0, nullptr, orderBox_.get()},
        {TagButton, 0, "", 248, 44, 57, 49323, nullptr, textBox_.get()},
    };
    for (const ButtonRow& r : buttonRows) {
        // Each button is parented by setParentWindow below, not by its constructor.
        auto b = std::make_unique<GcButton>(nullptr);
        // The placeholder button's caption is the same in every language.
        b->setCaption(GString(r.textId ? (text(r.textId) + r.suffix).c_str() : "TAG >>"));
        b->setBounds(r.x, r.y, r.w, 25);
        if (r.hint)
            b->setHint(LoadRStrG(r.hint));
        if (r.icon)
            if (TGraphic* icon = iconOf(r.icon))
                b->setIcon(icon);
        b->setParentWindow(r.parent);
        // All push buttons share ToolButtonClick, which tells them apart by pointer.
        b->setOnClick(new GFunctor1_void<TLayoutPrint, GcButton*>(this, &TLayoutPrint::ToolButtonClick));
        buttons_[r.id] = std::move(b);
    }
}

void TLayoutPrint::buildMenus()
{
    // Every menu item goes through menuItems_, so MenuItem can find it again by the name given
    // here.
    auto add = [this](auto&&... args) { return menuItems_.add(std::forward<decltype(args)>(args)...); };
    TMenuItem* root = pictureMenu_.Items();
    add(root, "RemoveItem", text(49464), [this](TMenuItem*) { RemoveItemClick(); });
    TMenuItem* placement = add(root, "PlacementItem", text(49906));
    struct PlaceRow {
        const char* name;
        int textId;
        PrintLayout::Placement where;
    };
    const PlaceRow places[] = {
        {"LeftTopItem", 49691, PrintLayout::LeftTop},       {"TopItem", 49814, PrintLayout::Top},
        {"RightTopItem", 49944, PrintLayout::RightTop},     {"LeftItem", 49690, PrintLayout::Left},
        {"CenterItem", 50213, PrintLayout::Center},         {"RightItem", 49941, PrintLayout::Right},
        {"LeftBottomItem", 49693, PrintLayout::LeftBottom}, {"BottomItem", 50118, PrintLayout::Bottom},
        {"RightBottomItem", 49945, PrintLayout::RightBottom},
    };
    for (const PlaceRow& p : places) {
        const PrintLayout::Placement where = p.where;
        // The placement is captured by value for each of the nine items.
        add(placement, p.name, text(p.textId), [this, where](TMenuItem*) { PlacementClick(where); });
    }
    add(root, "PageSizeItem", text(49239), [this](TMenuItem*) { PageSizeItemClick(); });
    add(root, "KeepAspectItem", text(50011), [this](TMenuItem*) { KeepAspectItemClick(); });
    pictureMenu_.OnPopup = [this](TPopupMenu*) { PopupMenuPopup(); };

    add(thumbPopup_.Items(), "AddImgItem", text(49325), [this](TMenuItem*) { AddPictures(); });

    struct TagRow {
        const char* name;
        int textId;
        const char* placeholder;
    };
    const TagRow tags[] = {
        {"ImgNameItem", 49324, "<name>"},       {"ImgPathItem", 49363, "<path>"},
        {"ImgSizeItem", 49318, "<size>"},       {"ImgColorItem", 49480, "<colordepth>"},
        {"ImgResItem", 49242, "<resolution>"},  {"ImgDescItem", 49359, "<description>"},
    };
    for (const TagRow& t : tags) {
        const char* placeholder = t.placeholder;
        // Each placeholder is a string literal, so the captured pointer stays valid for the
        // window's lifetime.
        add(placeholderMenu_.Items(), t.name, text(t.textId), [this, placeholder](TMenuItem*) { InsertPlaceholder(placeholder); });
    }
}

// Finds an item by its name from buildMenus. FormShow and PopupMenuPopup use the result without a
// null check, so the names there must match.
TMenuItem* TLayoutPrint::MenuItem(const std::string& name) const
{
    return menuItems_.find(name);
}

// ---- Window -------------------------------------------------------------------------------------

void TLayoutPrint::Resize()
{
    ResizeSkinForm::Resize();
    // Resize can run before buildControls ends. TagButton is the last control made, so once it
    // exists every control laid out below exists too.
    if (!buttons_[TagButton])
        return;
    const int w = GetSkinClientWidth(), h = GetSkinClientHeight();
    toolBar_->SetBounds(0, 0, w, kToolBarHeight);
    // The bottom pages get 107 pixels while the window is tall enough. For h = 480 the pages start
    // at 373. For h = 100 they start at 33, under the tool bar, with 67 pixels.
    const int bottom = std::max(kToolBarHeight, h - kBottomHeight);
    bottomPanel_->SetBounds(0, bottom, w, h - bottom);
    pages_->SetBounds(0, 0, w, h - bottom);
    const TRect page = pages_->PageRect();
    for (auto& sheet : sheets_)
        sheet->SetBounds(page.Left, page.Top, page.Width(), page.Height());
    const int middle = bottom - kToolBarHeight;
    // A hidden left panel gives the preview the full width, as in single-picture mode.
    const int left = leftPanel_->Visible() ? kLeftWidth : 0;
    leftPanel_->SetBounds(0, kToolBarHeight, kLeftWidth, middle);
    // The file list fills the left panel above the two buttons at its bottom.
    thumbView_->SetBounds(0, 0, kLeftWidth, std::max(0, middle - kLeftButtonsHeight));
    leftButtonPanel_->SetBounds(0, std::max(0, middle - kLeftButtonsHeight), kLeftWidth, kLeftButtonsHeight);
    preview_->SetBounds(left, kToolBarHeight, std::max(0, w - left), middle);
}

GSizeConstraints TLayoutPrint::GetSizeLimits()
{
    GSizeConstraints limits = ResizeSkinForm::GetSizeLimits();
    // The window cannot be made smaller than 640 × 480.
    limits.minWidth = 640;
    limits.minHeight = 480;
    return limits;
}

void TLayoutPrint::WndProc(TMessage& m)
{
    ResizeSkinForm::WndProc(m);
    // FormShow runs after the base handling, every time the window is shown.
    if (m.Msg == WM_SHOWWINDOW && m.WParam)
        FormShow();
}

void TLayoutPrint::FormShow()
{
    // Single-picture mode hides the file list, the default text, the remove item, the arrangement
    // page and its tool button.
    if (SinglePicture) {
        ShowOpenPictures = false;
        leftPanel_->SetVisible(false);
        defTextBox_->SetVisible(false);
        MenuItem("RemoveItem")->Visible = false;
        // The arrangement sheet is detached only while it still belongs to the page control, so
        // showing the window again does nothing more.
        if (sheets_[3]->PageControl()) {
            sheets_[3]->SetPageControl(nullptr);
            sheets_[3]->SetVisible(false);
        }
        tools_[OrderButton]->SetVisible(false);
    }
    SelectPicture(nullptr);
    if (ShowOpenPictures)
        ListOpenPictures(*thumbView_);
    // The window takes the main window's bounds and, unless the main window is minimised, its
    // maximised or normal state.
    if (auto* main = dynamic_cast<SkinForm*>(guiContext().mainWindow); main && main != this) {
        SetBoundsRect(main->GetBoundsRect());
        if (!main->IsMinimized())
            SetWindowState(main->IsMaximized() ? swsMaximized : swsNormal);
    }
    Resize();
    // The page is fitted after Resize has given the preview its size.
    preview_->FitPage();
    // The pending picture is placed once and the pointer cleared, so a later show does not place
    // it again.
    if (PendingPicture) {
        if (PrintImgDef* record = layout_.PlacePendingPicture(PendingPicture))
            SelectPicture(record);
        PendingPicture = nullptr;
    }
    // Enables the arrange button to match the list's selection.
    ThumbViewChange();
}

void TLayoutPrint::FormClosing()
{
    // The selection is dropped before the pictures go, so nothing still shows a removed record.
    SelectPicture(nullptr);
    layout_.ClearPictures();
}

bool TLayoutPrint::KeyDownHook(unsigned key, bool firstPress, TShiftState shift)
{
    if (key == VK_DELETE) {
        RemoveItemClick();
        return true;
    }
    return ResizeSkinForm::KeyDownHook(key, firstPress, shift);
}

void TLayoutPrint::ToolButtonClick(GcButton* button)
{
    // The button's index in buttons_. A button that is not found gives ButtonCount, which reaches
    // the default case.
    int id = 0;
    while (id < ButtonCount && buttons_[std::size_t(id)].get() != button)
        ++id;
    switch (id) {
    case PrintButton: PrintButtonClick(); break;
    case SetupButton: SetupButtonClick(); break;
    case CloseButton: CloseButtonClick(); break;
    case ArrangeButton: ArrangeButtonClick(); break;
    case AddButton: AddPictures(); break;
    case CaptionFontButton: FontButtonClick(0); break;
    case HeaderFontButton: FontButtonClick(1); break;
    case FooterFontButton: FontButtonClick(2); break;
    case NewArrangementButton: NewArrangement(); break;
    case TagButton: {
        // The placeholder menu opens at the mouse cursor.
        const GPoint at = cursorPosition();
        placeholderMenu_.Popup(at.x, at.y);
        break;
    }
    default: break;
    }
}

void TLayoutPrint::invalidatePreview()
{
    preview_->InvalidateView();
}

// ---- The list of pictures -----------------------------------------------------------------------

void TLayoutPrint::AddFiles(const std::vector<std::string>& paths)
{
    // Files are added inside one update, and thumbnail loading starts once after all of them.
    thumbView_->BeginUpdate();
    for (const std::string& path : paths)
        thumbView_->AddFile(path);
    thumbView_->EndUpdate();
    thumbView_->StartThumbnailLoading();
}

void TLayoutPrint::ListOpenPictures(TFileListView& list)
{
    listOpenPictures(list);
}

void TLayoutPrint::ThumbViewChange()
{
    buttons_[ArrangeButton]->setEnabled(thumbView_->SelCount() > 0);
}

void TLayoutPrint::AddPictures()
{
    // The folder comes from the RecentFiles section's PrintLayoutPath key, and is empty when none
    // is stored.
    std::string folder;
    if (std::unique_ptr<GIniFile> ini(guiContext().openUserIni()); ini)
        folder = ini->readString("RecentFiles", "PrintLayoutPath", "").c_str();
    std::string chosenFolder;
    {
        // The selector is scoped to this block, so it is gone before the settings file is opened
        // again.
        TImageSelector selector(this, folder);
        if (selector.ShowModal() == mrOk)
            AddFiles(selector.ChosenFiles());
        chosenFolder = selector.GetFolder();
    }
    // The folder is kept whether the selector was confirmed or not.
    if (std::unique_ptr<GIniFile> ini(guiContext().openUserIni()); ini)
        (void)ini->writeString("RecentFiles", "PrintLayoutPath", chosenFolder.c_str());
}

// ---- Selection and fields -----------------------------------------------------------------------

void TLayoutPrint::SelectPicture(PrintImgDef* record)
{
    if (record == Selected()) {
        // The fields show the state even when nothing changed.
        ShowPictureGeometry();
        return;
    }
    preview_->SelectPicture(record);
}

void TLayoutPrint::ShowPictureGeometry()
{
    PrintImgDef* record = Selected();
    const bool on = record != nullptr;
    for (FieldId id : {XPosEdit, YPosEdit, WidthEdit, HeightEdit})
        fields_[id]->SetEnabled(on);
    // labels_[0] to [3] are the position box's labels.
    for (std::size_t i = 0; i < 4; ++i)
        labels_[i]->SetEnabled(on);
    unitBox_->SetEnabled(on);
    if (!record)
        return;
    // A null before and FieldCount as the typed field mean no field is excluded, so all four are
    // written.
    showGeometryFields(nullptr, FieldCount);
}

void TLayoutPrint::showGeometryFields(const PrintLayout::Fields* before, FieldId typed)
{
    using Fields = PrintLayout::Fields;
    // Each position or size field with the Fields member it shows.
    static constexpr std::pair<FieldId, double Fields::*> kShown[] = {
        {XPosEdit, &Fields::x}, {YPosEdit, &Fields::y}, {WidthEdit, &Fields::width}, {HeightEdit, &Fields::height}};
    // An unselected unit box (-1) counts as millimetres.
    const Fields now = layout_.FieldsOf(*Selected(), std::max(0, unitBox_->ItemIndex()));
    // The typed field and any value that did not change are left alone. For example, typing a
    // width with the aspect kept rewrites only the height.
    for (const auto& [id, value] : kShown)
        if (id != typed && (!before || now.*value != before->*value))
            fields_[id]->SetPosition(float(now.*value));
}

void TLayoutPrint::applyLimits(PrintLayout::Group group)
{
    // For example, margins in inches get 0 to 40 and raster sizes in millimetres get 1 to 100.
    const PrintLayout::Limits limits = PrintLayout::GroupLimits(group, layout_.GroupUnit(group));
    std::vector<FieldId> ids;
    if (group == PrintLayout::RasterGroup)
        ids = {RasterWidthEdit, RasterHeightEdit};
    else if (group == PrintLayout::BorderGroup)
        ids = {LeftBorderEdit, RightBorderEdit, BottomBorderEdit, TopBorderEdit};
    else
        ids = {OrderHorzEdit, OrderVertEdit};
    for (FieldId id : ids) {
        fields_[id]->SetMax(float(limits.high));
        fields_[id]->SetMin(float(limits.low));
    }
}

void TLayoutPrint::ShowRasterSettings()
{
    // The limits are applied before the values, so each value is measured against its new unit's
    // range. filling_ keeps the check boxes' handlers out.
    filling_ = true;
    rasterUnitBox_->SetItemIndex(layout_.RasterUnit);
    rasterAlignBox_->SetChecked(layout_.RasterAlign);
    rasterShowBox_->SetChecked(layout_.RasterShow);
    applyLimits(PrintLayout::RasterGroup);
    fields_[RasterWidthEdit]->SetPosition(float(layout_.RasterWidth));
    fields_[RasterHeightEdit]->SetPosition(float(layout_.RasterHeight));
    tools_[RasterAlignButton]->SetDown(layout_.RasterAlign);
    filling_ = false;
}

void TLayoutPrint::ShowBorderSettings()
{
    borderUnitBox_->SetItemIndex(layout_.BorderUnit);
    applyLimits(PrintLayout::BorderGroup);
    fields_[LeftBorderEdit]->SetPosition(float(layout_.BorderLeft));
    fields_[TopBorderEdit]->SetPosition(float(layout_.BorderTop));
    fields_[RightBorderEdit]->SetPosition(float(layout_.BorderRight));
    fields_[BottomBorderEdit]->SetPosition(float(layout_.BorderBottom));
}

void TLayoutPrint::ShowOrderSettings()
{
    columnBar_->SetPosition(layout_.OrderColumns);
    lineBar_->SetPosition(layout_.OrderLines);
    lineCount_->SetCaption(std::to_string(layout_.OrderLines).c_str());
    columnCount_->SetCaption(std::to_string(layout_.OrderColumns).c_str());
    orderUnitBox_->SetItemIndex(layout_.OrderUnit);
    applyLimits(PrintLayout::OrderGroup);
    fields_[OrderHorzEdit]->SetPosition(float(layout_.OrderHorz));
    fields_[OrderVertEdit]->SetPosition(float(layout_.OrderVert));
}

// An edit acts only once: the modified flag is cleared before the value is used.
void TLayoutPrint::FieldChanged(FieldId id)
{
    TFloatEdit& field = *fields_[id];
    // Only what the user typed acts.
    if (!field.Modified())
        return;
    field.SetModified(false);
    // The value as typed and clamped, not the field's float.
    const double value = typedValue(field);
    PrintImgDef* record = Selected();
    const int unit = std::max(0, unitBox_->ItemIndex());
    switch (id) {
    case XPosEdit:
    case YPosEdit:
    case WidthEdit:
    case HeightEdit: {
        if (!record)
            return;
        // The fields before the change, so showGeometryFields rewrites only what moved.
        const PrintLayout::Fields before = layout_.FieldsOf(*record, unit);
        if (id == XPosEdit)
            layout_.SetXField(*record, value, unit);
        else if (id == YPosEdit)
            layout_.SetYField(*record, value, unit);
        else if (id == WidthEdit)
            layout_.SetWidthField(*record, value, unit);
        else
            layout_.SetHeightField(*record, value, unit);
        // The field typed into keeps the user's text: the whole page pixels it became would show
        // a length a little beside it. A side that followed, with the aspect kept, is shown anew.
        showGeometryFields(&before, id);
        break;
    }
    case RasterWidthEdit: layout_.RasterWidth = value; break;
    case RasterHeightEdit: layout_.RasterHeight = value; break;
    case LeftBorderEdit:
    case RightBorderEdit:
    case TopBorderEdit:
    case BottomBorderEdit:
        (id == LeftBorderEdit    ? layout_.BorderLeft
         : id == RightBorderEdit ? layout_.BorderRight
         : id == TopBorderEdit   ? layout_.BorderTop
                                 : layout_.BorderBottom) = value;
        // A margin larger than a third of the page is cut back, and the fields then show the cut
        // value. On a page 297 mm high, a typed top margin of 150 mm becomes about 99 mm.
        if (layout_.ClampMargins())
            ShowBorderSettings();
        break;
    // The spacing acts only on the next arrangement, so the preview is not repainted.
    case OrderHorzEdit: layout_.OrderHorz = value; return;
    case OrderVertEdit: layout_.OrderVert = value; return;
    default: return;
    }
    invalidatePreview();
}

void TLayoutPrint::UnitChanged(PrintLayout::Group group, TComboBox& box)
{
    // No selection and a choice of the unit already in force change nothing. Otherwise the group's
    // values are converted and shown with the new unit's limits.
    const int unit = box.ItemIndex();
    if (unit < 0 || unit == layout_.GroupUnit(group))
        return;
    layout_.SetGroupUnit(group, unit);
    if (group == PrintLayout::RasterGroup)
        ShowRasterSettings();
    else if (group == PrintLayout::BorderGroup)
        ShowBorderSettings();
    else
        ShowOrderSettings();
}

void TLayoutPrint::AlignClicked(int group, int index)
{
    // Group 0 is the caption, 1 the header and 2 the footer. Clicking the alignment already set
    // does not repaint.
    int& align = group == 0 ? layout_.SubAlign : group == 1 ? layout_.HeaderAlign : layout_.FooterAlign;
    if (align == index)
        return;
    align = index;
    invalidatePreview();
}

// ---- Commands -----------------------------------------------------------------------------------

void TLayoutPrint::CloseButtonClick()
{
    CloseForm();
}

void TLayoutPrint::ArrangeButtonClick()
{
    // The wait cursor stays up until the arrangement ends.
    GTmpWaitCursor wait;
    const std::unique_ptr<PM::OperationProgress> progress = preview_->MakeProgress();
    // The selected list items are placed at the page's origin and fitted into grid cells after the
    // pictures already placed. The last one placed becomes the selection.
    if (PrintImgDef* last = layout_.ArrangeSelected(preview_->PlacersOfSelection(TPoint(0, 0)), progress.get()))
        SelectPicture(last);
    invalidatePreview();
}

void TLayoutPrint::NewArrangement()
{
    layout_.NewArrangement();
    ShowPictureGeometry();
    invalidatePreview();
}

void TLayoutPrint::RemoveItemClick()
{
    // The single picture cannot be taken off its page.
    if (SinglePicture)
        return;
    PrintImgDef* record = Selected();
    if (!record)
        return;
    // The selection is dropped before the record leaves the layout, so neither the preview nor the
    // fields still refer to it.
    SelectPicture(nullptr);
    layout_.RemovePicture(record);
    invalidatePreview();
}

void TLayoutPrint::PlacementClick(PrintLayout::Placement where)
{
    if (PrintImgDef* record = Selected()) {
        layout_.PlaceInArea(*record, where);
        ShowPictureGeometry();
        invalidatePreview();
    }
}

void TLayoutPrint::PageSizeItemClick()
{
    if (PrintImgDef* record = Selected()) {
        layout_.SizeToArea(*record);
        ShowPictureGeometry();
        invalidatePreview();
    }
}

void TLayoutPrint::KeepAspectItemClick()
{
    if (PrintImgDef* record = Selected()) {
        layout_.ToggleKeepAspect(*record);
        ShowPictureGeometry();
        invalidatePreview();
    }
}

void TLayoutPrint::PopupMenuPopup()
{
    // The keep-aspect item's check mark is set from the selected picture each time the menu opens.
    if (const PrintImgDef* record = Selected())
        MenuItem("KeepAspectItem")->Checked = record->keepAspect;
}

void TLayoutPrint::InsertPlaceholder(const char* placeholder)
{
    // A placeholder goes into the caption field only while a picture is selected, and focus
    // returns to that field.
    if (!Selected())
        return;
    imgTextEdit_->SetSelText(placeholder);
    if (imgTextEdit_->CanFocus())
        imgTextEdit_->SetFocus();
}

void TLayoutPrint::FontButtonClick(int style)
{
    // Style 0 is the caption, 1 the header and 2 the footer.
    LOGFONT& font = style == 0 ? layout_.SubLogFont : style == 1 ? layout_.HeaderLogFont : layout_.FooterLogFont;
    std::uint32_t& color = style == 0 ? layout_.SubColor : style == 1 ? layout_.HeaderColor : layout_.FooterColor;
    // The dialog works in screen pixels; the layout keeps points.
    LOGFONT edited = font;
    edited.lfHeight = pointsToDialog(font.lfHeight);
    CHOOSEFONT request;
    request.hwndOwner = Handle();
    request.lpLogFont = &edited;
    // The dialog starts from the edited font, shows effects and colour, and lists only scalable
    // screen fonts.
    request.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_SCALABLEONLY;
    request.rgbColors = color;
    request.nFontType = SCREEN_FONTTYPE;
    // A cancelled dialog leaves the font and colour unchanged.
    if (!ChooseFont(&request))
        return;
    // The chosen height goes back to points, for example -16 to -12, before the font replaces the
    // layout's.
    edited.lfHeight = dialogToPoints(edited.lfHeight);
    font = edited;
    color = request.rgbColors;
    invalidatePreview();
}

// ---- Printer and printing -----------------------------------------------------------------------

GString TLayoutPrint::PdfFileFor(const GFileName& picture)
{
    // The picture's folder, or else HOME with a trailing separator, or /tmp when HOME is unset or
    // empty.
    GString folder = picture.getPath();
    if (folder.isEmpty()) {
        const char* home = std::getenv("HOME");
        folder = GFileName::withTrailingSeparator(GString(home && *home ? home : "/tmp"));
    }
    GString stem = picture.getName(false);
    // A picture with no name is given "Picture". The result is folder, name and ".pdf".
    if (stem.isEmpty())
        stem = "Picture";
    return folder + stem + ".pdf";
}

void TLayoutPrint::PrintButtonClick()
{
    if (!printer_)
        return;
    // Without a system printer the page goes into a PDF file: the print dialog offers it and its
    // name, first proposed beside the first picture placed.
    const bool noSystemPrinter = TPrinter::Printers().empty();
    if (noSystemPrinter) {
        // A name is proposed only when no output file is set yet and at least one picture is
        // placed. The name comes from the open picture's file or from the file picture's path.
        if (printer_->OutputFile().empty() && !layout_.Placed().empty()) {
            const PrintImgDef& first = *layout_.Placed().front();
            const GFileName name = first.picture ? first.picture->fileName() : GFileName(first.path.c_str());
            printer_->SetOutputFile(PdfFileFor(name).c_str());
        }
        // Cancelling the print dialog prints nothing.
        if (!ExecutePrintDialog(*printer_, Handle()))
            return;
    }
    char docName[300];
    // The document name is the string table format filled with the product title, cut to fit 300
    // bytes.
    std::snprintf(docName, sizeof docName, LoadRStrG(49515).c_str(), guiContext().productTitle(false, false).c_str());
    // The usage log is used only when the shell provides its hook.
    GUsageLog* usage = shellHooks().usageLog ? shellHooks().usageLog() : nullptr;
    PrintLayout::PrintResult result;
    {
        // The progress dialog exists only while the page is printed, so it is gone before any
        // message box.
        TProgressDialog progress(this);
        result = layout_.PrintPage(printer_.get(), docName, &progress, usage, SinglePicture);
    }
    if (const char* failure = PrintLayout::FailureText(result); *failure)
        messageBox(noSystemPrinter ? LoadRStrG(49631) : GString(failure), 0, 2, false);
}

void TLayoutPrint::SetupButtonClick()
{
    // The setup works on a new printer object, so a cancelled setup leaves the current printer
    // untouched. With no current printer, no setup is offered.
    std::unique_ptr<TPrinter> chosen = printer_ ? CreateChosenPrinter() : nullptr;
    if (chosen && ExecutePrinterSetup(*chosen, Handle())) {
        // The page is laid out anew for the chosen printer before the old one goes.
        preview_->PrinterChanged(&chosen->Page(), SinglePicture);
        // The previous printer is destroyed here, after the layout has moved to the new page.
        printer_ = std::move(chosen);
        ShowPictureGeometry();
    }
    // The preview repaints whether the setup was confirmed or not, and Update paints it at once.
    preview_->InvalidateView();
    preview_->PaintBox()->Update();
}
