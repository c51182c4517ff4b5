// The print layout window: the user places pictures on a printer page, with captions, a header and
// a footer, margins and a raster, edits them with the mouse, by fields and by commands, and
// prints the page. The page settings persist from one opening to the next; the placed pictures
// and the header and footer texts do not.
//
// Opening it:
//     TLayoutPrint print(owner);
//     either  print.SinglePicture = true; print.PendingPicture = picture;   (one picture)
//     or      print.ShowOpenPictures = false;                               (files only)
//     and/or  print.AddFiles(paths);                                        (listed first)
//     print.ShowModal();
#pragma once
#include "manage/print/LayoutPreview.h"
#include "manage/print/PrintLayout.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Printers.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/NamedMenuItems.h"
#include "ui/skin/SkinFormKinds.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class GcButton;
class TFileListView;
class TFloatEdit;
class TPageControl;
class TTabSheet;

namespace PM {
class Picture;
}

class TLayoutPrint : public ResizeSkinForm {
public:
    explicit TLayoutPrint(TForm* owner);
    ~TLayoutPrint() override;

    // ---- What the opener sets before showing ------------------------------------------------
    bool SinglePicture = false;
    PM::Picture* PendingPicture = nullptr;   // not owned
    bool ShowOpenPictures = true;
    // Lists the files (pictures only; others are not listed) before the open pictures.
    void AddFiles(const std::vector<std::string>& paths);

    // Appends the pictures open in the editor to the file list, after the files it holds, each
    // with a preview rendered from the picture.
    static void ListOpenPictures(TFileListView& list);

    PrintLayout& Layout() { return layout_; }
    // The printer the page is laid out for (a PDF-file printer when the system has none).
    TPrinter* Printer() const { return printer_.get(); }
    // The PDF file proposed when the system has no printer: the picture's folder (the home
    // folder for a picture never saved) and its name with ".pdf".
    static GString PdfFileFor(const GFileName& picture);

    // ---- Commands ---------------------------------------------------------------------------
    void SelectPicture(PrintImgDef* record);
    PrintImgDef* Selected() const { return preview_->Selected(); }
    void ShowPictureGeometry();
    void ShowRasterSettings();
    void ShowBorderSettings();
    void ShowOrderSettings();
    // Prints the page on the printer; failures are told in a message box. Without a system
    // printer the print dialog first confirms the PDF file (cancelled, nothing prints).
    void PrintButtonClick();
    // The printer setup: another page size empties a layout of several pictures.
    void SetupButtonClick();
    void CloseButtonClick();
    void ArrangeButtonClick();
    void NewArrangement();
    // Pictures chosen in the picture selector are listed.
    void AddPictures();
    void RemoveItemClick();
    void PlacementClick(PrintLayout::Placement where);
    void PageSizeItemClick();
    void KeepAspectItemClick();
    void PopupMenuPopup();
    // Inserts the placeholder at the caret of the caption field (or over its selection).
    void InsertPlaceholder(const char* placeholder);
    // The font dialog of a style: 0 captions, 1 header, 2 footer.
    void FontButtonClick(int style);

    // ---- Controls, for the tests ------------------------------------------------------------
    enum ButtonId { PrintButton, SetupButton, CloseButton, ArrangeButton, AddButton, CaptionFontButton,
                    HeaderFontButton, FooterFontButton, NewArrangementButton, TagButton, ButtonCount };
    GcButton* ButtonOf(ButtonId id) const { return buttons_[id].get(); }
    enum FieldId { XPosEdit, YPosEdit, WidthEdit, HeightEdit, RasterWidthEdit, RasterHeightEdit, LeftBorderEdit,
                   RightBorderEdit, BottomBorderEdit, TopBorderEdit, OrderHorzEdit, OrderVertEdit, FieldCount };
    TFloatEdit* Field(FieldId id) const { return fields_[id].get(); }
    // The alignment buttons: group 0 captions, 1 header, 2 footer; index 0 left, 1 centre, 2 right.
    TSpeedButton* AlignButton(int group, int index) const { return alignButtons_[std::size_t(group * 3 + index)].get(); }
    enum ToolId { OrderButton, RasterAlignButton, PageSizeButton, ZoomInButton, ZoomOutButton, ToolCount };
    TSpeedButton* Tool(ToolId id) const { return tools_[id].get(); }
    TFileListView* ThumbView() const { return thumbView_.get(); }
    TLayoutPreview* Preview() const { return preview_.get(); }
    TPageControl* Pages() const { return pages_.get(); }
    TCustomPanel* LeftPanel() const { return leftPanel_.get(); }
    TGroupBox* DefTextBox() const { return defTextBox_.get(); }
    TMemo* ImgTextEdit() const { return imgTextEdit_.get(); }
    TMemo* DefaultImgText() const { return defaultImgText_.get(); }
    TEdit* HeaderEdit() const { return headerEdit_.get(); }
    TEdit* FooterEdit() const { return footerEdit_.get(); }
    TComboBox* UnitBox() const { return unitBox_.get(); }
    TComboBox* RasterUnitBox() const { return rasterUnitBox_.get(); }
    TComboBox* BorderUnitBox() const { return borderUnitBox_.get(); }
    TComboBox* OrderUnitBox() const { return orderUnitBox_.get(); }
    TCheckBox* RasterAlignBox() const { return rasterAlignBox_.get(); }
    TCheckBox* RasterShowBox() const { return rasterShowBox_.get(); }
    TTrackBar* LineBar() const { return lineBar_.get(); }
    TTrackBar* ColumnBar() const { return columnBar_.get(); }
    TPopupMenu& PictureMenu() { return pictureMenu_; }
    TPopupMenu& ThumbPopup() { return thumbPopup_; }
    TPopupMenu& PlaceholderMenu() { return placeholderMenu_; }
    // A menu item by its design name ("RemoveItem", "KeepAspectItem", "ImgNameItem", ...).
    TMenuItem* MenuItem(const std::string& name) const;
    // The window that exists now (the innermost), else null.
    static TLayoutPrint* current();

protected:
    void Resize() override;
    void WndProc(TMessage& message) override;
    GSizeConstraints GetSizeLimits() override;
    void FormClosing() override;
    bool KeyDownHook(unsigned key, bool firstPress, TShiftState shift) override;

private:
    void buildControls();
    void buildMenus();
    void FormShow();
    void ToolButtonClick(GcButton* button);
    void FieldChanged(FieldId id);
    // Shows the selected picture's position and size fields but the one typed into; with before,
    // only those whose values changed since.
    void showGeometryFields(const PrintLayout::Fields* before, FieldId typed);
    void UnitChanged(PrintLayout::Group group, TComboBox& box);
    void AlignClicked(int group, int index);
    void ThumbViewChange();
    void invalidatePreview();
    // The limits of the fields of a group in its unit.
    void applyLimits(PrintLayout::Group group);

    PrintLayout layout_;
    std::unique_ptr<TPrinter> printer_;

    std::unique_ptr<TCustomPanel> toolBar_, leftPanel_, leftButtonPanel_, bottomPanel_;
    std::unique_ptr<TLayoutPreview> preview_;
    std::unique_ptr<TFileListView> thumbView_;
    std::unique_ptr<TPageControl> pages_;
    std::array<std::unique_ptr<TTabSheet>, 4> sheets_;
    std::unique_ptr<TGroupBox> positionBox_, textBox_, defTextBox_, hfBox_, rasterBox_, borderBox_, orderBox_;
    std::vector<std::unique_ptr<TLabel>> labels_;
    std::unique_ptr<TLabel> lineCount_, columnCount_;
    std::array<std::unique_ptr<TFloatEdit>, FieldCount> fields_;
    std::unique_ptr<TComboBox> unitBox_, rasterUnitBox_, borderUnitBox_, orderUnitBox_;
    std::unique_ptr<TMemo> imgTextEdit_, defaultImgText_;
    std::unique_ptr<TEdit> headerEdit_, footerEdit_;
    std::array<std::unique_ptr<TSpeedButton>, 9> alignButtons_;
    std::array<std::unique_ptr<TSpeedButton>, ToolCount> tools_;
    std::unique_ptr<TCheckBox> rasterAlignBox_, rasterShowBox_;
    std::unique_ptr<TTrackBar> lineBar_, columnBar_;
    std::array<std::unique_ptr<GcButton>, ButtonCount> buttons_;
    TPopupMenu pictureMenu_, thumbPopup_, placeholderMenu_;
    NamedMenuItems menuItems_;
    // Values the program writes into controls do not act as the user's.
    bool filling_ = false;
    TLayoutPrint* previous_ = nullptr;
};
