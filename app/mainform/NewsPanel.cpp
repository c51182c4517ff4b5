// The news panel at the right end of the main tool bars, and its two requests: the help page and
// the online update.
#include "app/mainform/MainForm.h"

#include "app/bridge/GcNFC.h"
#include "libs/GCL/GIniFile.h"
#include "libs/GUI/GHtmlHelp.h"
#include "libs/GUI/GcToolBar.h"
#include "ui/Config.h"

#include <memory>

void TMainForm::CreateNewsPanel()
{
    if (newsPanel || !mainToolBarPanel)
        return;
    std::unique_ptr<GIniFile> install(OpenInstallConfig());
    if (!install)
        return;
    const GString feed = install->readString("Web", "NewsFeedURL", "");
    const GString installDate = install->readString("Install", "InstallDate", "");
    newsPanel = new GcNFC(nullptr, feed, installDate, "/foto/pm/std", &newsListener);
    newsPanel->setVisible(theConfig.showNewsCenter != 0);
    mainToolBarPanel->add(newsPanel);
    std::unique_ptr<GIniFile> user(OpenUserIni());
    // Without its host library the panel stays empty.
    (void)newsPanel->connect(user ? user->readString("NFC", "ItemStates", "") : GString());
    mainToolBarPanel->setNewsPanel(newsPanel);
}

void TMainForm::DeleteNewsPanel()
{
    if (!newsPanel)
        return;
    if (mainToolBarPanel)
        mainToolBarPanel->setNewsPanel(nullptr);
    delete newsPanel;
    newsPanel = nullptr;
}
