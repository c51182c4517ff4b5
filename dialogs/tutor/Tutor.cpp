// The task assistant's panel.
#include "dialogs/tutor/Tutor.h"

#include "dialogs/tutor/TutorPages.h"

#include "libs/GCL/GDebugMessage.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcText.h"
#include "ui/Config.h"

namespace {

const GColor kBarColor(245, 245, 245, 255);
const GColor kListColor(255, 255, 255, 255);

// Creates an 80 x 22 button whose caption is string-table entry textId, at the given left edge and
// 4 pixels from the top. In a 30-pixel footer this leaves 30 - 22 = 8 pixels, split 4 above and 4
// below.
GcButton* footerButton(GcContainer* footer, int textId, int left)
{
    auto* b = new GcButton(footer);
    b->setCaption(LoadRStrG(textId));
    b->setBounds(left, 4, 80, 22);
    footer->add(b);
    return b;
}

// Pins a footer to the header's 283 x 30, with the same bar colour, so the bar above and the bar
// below a page line up.
void fixFooter(GcContainer* footer)
{
    footer->setConstraints(GSizeConstraints(283, 30, 65536, 65536));
    footer->setFixedSize(GSize(283, 30));
    footer->setBackgroundColor(kBarColor);
}

} // namespace

// ---- Header and footers -----------------------------------------------------------------------

TutorPageHeader::TutorPageHeader(GcComponent* owner) : GcContainer(owner, nullptr)
{
    setFixedSize(GSize(283, 30));
    setBackgroundColor(kBarColor);
}

// The base paint lays down the ground first. The clear brush then lets the caption's text sit on
// that ground without a box of its own.
void TutorPageHeader::paint(TCanvas* canvas)
{
    GcComponent::paint(canvas);
    canvas->Brush->Style = bsClear;
    canvas->Font->Name = "Arial";
    canvas->Font->Size = 12;
    canvas->Font->Style = fsBold;
    canvas->TextOut(10, 6, getCaption().c_str());
}

// Apply sits at x 10 and Cancel at x 100. With 80-pixel buttons, that leaves a 10-pixel gap
// between them.
TutorPageFooter::TutorPageFooter(GcComponent* owner, Tutor* tutor) : GcContainer(owner, nullptr), tutor(tutor)
{
    fixFooter(this);
    applyButton = footerButton(this, 49232, 10);
    applyButton->setOnClick(new GFunctor1_void<TutorPageFooter, GcButton*>(this, &TutorPageFooter::onApply));
    cancelButton = footerButton(this, 49185, 100);
    cancelButton->setOnClick(new GFunctor1_void<TutorPageFooter, GcButton*>(this, &TutorPageFooter::onCancel));
}

void TutorPageFooter::onApply(GcButton*)
{
    // Only forwards to the host. The footer never switches pages itself, so the page stays until
    // showPage is called.
    tutor->applyPage();
}

void TutorPageFooter::onCancel(GcButton*)
{
    tutor->cancelPage();
}

TutorMenuFooter::TutorMenuFooter(GcComponent* owner, Tutor* tutor) : GcContainer(owner, nullptr), tutor(tutor)
{
    fixFooter(this);
    // The lone Close button sits at x 190, so its right edge is at 270 of the footer's 283.
    closeButton = footerButton(this, 49989, 190);
    closeButton->setHint(LoadRStrG(50338));
    closeButton->setOnClick(new GFunctor1_void<TutorMenuFooter, GcButton*>(this, &TutorMenuFooter::onClose));
}

void TutorMenuFooter::onClose(GcButton*)
{
    tutor->closeAssistant();
}

// ---- Category lists ---------------------------------------------------------------------------

CategoryDlg::CategoryDlg(Tutor* tutor, const char* templateName, std::initializer_list<Link> links)
    : GcDialog(tutor, templateName, tutor->pictureFolder()), tutor(tutor)
{
    // Gives each link one slot. memberMap points every link name at its slot, so bindComponents
    // fills the slots. The map is cleared before the local vector goes out of scope.
    std::vector<GcComponent*> found(links.size(), nullptr);
    std::size_t i = 0;
    for (const Link& l : links)
        memberMap[l.name] = &found[i++];
    const bool bound = bindComponents();
    memberMap.clear();
    // A failed bind throws out of the constructor. The Tutor constructor lets the throw propagate.
    if (!bound)
        throw ExGcDialogTemplateError();
    i = 0;
    for (const Link& l : links) {
        // A control under that name that is not a text link gives null here, and the list is then
        // unbuildable.
        auto* link = dynamic_cast<GcTextLink*>(found[i++]);
        if (!link)
            throw ExGcDialogTemplateError();
        // The tag keeps the page number for onLinkClick.
        link->tag = l.page;
        link->setOnClick(new GFunctor1_void<CategoryDlg, GcTextLink*>(this, &CategoryDlg::onLinkClick));
    }
    sizeFixed = false;
}

GcTextLink* CategoryDlg::link(const char* name) const
{
    // Null when the name was not bound or is not a text link.
    return dynamic_cast<GcTextLink*>(componentMap.valueOr(name, nullptr));
}

void CategoryDlg::onLinkClick(GcTextLink* link)
{
    // The host is asked to open the page rather than the panel showing it here. The tag is
    // narrowed back to the 8-bit page number.
    tutor->openPage(std::uint8_t(link->tag));
}

FastImageOptDlg::FastImageOptDlg(Tutor* tutor)
    : CategoryDlg(tutor, "TUTOR_CAT_1", {{"LinkRedEyes", 1}, {"LinkOptLight", 2}, {"LinkOptColor", 3}, {"LinkOptSharpen", 4}})
{
}

DetailedImageEditingDlg::DetailedImageEditingDlg(Tutor* tutor)
    : CategoryDlg(tutor, "TUTOR_CAT_2",
                  {{"LinkCreatePanorama", 5}, {"LinkExtractObjects", 6}, {"LinkBrightenAreas", 7},
                   {"LinkRemoveScratches", 8}, {"LinkEditTitle", 9}, {"LinkClone", 10}})
{
}

EffectsAndFiltersDlg::EffectsAndFiltersDlg(Tutor* tutor)
    : CategoryDlg(tutor, "TUTOR_CAT_3", {{"LinkWarp", 11}, {"LinkPenvara", 12}, {"LinkRotationBlur", 13}, {"LinkEmboss", 14}})
{
}

ChangeImageFormatDlg::ChangeImageFormatDlg(Tutor* tutor)
    : CategoryDlg(tutor, "TUTOR_CAT_4",
                  {{"LinkRotatePicture", 15}, {"LinkMirrorPicture", 16}, {"LinkCropPicture", 17},
                   {"LinkScalePicture", 18}, {"LinkPageSize", 19}})
{
}

// ---- Tutor ------------------------------------------------------------------------------------

Tutor::Tutor(GcComponent* parent, TutorHost host, const GFileName& pictureFolder)
    : GcPanel(parent, new BorderLayout), host_(std::move(host)), pictureFolder_(pictureFolder)
{
    setBackgroundColor(theConfig.panelColor);
    setCaption(LoadRStrG(49241));
    header_ = new TutorPageHeader(this);
    header_->hide();
    pageFooter_ = new TutorPageFooter(this, this);
    pageFooter_->hide();
    menuFooter_ = new TutorMenuFooter(this, this);
    // The panel starts on the menu, matching currentPageId_ 0: only the menu footer and the
    // category lists are shown.
    menuFooter_->show();
    categories_[0] = new FastImageOptDlg(this);
    categories_[1] = new DetailedImageEditingDlg(this);
    categories_[2] = new EffectsAndFiltersDlg(this);
    categories_[3] = new ChangeImageFormatDlg(this);
    for (int i = 0; i < 4; ++i) {
        snaps_[i] = new GcSnapPanel(this, categories_[i]);
        snaps_[i]->setBackgroundColor(kListColor);
        categories_[i]->setBackgroundColor(kListColor);
    }
    categoryPanel_ = new GcPanel(this, new FlowLayout(FlowLayout::Vertical, FlowLayout::Start, FlowLayout::Start, 0, 0));
    categoryPanel_->setBackgroundColor(theConfig.panelColor);
    // The category panel and any page both take region 4, and both footers take region 3. showPage
    // keeps exactly one of each pair visible.
    categoryPanel_->setBorderRegion(4);
    pageFooter_->setBorderRegion(3);
    menuFooter_->setBorderRegion(3);
    add(header_);
    for (GcSnapPanel* snap : snaps_)
        categoryPanel_->add(snap);
    add(categoryPanel_);
    add(pageFooter_);
    add(menuFooter_);
}

Tutor::~Tutor()
{
    // The page goes before the parts it may still reach.
    if (currentPage_) {
        remove(currentPage_);
        delete currentPage_;
        currentPage_ = nullptr;
    }
}

void Tutor::showPage(std::uint8_t n)
{
    // Showing the current number again does nothing, so a page is not rebuilt by being reopened,
    // and showPage(0) on a fresh panel is a no-op.
    if (n == currentPageId_)
        return;
    TutorPageDlg* page = nullptr;
    if (n != 0) {
        // 0 means the menu and needs no page. Numbers above 19 are logged and ignored.
        if (n > 19) {
            GString text;
            text.format("[Tutor] Invalid tutor page: %d", int(n));
            debugMessage(text, "dialogs/tutor/Tutor", 0);
            return;
        }
        try {
            // A template error leaves everything as it was, because nothing has been changed yet
            // and the previous page is still shown.
            page = createTutorPage(n, this);
        } catch (const ExGcDialogTemplateError&) {
            debugMessage(GString("[Tutor] Error while loading tutor page dialog: ") + tutorPageTemplate(n),
                         "dialogs/tutor/Tutor", 0);
            return;
        }
        page->setBorderRegion(4);
    }
    // One page at a time: a page shown before goes.
    TutorPageDlg* previous = currentPage_;
    currentPageId_ = n;
    currentPage_ = page;
    // Layout is held off while children are swapped, so it runs once through doLayout at the end.
    setAutoLayout(false);
    header_->setVisible(n != 0);
    categoryPanel_->setVisible(n == 0);
    pageFooter_->setVisible(n != 0);
    menuFooter_->setVisible(n == 0);
    // The old page is deleted only after the new one was built successfully.
    if (previous) {
        remove(previous);
        delete previous;
    }
    if (page) {
        add(page);
        // The header draws its own caption in paint, so it is invalidated to repaint with the new
        // page's caption.
        header_->setCaption(page->getCaption());
        header_->invalidate();
    }
    setAutoLayout(true);
    doLayout();
}

void Tutor::openDetailedCategory()
{
    // Index 1 is the DetailedImageEditingDlg list built in the constructor.
    snaps_[1]->open();
}

void Tutor::applyPage()
{
    // Every host call checks that its hook is set. With a hook unset, the call does nothing, and
    // currentEffect and textToolPanel return null.
    if (host_.endPage)
        host_.endPage(true);
}

void Tutor::cancelPage()
{
    if (host_.endPage)
        host_.endPage(false);
}

void Tutor::closeAssistant()
{
    if (host_.closeAssistant)
        host_.closeAssistant();
}

void Tutor::runCommand(std::int8_t command)
{
    if (host_.runCommand)
        host_.runCommand(command);
}

void Tutor::setEffectParam(std::uint8_t number, int value)
{
    if (host_.setEffectParam)
        host_.setEffectParam(number, value);
}

void Tutor::openPage(std::uint8_t page)
{
    if (host_.openPage)
        host_.openPage(page);
}

PM::Effect* Tutor::currentEffect() const
{
    // Null both when no hook is set and when the hook itself reports no effect.
    return host_.currentEffect ? host_.currentEffect() : nullptr;
}

TextToolModeDlg* Tutor::textToolPanel() const
{
    return host_.textToolPanel ? host_.textToolPanel() : nullptr;
}
