// The promotion panel.
#include "app/promo/GcPromotionDlg.h"

#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GIniFile.h"
#include "libs/GUI/GBitmap.h"
#include "libs/GUI/GCanvas.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcImage.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/SkinModel.h"
#include "libs/GUI/SkinSrv.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/LinkOpener.h"

#include <memory>
#include <string>

namespace {

constexpr const char* kSection = "EmbeddedPromotionDlg";
// The panel's colour around the background picture: red 189, green 194, blue 200.
constexpr TColor kPanelColour = TColor(200 << 16 | 194 << 8 | 189);

// Our products' skin elements, their places and the picture shown before a product is visited.
constexpr const char* kProductNames[GcPromotionDlg::kProducts] = {"Product1", "Product2", "Product3"};
// These places, like those below, are offsets from Origin, not panel coordinates.
constexpr GPoint kProductPlaces[GcPromotionDlg::kProducts] = {GPoint(43, 170), GPoint(43, 211), GPoint(43, 252)};
constexpr const char* kFirstPicture = "ProductPicture";
constexpr GPoint kPicturePlace(626, 28);
constexpr GPoint kUpgradePlace(20, 398);
constexpr GPoint kManualPlace(556, 398);
constexpr GPoint kClosePlace(924, 5);
constexpr GPoint kCheckPlace(723, 512);

// Returns null when there is no skin service. The dialog is then built with plain buttons and no
// pictures.
GSkin* promoSkin(bool background)
{
    SkinSrv* skins = guiContext().skinSrv;
    if (!skins)
        return nullptr;
    return background ? skins->promoBackground() : skins->promoIcons();
}

} // namespace

GcPromotionDlg::GcPromotionDlg(GcComponent* owner, Files files)
    : GcPromotionDlg(owner, std::move(files), promoSkin(true), promoSkin(false))
{
}

GcPromotionDlg::GcPromotionDlg(GcComponent* owner, Files files, GSkin* background, GSkin* icons)
    : GcPanel(owner), files_(std::move(files)), background_(background), icons_(icons)
{
    setBackgroundColor(GColor(189, 194, 200, 255));
    // build runs in the constructor, so every child pointer is set before any layout, paint or
    // click reaches them.
    build();
}

GcPromotionDlg::~GcPromotionDlg() = default;

void GcPromotionDlg::build()
{
    // Each button is created, added to the panel and given the icon skin's phases for its element
    // when the skin has them. Otherwise the button keeps its default look.
    auto button = [this](const char* element) {
        auto* b = new GcButton(this);
        add(b);
        if (icons_)
            if (GButtonPhases* phases = icons_->getButtonPhases(element))
                b->setPhases(phases);
        return b;
    };
    for (int i = 0; i < kProducts; ++i) {
        products_[i] = button(kProductNames[i]);
        // The tag is the index into kProductNames. productClicked and productEntered find the
        // product's name through it.
        products_[i]->tag = i;
        products_[i]->setOnClick(new GFunctor1_void<GcPromotionDlg, GcButton*>(this, &GcPromotionDlg::productClicked));
        products_[i]->setOnMouseEnter(
            new GFunctor1_void<GcPromotionDlg, GcButton*>(this, &GcPromotionDlg::productEntered));
    }
    picture_ = new GcImage(this, icons_ ? icons_->getSnippet(kFirstPicture) : nullptr);
    add(picture_);
    upgrade_ = button("Upgrade");
    upgrade_->setOnClick(new GFunctor1_void<GcPromotionDlg, GcButton*>(this, &GcPromotionDlg::upgradeClicked));
    // The Upgrade button shows only when an offerUpgrade callback was supplied.
    upgrade_->setVisible(bool(files_.offerUpgrade));
    manual_ = button("Manual");
    manual_->setOnClick(new GFunctor1_void<GcPromotionDlg, GcButton*>(this, &GcPromotionDlg::manualClicked));
    close_ = button("Close");
    close_->setOnClick(new GFunctor1_void<GcPromotionDlg, GcButton*>(this, &GcPromotionDlg::closeClicked));
    check_ = button("Check");
    // The check button toggles, and Close saves whether it is down.
    check_->setToggle(true);
}

// Centres the background picture in the panel. For example, a 1000 by 600 panel with a 960 by 540
// picture gives (20, 30). With no background the origin is (0, 0).
GPoint GcPromotionDlg::Origin() const
{
    const GBitmap* back = background_ ? background_->getSnippet("Background") : nullptr;
    if (!back)
        return GPoint(0, 0);
    const GSize s = back->getSize();
    return GPoint((getWidth() - s.width) / 2, (getHeight() - s.height) / 2);
}

void GcPromotionDlg::doLayout()
{
    const GPoint o = Origin();
    auto place = [&o](GcComponent* c, GPoint at) {
        GSize size(c->getWidth(), c->getHeight());
        // Buttons take their preferred size, and any other child keeps its current size.
        if (auto* b = dynamic_cast<GcButton*>(c))
            size = b->getPreferredSize();
        c->setBounds(o.x + at.x, o.y + at.y, size.width, size.height);
    };
    for (int i = 0; i < kProducts; ++i)
        place(products_[i], kProductPlaces[i]);
    place(picture_, kPicturePlace);
    place(upgrade_, kUpgradePlace);
    place(manual_, kManualPlace);
    place(close_, kClosePlace);
    place(check_, kCheckPlace);
}

void GcPromotionDlg::paint(TCanvas* canvas)
{
    canvas->Brush->Style = bsSolid;
    canvas->Brush->Color = kPanelColour;
    // The whole panel is filled here. paintOverlay then draws the background picture at Origin, so
    // this colour shows only around the picture.
    canvas->FillRect(TRect(0, 0, getWidth(), getHeight()));
}

void GcPromotionDlg::paintOverlay(GCanvas* canvas)
{
    if (const GBitmap* back = background_ ? background_->getSnippet("Background") : nullptr)
        (void)canvas->drawBitmap(Origin(), *back);
}

void GcPromotionDlg::Close()
{
    // The panel is hidden first. The check button's state is then stored as HidePromoDlg, and
    // nothing is stored when no user file can be opened.
    setVisible(false);
    std::unique_ptr<GIniFile> ini(files_.openUserIni ? files_.openUserIni() : nullptr);
    if (ini)
        ini->writeBool("Statistics", "HidePromoDlg", check_->isDown());
}

void GcPromotionDlg::OpenLink(const char* key)
{
    // Both file callbacks are optional. With no install configuration, no link is opened.
    std::unique_ptr<GIniFile> install(files_.openInstallConfig ? files_.openInstallConfig() : nullptr);
    if (!install)
        return;
    // Only web and mail addresses leave the program: a link never names a program or file to start.
    (void)pmvcl::openLink(install->readString(kSection, key, "").c_str());
}

void GcPromotionDlg::OpenManual()
{
    OpenLink("ManualLink");
}

void GcPromotionDlg::productClicked(GcButton* b)
{
    // For example, tag 1 looks up the key "Product2Link".
    OpenLink((std::string(kProductNames[b->tag]) + "Link").c_str());
}

void GcPromotionDlg::upgradeClicked(GcButton*)
{
    if (files_.offerUpgrade)
        files_.offerUpgrade();
}

void GcPromotionDlg::productEntered(GcButton* b)
{
    // The picture changes only when the icon skin has a snippet named after the product. Otherwise
    // the previous picture stays.
    if (GBitmap* snippet = icons_ ? icons_->getSnippet(kProductNames[b->tag]) : nullptr) {
        picture_->setImage(snippet);
        picture_->repaint();
    }
}
