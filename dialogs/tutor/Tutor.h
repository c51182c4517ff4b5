// The task assistant's panel: the category menu (four collapsible lists of links and a Close
// button) or one job's page (a caption bar, the page and Apply and Cancel). The panel reaches the
// main window only through the calls its creator hands it.
#pragma once
#include "libs/GCL/GFileName.h"
#include "libs/GUI/GcDialog.h"
#include "libs/GUI/GcPanel.h"

#include <initializer_list>
#include <vector>

#include <cstdint>
#include <functional>

class GcButton;
class GcTextLink;
class TextToolModeDlg;
class Tutor;
class TutorPageDlg;

namespace PM {
class Effect;
}

// What the panel and its pages ask of the main window.
struct TutorHost {
    // Opens the menu session and, for 1 to 19, the page on the active picture.
    std::function<bool(std::uint8_t page)> openPage;
    // Ends the page session, applying it or not.
    std::function<void(bool apply)> endPage;
    std::function<bool()> closeAssistant;
    // A page control's command number.
    std::function<void(std::int8_t command)> runCommand;
    // A page slider's parameter number and position.
    std::function<void(std::uint8_t number, int value)> setEffectParam;
    // The effect of the active picture's current layer, or null.
    std::function<PM::Effect*()> currentEffect;
    // The text tool's option panel, or null.
    std::function<TextToolModeDlg*()> textToolPanel;
};

// The caption bar of a page: the page's caption in bold on the panel's ground.
class TutorPageHeader : public GcContainer {
public:
    explicit TutorPageHeader(GcComponent* owner);
    void paint(TCanvas* canvas) override;
};

// Apply and Cancel under a page.
class TutorPageFooter : public GcContainer {
public:
    TutorPageFooter(GcComponent* owner, Tutor* tutor);
    GcButton* applyButton = nullptr;
    GcButton* cancelButton = nullptr;

private:
    void onApply(GcButton*);
    void onCancel(GcButton*);
    Tutor* tutor;
};

// Close under the menu.
class TutorMenuFooter : public GcContainer {
public:
    TutorMenuFooter(GcComponent* owner, Tutor* tutor);
    GcButton* closeButton = nullptr;

private:
    void onClose(GcButton*);
    Tutor* tutor;
};

// One list of the menu: its links carry their page numbers in their tags.
class CategoryDlg : public GcDialog {
public:
    struct Link {
        const char* name;
        std::uint8_t page;
    };
    CategoryDlg(Tutor* tutor, const char* templateName, std::initializer_list<Link> links);
    GcTextLink* link(const char* name) const;

private:
    void onLinkClick(GcTextLink* link);
    Tutor* tutor;
    std::vector<GcComponent*> bound;
};

class FastImageOptDlg : public CategoryDlg {
public:
    explicit FastImageOptDlg(Tutor* tutor);
};
class DetailedImageEditingDlg : public CategoryDlg {
public:
    explicit DetailedImageEditingDlg(Tutor* tutor);
};
class EffectsAndFiltersDlg : public CategoryDlg {
public:
    explicit EffectsAndFiltersDlg(Tutor* tutor);
};
class ChangeImageFormatDlg : public CategoryDlg {
public:
    explicit ChangeImageFormatDlg(Tutor* tutor);
};

class Tutor : public GcPanel {
public:
    // Pictures of the pages are read from pictureFolder. Throws ExGcDialogTemplateError when a
    // category list cannot be built.
    Tutor(GcComponent* parent, TutorHost host, const GFileName& pictureFolder);
    ~Tutor() override;

    // 0: the menu; 1 to 19: that page. Any other number, or a page that cannot be built, leaves
    // the panel as it was.
    void showPage(std::uint8_t n);
    // Unfolds the "Detailed image editing" list; the others keep their state.
    void openDetailedCategory();

    void applyPage();
    void cancelPage();
    void closeAssistant();
    void runCommand(std::int8_t command);
    void setEffectParam(std::uint8_t number, int value);
    void openPage(std::uint8_t page);
    PM::Effect* currentEffect() const;
    TextToolModeDlg* textToolPanel() const;

    void paint(TCanvas*) override {}

    std::uint8_t currentPageId() const { return currentPageId_; }
    TutorPageDlg* currentPage() const { return currentPage_; }
    TutorPageHeader* header() const { return header_; }
    TutorPageFooter* pageFooter() const { return pageFooter_; }
    TutorMenuFooter* menuFooter() const { return menuFooter_; }
    GcPanel* categoryPanel() const { return categoryPanel_; }
    GcSnapPanel* snapPanel(int i) const { return snaps_[i]; }
    const GFileName& pictureFolder() const { return pictureFolder_; }
    CategoryDlg* category(int i) const { return categories_[i]; }

private:
    TutorHost host_;
    GFileName pictureFolder_;
    std::uint8_t currentPageId_ = 0;
    TutorPageDlg* currentPage_ = nullptr;
    GcPanel* categoryPanel_ = nullptr;
    TutorPageHeader* header_ = nullptr;
    TutorPageFooter* pageFooter_ = nullptr;
    TutorMenuFooter* menuFooter_ = nullptr;
    GcSnapPanel* snaps_[4] = {};
    CategoryDlg* categories_[4] = {};
};
