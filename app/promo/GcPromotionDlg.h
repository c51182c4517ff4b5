// GcPromotionDlg: the panel shown in the empty picture area at start: product buttons with their
// pictures, the manual, a close button and a box to hide the panel for good, all drawn from the
// two promotion skins and centred on the panel.
#pragma once
#include "libs/GCL/GPoint.h"
#include "libs/GCL/GString.h"
#include "libs/GUI/GcPanel.h"

#include <functional>

class GcButton;
class GcImage;
class GIniFile;
class GSkin;

class GcPromotionDlg : public GcPanel {
public:
    struct Files {
        // "Install.cfg" and the per-user settings file, each a new object the caller deletes (or
        // null).
        std::function<GIniFile*()> openInstallConfig;
        std::function<GIniFile*()> openUserIni;
        // The upgrade offer the upgrade button makes (the main window's, as from its menu);
        // without it the button is hidden.
        std::function<void()> offerUpgrade;
    };
    // Builds the elements from the promotion skins of the program's skin service (a missing skin
    // or part leaves its element without a look).
    GcPromotionDlg(GcComponent* owner, Files files);
    // The skins given (tests).
    GcPromotionDlg(GcComponent* owner, Files files, GSkin* background, GSkin* icons);
    ~GcPromotionDlg() override;

    // Hides the panel and writes [Statistics] HidePromoDlg as whether the box is latched.
    void Close();
    // Opens [EmbeddedPromotionDlg] ManualLink of "Install.cfg" (also the manual command's work).
    void OpenManual();
    // Opens [EmbeddedPromotionDlg] <key>; only web and mail addresses are opened.
    void OpenLink(const char* key);

    // Where the elements are placed from: centred on the background picture, else (0, 0).
    GPoint Origin() const;
    void doLayout() override;
    void paint(TCanvas* canvas) override;
    void paintOverlay(GCanvas* canvas) override;

    // The elements, for tests.
    static constexpr int kProducts = 3;
    GcButton* ProductButton(int i) const { return products_[i]; }
    GcButton* UpgradeButton() const { return upgrade_; }
    GcButton* ManualButton() const { return manual_; }
    GcButton* CloseButton() const { return close_; }
    GcButton* CheckBox() const { return check_; }
    GcImage* Picture() const { return picture_; }

private:
    void build();
    void productClicked(GcButton* b);
    void productEntered(GcButton* b);
    void manualClicked(GcButton*) { OpenManual(); }
    void closeClicked(GcButton*) { Close(); }
    void upgradeClicked(GcButton*);

    Files files_;
    GSkin* background_;
    GSkin* icons_;
    GcButton* products_[kProducts] = {};
    GcImage* picture_ = nullptr;
    GcButton* upgrade_ = nullptr;
    GcButton* manual_ = nullptr;
    GcButton* close_ = nullptr;
    GcButton* check_ = nullptr;
};
