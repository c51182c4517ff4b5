// The end of the start: the default session, the promotion panel, the recommendation question and
// the update reminder.
#include "app/mainform/MainForm.h"

#include "app/mainform/MainTexts.h"
#include "app/mainform/StartRules.h"
#include "app/promo/GcPromotionDlg.h"
#include "canvas/session/SessionSrv.h"
#include "canvas/session/Sessions.h"
#include "canvas/tools/ToolModeSrv.h"
#include "libs/GCL/GIniFile.h"
#include "libs/GCL/GModule.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GSysUtils.h"
#include "libs/GUI/GcStatusBar.h"
#include "libs/GUI/GcToolBar.h"
#include "platform/vcl/Menus.h"
#include "ui/Config.h"

#include <ctime>
#include <memory>

// Returns false without a sessions service or when the push is refused; the layout steps below
// have run by then either way.
bool TMainForm::StartDefaultSession()
{
    if (!services.sessions)
        return false;
    if (services.toolModes) {
        if (ToolMode* current = services.toolModes->current(false))
            SetToolMode(current->id(), true);
    }
    // Tool windows and browsers are docked before mainWindowReady is set. From then on,
    // DockMadeToolWindows docks only windows made later.
    DockToolWindows();
    DockBrowsers();
    southPanel->add(statusBar);
    statusBar->createControls();
    rootPanel->setAutoLayout(true);
    mainWindowReady = true;
    SetFocusToWindow();

    // Controls 35 and 34 are the ids that ToggleToolWindow reports for the object manager and
    // brush window, so the session starts with them hidden, like their wrappers.
    auto* session = new PM::DefaultSession;
    session->setControlVisible(37, false);
    session->setControlVisible(35, false);
    session->setControlVisible(34, false);
    // A refused session stays ours to delete. defaultSession then stays null, and the tool window
    // toggles skip the session.
    if (!services.sessions->push(session)) {
        delete session;
        return false;
    }
    defaultSession = session;
    if (theConfig.showNewsCenter)
        CreateNewsPanel();
    return true;
}

void TMainForm::ShowPromotionPanel()
{
    {
        std::unique_ptr<GIniFile> ini(OpenUserIni());
        // The panel is built only once, only when no picture window is open, and only when the
        // user settings don't hide it.
        if (ini && !ini->readBool("Statistics", "HidePromoDlg", false) && PictureWindowCount() == 0 && !promotionPanel) {
            GcPromotionDlg::Files files{services.openInstallConfig, services.openUserIni,
                                        [this] { UpNoticeMIClick(); }};
            promotionPanel = new GcPromotionDlg(nullptr, files);
            promotionPanel->setBorderRegion(4);
            rootPanel->add(promotionPanel);
            rootPanel->doLayout();
        }
    }
    // The menu item appears whenever a link is configured; AskRecommendation decides on its own
    // whether the question is due this start.
    if (HasRecommendationLink()) {
        items[Mi::RecommendationMI]->Visible = true;
        items[Mi::RecommendationMI]->Caption = withProductTitle(50449, true, true).c_str();
        AskRecommendation();
    }

    // The update reminder, every 30 days.
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    if (!ini)
        return;
    // The new time is written before the question, so declining still postpones the reminder by
    // another 30 days.
    const std::int64_t now = std::int64_t(std::time(nullptr));
    if (!startrules::updateReminderDue(now, ini->readString("Statistics", "LastUpdateDate", "")))
        return;
    (void)ini->writeString("Statistics", "LastUpdateDate", GString(std::to_string(now).c_str()));
    // The settings file is released before the question and before the update it may start.
    ini.reset();
    // Only answer 3 starts the update; any other answer just ends the reminder.
    if (AskQuestion(2, LoadRStrG(50448), {{3, LoadRStrG(49196)}, {4, LoadRStrG(49789)}}) == 3)
        OnAutoUpdateClick();
}

bool TMainForm::HasRecommendationLink()
{
    std::unique_ptr<GIniFile> install(OpenInstallConfig());
    return install && !install->readString("RecommendationDlg", "WebRecommendationLink", "").isEmpty();
}

void TMainForm::AskRecommendation()
{
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    if (!ini)
        return;
    // Without a startCount service n is 0, which is never due.
    const int n = services.startCount ? services.startCount() : 0;
    if (!startrules::recommendationDue(n))
        return;
    std::unique_ptr<GIniFile> install(OpenInstallConfig());
    if (!install)
        return;
    // An empty or missing text means no question is asked.
    const GString text = startrules::expandLineBreaks(install->readString("RecommendationDlg", "DialogText", ""));
    if (text.isEmpty())
        return;
    // Button texts missing from the installation settings fall back to the string table.
    const GString yes = install->readString("RecommendationDlg", "DialogYes", LoadRStrG(49615));
    const GString no = install->readString("RecommendationDlg", "DialogNo", LoadRStrG(49789));
    const int answer = AskQuestion(3, text, {{3, yes}, {4, no}});
    if (answer != 3)
        return;
    // A Yes kept with the do-not-show-again box sends once more, then turns into a kept No.
    if (ini->readInt("MessageDlgResult", "3", 0) == 3)
        ini->writeInt("MessageDlgResult", "3", 4);
    SendRecommendation();
}

void TMainForm::SendRecommendation()
{
    std::unique_ptr<GIniFile> install(OpenInstallConfig());
    if (!install)
        return;
    const GString subject = install->readString("RecommendationDlg", "MailSubject", "");
    const GString bodyPath = install->readString("RecommendationDlg", "MailBodyPath", "");
    GString body;
    // A missing path or an unreadable file ends the recommendation silently, with no fallback to
    // the link.
    if (bodyPath.isEmpty() || !body.loadFromFile(bodyPath))
        return;
    body = startrules::expandLineBreaks(body);
    if (body.isEmpty())
        return;
    // The link is opened only when sending mail fails.
    if (sendMail(subject, body))
        return;
    const GString link = install->readString("RecommendationDlg", "WebRecommendationLink", "");
    if (!link.isEmpty())
        shellOpen(link);
}

void TMainForm::ReshowPromotionPanel()
{
    // Only a panel that ShowPromotionPanel already built is shown again, and only while the
    // settings don't hide it.
    if (!promotionPanel)
        return;
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    if (ini && !ini->readBool("Statistics", "HidePromoDlg", false)) {
        promotionPanel->setVisible(true);
        rootPanel->doLayout();
    }
}
