// The application object: the services' lifetime, the settings files, tool modes, effect sessions
// and the product title.
#include "app/Core.h"

#include "app/NervDialog.h"
#include "app/bridge/Bridge.h"
#include "app/log/UserLogSrv.h"
#include "canvas/PictureWindow.h"
#include "canvas/Shell.h"
#include "canvas/brush/Brush.h"
#include "canvas/brush/BrushSrv.h"
#include "canvas/session/ModalSessions.h"
#include "canvas/session/SessionSrv.h"
#include "canvas/tools/ToolModeSrv.h"
#include "dialogs/picture/TNotFixedDialog.h"
#include "effects/EffectSrv.h"
#include "effects/PresetSrv.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GFileLocations.h"
#include "libs/GCL/GIniFile.h"
#include "libs/GCL/GModule.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GTmpFileStream.h"
#include "libs/GUI/GcSystemDialogs.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/SkinSrv.h"
#include "model/picture/Effect.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/MemSrv.h"
#include "model/pixels/Selection.h"
#include "platform/vcl/ExtCtrls.h"
#include "ui/Config.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

Core* theCore = nullptr;

namespace {

// The product's display name inside the title.
constexpr const char* kDisplayName = "Picto Mender";
// The per-user settings file, in the settings folder.
constexpr const char* kUserIniName = "PictoMender.ini";
constexpr int kMakerNameText = 50286;
constexpr int kBrushFileMissingText = 49347;
constexpr PM::SessionKind kEffectSessionKind = 6;

// Deletes what the pointer holds and leaves it empty, so nothing is deleted twice.
template <class T>
void dispose(T*& p)
{
    T* held = p;
    p = nullptr;
    delete held;
}

PM::Picture* activePicture()
{
    PictureWindow* window = Shell::activeWindow();
    return window ? window->picture() : nullptr;
}

} // namespace

Core::Core()
{
    theCore = this;
    adaptWindowSize.set(true);
    guiContext().makerName = LoadRStrG(kMakerNameText);
    guiContext().productName = kDisplayName;
}

Core::~Core()
{
    shutdown();
    // The toolkit no longer draws on this core's folder and settings.
    if (!isEmpty() && guiContext().programFolder == *this) {
        guiContext().programFolder = GFileName();
        guiContext().userIniPath = GFileName();
    }
    if (theCore == this)
        theCore = nullptr;
}

bool Core::init()
{
    if (memSrv)
        return true;
    setMessageBoxTitle(productTitle(true, true));
    assign(withTrailingSeparator(moduleFolder()));
    GuiContext& context = guiContext();
    context.programFolder = *this;
    context.panelColor = theConfig.panelColor;
    context.userIniPath = filePathFor(GFileKind::Settings, kUserIniName, *this);

    // Each made service leaves how to unmake it, so a failed step unwinds in reverse order.
    std::vector<std::function<void()>> unmake;
    auto stop = [&]() {
        for (auto it = unmake.rbegin(); it != unmake.rend(); ++it)
            (*it)();
        return false;
    };
    try {
        memSrv = new MemSrv;
        setCoreMemSrv(memSrv);
        unmake.push_back([this] {
            setCoreMemSrv(nullptr);
            dispose(memSrv);
        });
        sessionSrv = new PM::SessionSrv;
        // Pictures reach the stack through the model's pointer: their modal sessions take part in
        // the control rules only once it is set.
        PM::setSessionStack(sessionSrv);
        unmake.push_back([this] { disposeSessionSrv(); });
        userLogSrv = new UserLogSrv(fileFolderFor(GFileKind::Settings, *this));
        unmake.push_back([this] { dispose(userLogSrv); });
        brushSrv = new BrushSrv(filePathFor(GFileKind::Data, "Brushes/brshs.dat", *this));
        unmake.push_back([this] { dispose(brushSrv); });
        if (!brushSrv->load()) {
            errorBox(LoadRStr(kBrushFileMissingText));
            return stop();
        }
        effectSrv = new EffectSrv;
        unmake.push_back([this] { dispose(effectSrv); });
        // Presets are written by the program: they live where its other data does, seeded from
        // the shipped ones when the program folder is not writable.
        const GFileName presets = filePathFor(GFileKind::Data, "presets", *this);
        presetSrv = new PresetSrv(presets.isEmpty() ? GFileName() : GFileName(withTrailingSeparator(presets)));
        unmake.push_back([this] { dispose(presetSrv); });
        GTmpFileStream::deleteStaleFiles();
        loaderSrv = new LoaderSrv;
        loaderSrv->setUsageLog(userLogSrv);
        context.loaderSrv = loaderSrv;
        unmake.push_back([this] {
            guiContext().loaderSrv = nullptr;
            dispose(loaderSrv);
        });
        skinSrv = new SkinSrv;
        context.skinSrv = skinSrv;
        unmake.push_back([this] {
            guiContext().skinSrv = nullptr;
            dispose(skinSrv);
        });
        toolModeSrv = new ToolModeSrv;
        unmake.push_back([this] { dispose(toolModeSrv); });
        bool attached = false;
        bridge = new Bridge(*this, attached);
        unmake.push_back([this] { dispose(bridge); });
        if (!attached)
            return stop();
    } catch (...) {
        return stop();
    }
    incrementStartCount();
    return true;
}

void Core::shutdown()
{
    dispose(toolModeSrv);
    if (guiContext().skinSrv == skinSrv)
        guiContext().skinSrv = nullptr;
    dispose(skinSrv);
    if (guiContext().loaderSrv == loaderSrv)
        guiContext().loaderSrv = nullptr;
    dispose(loaderSrv);
    dispose(presetSrv);
    dispose(effectSrv);
    dispose(brushSrv);
    dispose(userLogSrv);
    disposeSessionSrv();
    dispose(bridge);
    if (memSrv) {
        setCoreMemSrv(nullptr);
        dispose(memSrv);
    }
    if (splashPanel && guiContext().parkingWindow == splashPanel)
        guiContext().parkingWindow = nullptr;
    dispose(splashPanel);
}

void Core::disposeSessionSrv()
{
    if (sessionSrv && PM::sessionStack() == sessionSrv)
        PM::setSessionStack(nullptr);
    dispose(sessionSrv);
}

GIniFile* Core::openInstallConfig() const
{
    const GFileName folder = isEmpty() ? moduleFolder() : GFileName(*this);
    return new GIniFile(GFileName(withTrailingSeparator(folder) + "Install.cfg"));
}

GIniFile* Core::openUserIni() const
{
    const GFileName folder = isEmpty() ? moduleFolder() : GFileName(*this);
    const GFileName path = filePathFor(GFileKind::Settings, kUserIniName, folder);
    return path.isEmpty() ? nullptr : new GIniFile(path);
}

GString Core::progName() const
{
    const std::unique_ptr<GIniFile> ini(openInstallConfig());
    return ini->readString("Web", "ProgName", "");
}

int Core::startCount() const
{
    const std::unique_ptr<GIniFile> ini(openUserIni());
    return ini ? ini->readInt("Statistics", "StartCount", 0) : 0;
}

void Core::incrementStartCount()
{
    const std::unique_ptr<GIniFile> ini(openUserIni());
    if (!ini)
        return;
    // Stays at the largest count rather than turning negative.
    const int32_t starts = ini->readInt("Statistics", "StartCount", 0);
    ini->writeInt("Statistics", "StartCount", starts < INT32_MAX ? starts + 1 : starts);
}

GString Core::productTitle(bool withMaker, bool withVersion) const
{
    return guiContext().productTitle(withMaker, withVersion);
}

GString Core::formatWithProductTitle(int textId, bool withMaker, bool withVersion) const
{
    const GString text = LoadRStrG(textId);
    const GString title = productTitle(withMaker, withVersion);
    if (text.isEmpty() || title.isEmpty())
        return GString();
    // The text is ours, but only its first "%s" is a place for the title: any other "%" stays as
    // it stands rather than reading an argument that is not there.
    GString result;
    const int32_t at = text.find("%s");
    if (at < 0)
        return text;
    result = text.left(at);
    result += title;
    result += text.substring(at + 2);
    return result;
}

GString Core::singleInstanceName()
{
    return LoadRStrG(kMakerNameText) + " " + fileVersionText(1);
}

void Core::setSplash(TNervDialog* form)
{
    splash = form;
    if (!form || splashPanel)
        return;
    splashPanel = form->takePanel();
    guiContext().parkingWindow = splashPanel;
}

void Core::closeSplash()
{
    if (splash)
        splash->Close();
}

bool Core::setToolMode(ToolModeID id, bool force)
{
    if (!toolModeSrv || !toolModeSrv->mode(id))
        return false;
    const ToolMode* current = toolModeSrv->current(false);
    if (!force && current && current->id() == id)
        return true;
    toolModeSrv->setMode(id);
    ToolMode* mode = toolModeSrv->current(false);
    if (brushDialog)
        Shell::showBrush(mode ? mode->brush() : nullptr);
    if (windowHooks.pressToolButton)
        windowHooks.pressToolButton(id);
    if (windowHooks.showToolOptions)
        windowHooks.showToolOptions(id);
    // Selection tools always work on the background.
    if (toolModeSrv->isSelectionMode(id))
        if (PM::Picture* picture = activePicture())
            picture->setCurrentLayer(0);
    return true;
}

bool Core::pushToolMode(ToolModeID id)
{
    const ToolMode* current = toolModeSrv ? toolModeSrv->current(false) : nullptr;
    savedToolMode = current ? current->id() : 0;
    return setToolMode(id, false);
}

void Core::popToolMode()
{
    if (savedToolMode == 0)
        return;
    const auto id = static_cast<ToolModeID>(savedToolMode);
    savedToolMode = 0;
    setToolMode(id, false);
}

void Core::setToolBrush(PM::Brush* brush)
{
    ToolMode* mode = toolModeSrv ? toolModeSrv->current(false) : nullptr;
    if (mode)
        mode->setBrush(brush);
    else
        delete brush;
}

void Core::syncBrushDialog()
{
    ToolMode* mode = toolModeSrv ? toolModeSrv->current(false) : nullptr;
    if (brushDialog)
        Shell::showBrush(mode ? mode->brush() : nullptr);
    if (PictureWindow* window = Shell::activeWindow())
        window->invalidateAll();
}

bool Core::startEffect(ToolModeID mode, int effectId, int preset)
{
    PM::Picture* picture = activePicture();
    if (!picture || !toolModeSrv)
        return false;
    PM::Layer* layer = picture->currentLayer();
    if (toolModeSrv->isSelectionMode(mode) && picture->currentLayerIndex() != 0)
        setToolMode(tmPaint, false);
    else
        setToolMode(mode, false);
    return beginEffectSession(layer, mode == tmPaint, effectId, preset);
}

bool Core::hasEffectSession() const
{
    return sessionSrv && sessionSrv->hasSession(kEffectSessionKind);
}

bool Core::beginEffectSession(PM::Layer* layer, bool paintMode, int effectId, int preset)
{
    PM::Picture* picture = activePicture();
    if (!picture || !layer)
        return false;
    PM::ModalSession* current = picture->currentModalSession();
    if (current && current->kind() == kEffectSessionKind && preset == -1)
        if (static_cast<PM::EffectModalSession*>(current)->effectId() == effectId)
            return true;
    if (hasEffectSession() && !endEffectSession(2, true))
        return false;
    // The picture owns the session whatever the answer, and deletes one that does not start.
    if (!picture->startModalSession(new PM::EffectModalSession(layer, paintMode, effectId, preset)))
        return false;
    lastEffectId = static_cast<uint8_t>(effectId);
    return true;
}

bool Core::endEffectSession(int mode, bool switching)
{
    PM::Picture* picture = activePicture();
    PM::ModalSession* current = picture ? picture->currentModalSession() : nullptr;
    if (!current || current->kind() != kEffectSessionKind)
        return false;
    bool apply = mode == 0;
    if (mode == 2) {
        // Ask only when ending would lose something: an effect that changes pixels, or a painted
        // effect whose paint mask holds anything.
        PM::Layer* layer = picture->currentLayer();
        PM::Effect* effect = layer ? layer->effect() : nullptr;
        const bool painted = layer && layer->fxPaintMode() != 0;
        const bool maskUsed = painted && layer->paintMask() && !layer->paintMask()->bounds().isEmpty();
        if (effect && (!effect->isIdentity() || maskUsed)) {
            // The box that takes the painting layer over matters only when another effect follows.
            TNotFixedDialog question(guiContext().mainWindow, effect->displayName(), maskUsed, switching && maskUsed);
            switch (question.ShowModal()) {
            case mrYes:
                apply = true;
                break;
            case mrNo:
                break;
            default:
                return false;
            }
            // The dialog may have let the picture or its session go meanwhile.
            if (activePicture() != picture || picture->currentModalSession() != current)
                return false;
        }
    }
    static_cast<PM::EffectModalSession*>(current)->setKeepPaintLayer(apply && theConfig.keepPaintLayerAtEffectSwitch);
    picture->endModalSession(apply ? 1 : 2);
    return true;
}
