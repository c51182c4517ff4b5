// The task assistant's commands: its menu session and page sessions, the Tasks menu, request 3,
// and the numbered commands and parameters through which the pages act on the picture.
#include "app/mainform/MainForm.h"

#include "canvas/PictureWindow.h"
#include "canvas/Shell.h"
#include "canvas/brush/Brush.h"
#include "canvas/brush/BrushSrv.h"
#include "canvas/frame/PicFrame.h"
#include "canvas/frame/PictureFramePanel.h"
#include "canvas/session/ModalSessions.h"
#include "canvas/session/SessionSrv.h"
#include "canvas/session/Sessions.h"
#include "canvas/tools/SelLassoToolMode.h"
#include "canvas/tools/ToolModeSrv.h"
#include "dialogs/picture/TMergeImagesDialog.h"
#include "dialogs/picture/TWarpForm.h"
#include "dialogs/tutor/PenvaraDlg.h"
#include "dialogs/tutor/SizePages.h"
#include "dialogs/tutor/Tutor.h"
#include "dialogs/tutor/TutorPages.h"
#include "libs/GCL/GDebugMessage.h"
#include "libs/GCL/GParamSet.h"
#include "libs/GUI/GcPanel.h"
#include "libs/GUI/GcToolBar.h"
#include "model/picture/Effect.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "platform/vcl/Menus.h"
#include "toolpanels/TextToolModeDlg.h"

#include <memory>

namespace {

PM::Effect* effectOf(PM::Picture* picture)
{
    // A null picture or a picture with no current layer gives a null effect.
    PM::Layer* layer = picture ? picture->currentLayer() : nullptr;
    return layer ? layer->effect() : nullptr;
}

// The parameter keys of the page sliders' numbers.
const std::vector<const char*>& keysOfNumber(std::uint8_t number)
{
    // The index is the slider number. The first three numbers each set three keys, the rest one
    // key each.
    static const std::vector<const char*> keys[25] = {
        {"LowRed", "LowGreen", "LowBlue"}, {"MedRed", "MedGreen", "MedBlue"}, {"HighRed", "HighGreen", "HighBlue"},
        {"Red"}, {"Green"}, {"Blue"}, {"Radius"}, {"Threshold"}, {"PaperRelief"}, {"BrushDensity"}, {"MinSize"},
        {"MaxSize"}, {"MinOrient"}, {"MaxOrient"}, {"ColorHVar"}, {"ColorSVar"}, {"ColorBVar"}, {"Distance"},
        {"Direction"}, {"Inclination"}, {"EnvLight"}, {"Depth"}, {"Glanz"}, {"Smooth"}, {"Metal"}};
    static const std::vector<const char*> none;
    // Numbers of 25 and above give an empty list, which SetTutorEffectParam treats as nothing to
    // do.
    return number < 25 ? keys[number] : none;
}

} // namespace

void TMainForm::BuildTutor()
{
    TutorHost host;
    // Each host callback routes an assistant action back to a method of this form.
    host.openPage = [this](std::uint8_t page) { return OpenTutorPage(page); };
    host.endPage = [this](bool apply) { EndTutorPage(apply); };
    host.closeAssistant = [this] { return CloseTutor(); };
    host.runCommand = [this](std::int8_t command) { RunTutorCommand(command); };
    host.setEffectParam = [this](std::uint8_t number, int value) { SetTutorEffectParam(number, value); };
    host.currentEffect = [this] { return effectOf(ActivePicture()); };
    host.textToolPanel = [this]() -> TextToolModeDlg* {
        // Null when tool mode 9 is missing or its option panel is of another type.
        ToolMode* text = services.toolModes ? services.toolModes->mode(ToolModeID(9)) : nullptr;
        return text ? dynamic_cast<TextToolModeDlg*>(text->optionPanel()) : nullptr;
    };
    tutor = new Tutor(nullptr, std::move(host), ProgramFolder() + "Media/Tutor/");
    // The panel stays hidden until its session shows it.
    tutor->hide();
    // Below the tools bar, where the session shows it.
    toolBarPanel->add(tutor);
    if (mainWindowReady && Visible(40))
        UpdateControlStates(ActivePictureFrame(), false);
}

Tutor* TMainForm::TutorPanel()
{
    // The panel is built on first need, never before toolBarPanel exists or after the window is
    // destroyed.
    if (!tutor && toolBarPanel && !destroyed)
        BuildTutor();
    return tutor;
}

void TMainForm::InstallTutorHooks()
{
    ShellHooks& h = shellHooks();
    h.setToolMode = [this](int id) { return SetToolMode(ToolModeID(id), false); };
    h.startEffect = [this](int mode, int effectId, int preset) {
        // Reports false when no startEffect service is set.
        return services.startEffect && services.startEffect(ToolModeID(mode), effectId, preset);
    };
    h.showTutorPage = [this](std::uint8_t page) {
        if (tutor)
            tutor->showPage(page);
    };
    h.tutorPageEffect = [this](PM::Effect* effect) {
        // Each page hook acts only when the current page has the matching type; otherwise it does
        // nothing.
        if (auto* page = dynamic_cast<PenvaraDlg*>((tutor ? tutor->currentPage() : nullptr)))
            page->setEffect(effect);
    };
    h.tutorPageSize = [this](int w, int hgt) {
        if (auto* scale = dynamic_cast<ScalePictureDlg*>((tutor ? tutor->currentPage() : nullptr)))
            scale->setOriginalSize(w, hgt);
        else if (auto* size = dynamic_cast<PageSizeDlg*>((tutor ? tutor->currentPage() : nullptr)))
            size->setOriginalSize(w, hgt);
    };
    // Returns true after filling the size. Only a PageSizeDlg also sets placement; with a scale
    // page, placement keeps its value.
    h.tutorPageResult = [this](int& w, int& hgt, int& placement) {
        if (auto* scale = dynamic_cast<ScalePictureDlg*>((tutor ? tutor->currentPage() : nullptr))) {
            scale->getNewSize(w, hgt);
            return true;
        }
        if (auto* size = dynamic_cast<PageSizeDlg*>((tutor ? tutor->currentPage() : nullptr))) {
            size->getNewSize(w, hgt);
            placement = size->getPlacement();
            return true;
        }
        return false;
    };
    h.tutorPageCaption = [this] {
        const TutorPageDlg* page = tutor ? tutor->currentPage() : nullptr;
        return page ? page->getCaption() : GString();
    };
    h.maximizeActiveWindow = [this] {
        if (TPicFrame* frame = ActivePictureFrame())
            frame->SetWindowState(swsMaximized);
    };
    h.showTutorForm = [this](std::uint8_t page) { return ShowTutorForm(page); };
    h.hideTutorForm = [this](std::uint8_t page, bool apply) { HideTutorForm(page, apply); };
}

void TMainForm::ShowEmbeddedForm(TWinControl* control)
{
    // Any earlier form is removed first, so a null control only restores the picture frames.
    HideEmbeddedForm();
    if (!control)
        return;
    // The zoom bar is disabled and the frames are hidden while a form takes their place.
    if (zoomBar)
        zoomBar->setEnabled(false);
    framePanel->setVisible(false);
    embeddedForm = new GcForm(nullptr, control);
    embeddedForm->setBorderRegion(4);
    rootPanel->add(embeddedForm);
    embeddedForm->refreshLayout();
    rootPanel->doLayout();
}

void TMainForm::HideEmbeddedForm()
{
    if (embeddedForm) {
        rootPanel->remove(embeddedForm);
        delete embeddedForm;
        embeddedForm = nullptr;
    }
    framePanel->setVisible(true);
    if (zoomBar)
        zoomBar->setEnabled(Enabled(32));
    rootPanel->doLayout();
}

bool TMainForm::ShowTutorForm(std::uint8_t page)
{
    // One docked form at a time.
    if (embeddedForm)
        return false;
    // Page 5 docks the merge dialog. Create returning null makes the page refuse.
    if (page == 5) {
        // Refused while the panorama command's own dialog is open.
        std::unique_ptr<TMergeImagesDialog> dialog = TMergeImagesDialog::Create(nullptr);
        if (!dialog)
            return false;
        dialog->PrepareDocked();
        // The wrapper takes the control; HideTutorForm takes it back through releaseForm.
        ShowEmbeddedForm(dialog.release());
        return true;
    }
    if (page == 11) {
        PM::Picture* picture = ActivePicture();
        if (!picture)
            return false;
        // Falls back to layer 0 when there is no current layer.
        PM::Layer* layer = picture->currentLayer() ? picture->currentLayer() : picture->layer(0);
        auto form = std::make_unique<TWarpForm>(nullptr, picture, layer);
        // An unusable form is destroyed by the unique_ptr, and the page is refused.
        if (!form->Usable())
            return false;
        form->PrepareDocked();
        ShowEmbeddedForm(form.release());
        return true;
    }
    return false;
}

void TMainForm::HideTutorForm(std::uint8_t page, bool apply)
{
    if (!embeddedForm)
        return;
    // The form outlives its dock long enough to hand over its result.
    std::unique_ptr<TWinControl> control(embeddedForm->releaseForm());
    // Hiding deletes the wrapper. The control lives on in the unique_ptr and is destroyed when
    // this method returns.
    HideEmbeddedForm();
    if (page == 5) {
        if (auto* dialog = dynamic_cast<TMergeImagesDialog*>(control.get())) {
            // A cancelled merge is told so, and nothing is merged.
            if (!apply) {
                dialog->Cancel();
                return;
            }
            dialog->Ok();
            MergePanorama(*dialog, true);
        }
    } else if (page == 11 && apply) {
        // Page 11 applies only on apply; otherwise the form is just destroyed.
        if (auto* form = dynamic_cast<TWarpForm*>(control.get()))
            (void)form->Apply();
    }
}

bool TMainForm::OpenTutorPage(std::uint8_t pageId)
{
    if (!services.sessions)
        return false;
    // There before its session shows it.
    if (!TutorPanel())
        return false;
    bool result = true;
    // The menu session is pushed once; later calls find session 3 and reuse it.
    if (!services.sessions->hasSession(3)) {
        tutorMenuSession = new PM::TutorMenuSession;
        result = services.sessions->push(tutorMenuSession);
        if (!result) {
            // A refused push leaves the session to us.
            delete tutorMenuSession;
            tutorMenuSession = nullptr;
        }
        UpdateControlStates(ActivePictureFrame(), false);
    }
    PM::Picture* picture = ActivePicture();
    // Page 0 only opens the menu session and returns whether that worked.
    if (!result || !picture || pageId == 0)
        return result;
    // One page at a time: a page still open on another picture keeps the panel.
    if (tutor->currentPageId() != 0)
        return false;
    // The page session is attached to the active picture; whether it started is the result.
    const bool started = picture->startModalSession(new PM::TutorPageModalSession(picture, pageId));
    UpdateControlStates(ActivePictureFrame(), false);
    return started;
}

std::uint8_t TMainForm::AssistantPageOfNumber(int number)
{
    // Number 2 gives page 7, number 8 gives page 5, and number 20 gives page 19. Outside 2 to 20
    // the result is 0, which opens only the menu.
    static const std::uint8_t pages[19] = {7, 8, 6, 11, 12, 9, 5, 1, 4, 3, 2, 10, 13, 14, 15, 16, 17, 18, 19};
    return number >= 2 && number <= 20 ? pages[number - 2] : 0;
}

bool TMainForm::StartAssistantPage(int number)
{
    // Number 1 also opens the detailed category; its page is 0, so only the menu session follows.
    if (number == 1 && TutorPanel())
        tutor->openDetailedCategory();
    return OpenTutorPage(AssistantPageOfNumber(number));
}

bool TMainForm::CloseTutor()
{
    // Only the menu session pushed by OpenTutorPage is popped.
    if (!services.sessions || !services.sessions->hasSession(3) || !tutorMenuSession)
        return false;
    PM::TutorMenuSession* session = tutorMenuSession;
    // The field is cleared before the pop, so it is null whatever the pop returns.
    tutorMenuSession = nullptr;
    const bool popped = services.sessions->pop(session);
    UpdateControlStates(ActivePictureFrame(), false);
    return popped;
}

void TMainForm::EndTutorPage(bool apply)
{
    // The page session may stand on a picture other than the active one: its own picture's
    // sessions end, down to the page and never below it.
    PM::Picture* picture = nullptr;
    // The first picture holding a kind 5 session is the one whose sessions end.
    for (PM::Picture* p : AllPictures())
        if (p->findModalSession(5)) {
            picture = p;
            break;
        }
    if (!picture)
        return;
    // Ends the top session with 1 on apply and 2 otherwise. It stops at a kind 4 session, at a
    // refused end, or after ending the page itself: for example, a session above the page ends,
    // then the page ends, and the loop stops.
    while (PM::ModalSession* top = picture->currentModalSession()) {
        const bool page = top->kind() == 5;
        if (top->kind() == 4 || !picture->endModalSession(apply ? 1 : 2))
            break;
        if (page)
            break;
    }
    // A cancelled page may give the picture back its earlier size (a turn taken back): its window
    // places it again.
    UpdateFrameGeometry(framePanel ? framePanel->findFrame(picture) : nullptr);
    UpdateControlStates(ActivePictureFrame(), false);
}

void TMainForm::RunTutorCommand(std::int8_t command)
{
    PM::Picture* picture = ActivePicture();
    PM::Effect* effect = effectOf(picture);
    ToolMode* tool = services.toolModes ? services.toolModes->current(false) : nullptr;
    switch (command) {
    case 0:
    case 1:
    case 2:
    case 3:
        // Commands 0 to 3 pick brushes 3 to 6 from the brush service for the current tool.
        if (tool && brushSrv())
            if (PM::Brush* brush = brushSrv()->brushAt(3 + command)) {
                tool->setBrush(brush->clone());
                Shell::showBrush(tool->brush());
            }
        break;
    case 4:
    case 5:
        if (!picture || !effect)
            break;
        // The parameters are reset before command 4 runs auto contrast or command 5 runs auto
        // color.
        effect->resetParams();
        if (command == 4)
            ApplyAutoContrast();
        else
            ApplyAutoColor();
        break;
    case 6:
    case 7:
    case 8:
        // Commands 6, 7 and 8 set Sharp to 0, 1 and 2. Without a picture, changeEffectParams is
        // given a null effect.
        changeEffectParams(picture ? effect : nullptr, [command](GParamSet& set) { set.setInt("Sharp", command - 6); });
        break;
    case 9:
    case 10:
        // Command 9 turns the lasso's magnetic mode off and command 10 turns it on; other tools
        // are ignored.
        if (auto* lasso = dynamic_cast<SelLassoToolMode*>(tool); lasso && picture)
            lasso->setMagnetic(command == 10);
        break;
    case 11:
        // Commands 11 to 16 run the same handlers as the picture menu's turn and flip items.
        Pic90LeftItemClick();
        break;
    case 12:
        Pic90RightItemClick();
        break;
    case 13:
        Pic180ItemClick();
        break;
    case 14:
        PicRotateItemClick();
        break;
    case 15:
        PicFlipHorzItemClick();
        break;
    case 16:
        PicFlipVertItemClick();
        break;
    // Any other number is only logged.
    default: {
        GString text;
        text.format("[Tutor] Unkown tutor page control command: %d", int(command));
        debugMessage(text, "Main", 7183);
        break;
    }
    }
}

void TMainForm::SetTutorEffectParam(std::uint8_t number, int value)
{
    const std::vector<const char*>& keys = keysOfNumber(number);
    if (keys.empty() || !ActivePicture())
        return;
    // Every key of the number gets the same value: number 0 with value 20 sets LowRed, LowGreen
    // and LowBlue to 20.
    changeEffectParams(effectOf(ActivePicture()), [&](GParamSet& set) {
        for (const char* key : keys)
            set.setInt(key, value);
    });
}

void TMainForm::OnAssiMIClick(TMenuItem* item)
{
    if (item)
        (void)OpenTutorPage(std::uint8_t(item->Tag));
}

void TMainForm::OpenTutorMIClick()
{
    (void)OpenTutorPage(0);
}
