// The dialog in which a selection of the browser's files is renamed in one go: a template in which
// every run of "#" stands for a running number, a start number, and a preview of old and new names.
// The dialog renames nothing itself; the browser renames the files one by one after OK.
#pragma once
#include "ui/skin/SkinFormKinds.h"

#include <memory>
#include <string>
#include <vector>

class GcButton;
class TCustomListView;
class TEdit;
class TGroupBox;
class TIntEdit;
class TLabel;
class TListItem;
class TUpDown;

class TBatchrenaming : public DialogSkinForm {
public:
    explicit TBatchrenaming(TForm* owner);
    ~TBatchrenaming() override;
    // The dialog that exists now (the innermost), else null.
    static TBatchrenaming* current();

    // The new name of a file: the template with every run of "#" replaced by the number, at least
    // as many digits as the run is long (zeros in front), or the number appended when the template
    // has no "#"; the old name's extension follows.
    static std::string MakeName(const std::string& oldName, const std::string& templ, int number);
    // The template as a file name can hold it: each character that is a control character, one
    // outside ASCII, or one of < > : " / \ becomes "_".
    static std::string CleanTemplate(const std::string& templ);

    // The browser's list items to rename, in list order; filled before the dialog is shown.
    std::vector<TListItem*> items;

    std::string Template() const;
    int StartNumber() const;
    // The second column of the preview, numbered from the start number down the rows.
    void UpdatePreview();

    void OkClick(GcButton* = nullptr);
    void CancelClick(GcButton* = nullptr);

    TEdit* TemplateEdit() const { return templateEdit_.get(); }
    TIntEdit* StartEdit() const { return startEdit_.get(); }
    TUpDown* StartArrows() const { return startArrows_.get(); }
    TCustomListView* NamePreview() const { return preview_.get(); }
    GcButton* OkButton() const { return ok_.get(); }
    GcButton* CancelButton() const { return cancel_.get(); }

protected:
    void WndProc(TMessage& message) override;
    bool KeyDownHook(unsigned key, bool firstPress, TShiftState shift) override;

private:
    void TemplateEditChange();
    // One preview row for each item with a file description, then the new names.
    void FormShow();

    std::unique_ptr<TGroupBox> group_;
    std::unique_ptr<TLabel> templateLabel_, startLabel_, hintLabel_;
    std::unique_ptr<TEdit> templateEdit_;
    std::unique_ptr<TIntEdit> startEdit_;
    std::unique_ptr<TUpDown> startArrows_;
    std::unique_ptr<TCustomListView> preview_;
    std::unique_ptr<GcButton> ok_;
    std::unique_ptr<GcButton> cancel_;
    TBatchrenaming* previous_;
    bool cleaning_ = false;
};
