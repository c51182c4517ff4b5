// The Effects menu: built from the offered effects by their groups, its items starting effects,
// the repeat item, the check marks of the current layer's effect, the Effects tool bar's effect
// buttons and the effect browser's items.
#include "app/mainform/MainForm.h"

#include "canvas/frame/PicFrame.h"
#include "canvas/frame/PictureFramePanel.h"
#include "canvas/tools/ToolModeSrv.h"
#include "dialogs/settings/TPluginPrefs.h"
#include "effects/EffectSrv.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GTmpWaitCursor.h"
#include "libs/GUI/GcStatusBar.h"
#include "model/picture/Effect.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/Selection.h"
#include "platform/vcl/FormsDisabled.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/Menus.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The submenu path of an effect group: string ids, outermost first; empty for the group that
// goes to the top of the menu.
std::vector<int> groupPath(int groupCode)
{
    switch (groupCode) {
    case 0: return {};
    case 1000: return {49476};
    case 1100: return {49476, 49622};
    case 2000: return {49661};
    case 3000: return {49707};
    case 4000: return {49952};
    case 5000: return {49982};
    case 6000: return {50058};
    case 7000: return {50060};
    case 8000: return {50065};
    case 9000: return {50131};
    case 10000: return {50155};
    case 11000: return {50156};
    case 12000: return {50177};
    case 13000: return {50202};
    default: return {50025};
    }
}

// The one caption that marks the group placed at the menu's top while the menu is built.
constexpr const char* kTopGroup = "0";

TShortCut effectShortCut(int id)
{
    switch (id) {
    case 6: return VK_F1 + 4;   // F5
    case 9: return VK_F1 + 5;   // F6
    case 7: return VK_F1 + 6;   // F7
    default: return 0;
    }
}

TMenuItem* childWithCaption(TMenuItem* parent, const std::string& caption)
{
    for (int i = 0; i < parent->Count(); ++i)
        if (parent->Items(i)->Caption == caption)
            return parent->Items(i);
    return nullptr;
}

// The effect and preset of each effect-browser item, from item 1 on; the painting effect's 26
// presets take items 14 to 39.
struct BrowserEntry {
    int effect;
    int preset;
};
constexpr BrowserEntry kBrowserHead[13] = {{56, 0}, {51, 0}, {41, -1}, {9, 0},  {10, 0}, {6, 0},  {40, 0},
                                           {0, -1}, {11, 0}, {7, 0},   {39, -1}, {8, -1}, {8, 0}};
constexpr BrowserEntry kBrowserTail[28] = {
    {13, 0},  {45, -1}, {37, 0},  {44, -1}, {29, -1}, {46, -1}, {31, 0},  {22, -1}, {20, 0},  {19, 0},
    {21, 0},  {23, 0},  {54, 0},  {53, 0},  {24, 0},  {32, 0},  {25, 0},  {28, -1}, {27, -1}, {50, -1},
    {55, -1}, {26, -1}, {16, 0},  {33, -1}, {14, -1}, {17, -1}, {18, 0},  {15, 0}};

} // namespace

bool TMainForm::BrowserEffectOf(int item, int& effectId, int& preset)
{
    if (item >= 1 && item <= 13) {
        effectId = kBrowserHead[item - 1].effect;
        preset = kBrowserHead[item - 1].preset;
        return true;
    }
    if (item >= 14 && item <= 39) {
        effectId = 47;
        preset = item - 14;
        return true;
    }
    if (item >= 40 && item <= 67) {
        effectId = kBrowserTail[item - 40].effect;
        preset = kBrowserTail[item - 40].preset;
        return true;
    }
    return false;
}

void TMainForm::InsertMenuItemSorted(TMenuItem* parent, TMenuItem* item)
{
    // Byte-wise, so capitals come before small letters; an equal caption goes first.
    int index = 0;
    while (index < parent->Count() && std::strcmp(parent->Items(index)->Caption.c_str(), item->Caption.c_str()) < 0)
        ++index;
    parent->Insert(index, item);
}

void TMainForm::BuildEffectsMenu(TMenuItem* menu)
{
    // The repeat item the table made goes back to the top once the effects are in.
    TMenuItem* repeat = items[Mi::RepeatEffectMI];
    menu->Remove(repeat);
    if (services.effects) {
        for (int id : services.effects->effectIds()) {
            // Listed rather than made: a made effect builds its panel and reads its presets.
            EffectListing listed;
            if (!EffectSrv::listing(id, listed) || listed.brushOnly)
                continue;
            auto* item = new TMenuItem;
            item->Caption = LoadRStrG(listed.nameText).c_str();
            item->Tag = id;
            item->ShortCut = effectShortCut(id);
            item->OnClick = [this](TMenuItem* sender) { EffectMIClicked(sender); };
            TMenuItem* parent = menu;
            const std::vector<int> path = groupPath(listed.groupCode);
            std::vector<std::string> captions;
            if (path.empty())
                captions.push_back(kTopGroup);
            for (int textId : path)
                captions.push_back(LoadRStrG(textId).c_str());
            for (const std::string& caption : captions) {
                TMenuItem* sub = childWithCaption(parent, caption);
                if (!sub) {
                    sub = new TMenuItem;
                    sub->Caption = caption;
                    InsertMenuItemSorted(parent, sub);
                }
                parent = sub;
            }
            InsertMenuItemSorted(parent, item);
        }
    }
    // The top group's items lead the menu, a separator after them.
    if (TMenuItem* top = childWithCaption(menu, kTopGroup)) {
        int at = 0;
        while (top->Count() > 0)
            menu->Insert(at++, top->Items(0));
        menu->Delete(menu->IndexOf(top));
        auto* line = new TMenuItem;
        line->Caption = "-";
        menu->Insert(at, line);
    }
    menu->Insert(0, repeat);
    auto* line = new TMenuItem;
    line->Caption = "-";
    menu->Insert(1, line);
    firstEffectItem = 2;
    effectItemsEnd = menu->Count();

    // The plug-in submenu: its settings item, a separator, then what the scan finds (once the
    // settings name the folders).
    line = new TMenuItem;
    line->Caption = "-";
    menu->Add(line);
    pluginMenuItem = new TMenuItem;
    pluginMenuItem->Caption = LoadRStrG(49904).c_str();
    menu->Add(pluginMenuItem);
    auto* settings = new TMenuItem;
    settings->Caption = (LoadRStrG(49453) + "...").c_str();
    settings->OnClick = [this](TMenuItem*) { PluginPrefsItemClick(); };
    pluginMenuItem->Add(settings);
    line = new TMenuItem;
    line->Caption = "-";
    pluginMenuItem->Add(line);
}

void TMainForm::ScanPlugins()
{
    if (services.effects && pluginMenuItem)
        services.effects->scanPlugins(pluginMenuItem, [this](TMenuItem* sender) { PluginMIClicked(sender); });
}

void TMainForm::PluginPrefsItemClick()
{
    TPluginPrefs dialog(this, services.effects ? services.effects->skippedPlugins() : std::vector<GString>{});
    if (dialog.ShowModal() != mrOk)
        return;
    GTmpWaitCursor waitCursor;
    ScanPlugins();
}

void TMainForm::PluginMIClicked(TMenuItem* item)
{
    TPicFrame* frame = ActivePictureFrame();
    PM::Picture* picture = frame ? frame->GetPicture() : nullptr;
    if (!picture)
        return;
    PM::Layer* layer = picture->currentLayer();
    if (!layer)
        return;
    CountUsage("PSFilterCalls");
    if (statusBar)
        statusBar->setCaption(LoadRStrG(49186));
    // The selection's bounds, else the whole picture.
    ClipRect rect = picture->selection() ? picture->selection()->bounds() : ClipRect();
    if (rect.isEmpty())
        rect = ClipRect(0, 0, picture->width(), picture->height());
    bool applied = false;
    {
        // The plug-in holds the program as a modal dialog does: events are pumped while it runs
        // (its progress, Escape), but no window takes input, and the picture it works on is not
        // closed from elsewhere (a request, the main window's close).
        TFormsDisabled hold;
        pluginPicture = picture;
        applied = picture->applyPSPlugin(picture->layerIndexOf(layer), rect, int(item->Tag));
        pluginPicture = nullptr;
    }
    if (applied)
        CountUsage("PSFilterApplied");
    if (statusBar)
        statusBar->setCaption(GString());
    if (TPicFrame* still = framePanel->findFrame(picture))
        still->UpdateCaption();
}

TMenuItem* TMainForm::EffectsMenuRoot() const
{
    // Once on the skinned menu bar, the items live in the bar's pop-up, whose root the top-level
    // item points to.
    TMenuItem* top = items[Mi::EffectsMI];
    if (top->Count() == 0 && top->Tag)
        return reinterpret_cast<TMenuItem*>(top->Tag);
    return top;
}

ToolModeID TMainForm::EffectToolModeFor(int effectId) const
{
    if (effectId == 22 || effectId == 36 || effectId == 38)
        return tmPaint;
    if (services.toolModes)
        if (ToolMode* mode = services.toolModes->current(true); mode && mode->group() == 4)
            return mode->id();
    return tmSelForm;
}

void TMainForm::EffectMIClicked(TMenuItem* item)
{
    if (!ActivePicture() || !services.startEffect)
        return;
    const int id = int(item->Tag);
    if (services.startEffect(EffectToolModeFor(id), id, -1)) {
        char name[32];
        std::snprintf(name, sizeof name, "FxCalled%03d", id);
        CountUsage(name);
    }
}

void TMainForm::RepeatLastEffect()
{
    const int id = LastEffectId();
    if (id == 100 || !services.startEffect)
        return;
    (void)services.startEffect(EffectToolModeFor(id), id, -1);
}

int TMainForm::LastEffectId() const
{
    return services.lastEffectId ? services.lastEffectId() : 100;
}

void TMainForm::StartBrowserEffect(int item)
{
    int id = 0, preset = -1;
    if (!BrowserEffectOf(item, id, preset) || !services.startEffect)
        return;
    (void)services.startEffect(EffectToolModeFor(id), id, preset);
}

void TMainForm::StartEffectButton(int effectId, const char* usageEvent)
{
    if (services.startEffect)
        (void)services.startEffect(tmSelForm, effectId, -1);
    CountUsage(usageEvent);
}

void TMainForm::FxBrCtrButtonClick() { StartEffectButton(6, "FxIconBrightContrast"); }
void TMainForm::FxGammaButtonClick() { StartEffectButton(9, "FxIconGamma"); }
void TMainForm::FxRGBButtonClick() { StartEffectButton(7, "FxIconRGB"); }
void TMainForm::WhiteBalanceButtonClick() { StartEffectButton(39, "FxIconWhiteBalance"); }
void TMainForm::PenvaraButtonClick() { StartEffectButton(47, "FxIconPenvara"); }

void TMainForm::CheckEffectItems(TMenuItem* item, int effectId)
{
    for (int i = 0; i < item->Count(); ++i) {
        TMenuItem* child = item->Items(i);
        CheckEffectItems(child, effectId);
        child->Checked = child->Count() == 0 && child->Tag == effectId;
    }
}

void TMainForm::EffectsMenuStates()
{
    TMenuItem* root = EffectsMenuRoot();
    TMenuItem* repeat = items[Mi::RepeatEffectMI];
    const int last = LastEffectId();
    EffectListing lastListed;
    if (last != 100 && services.effects && EffectSrv::listing(last, lastListed)) {
        repeat->Caption = LoadRStrG(lastListed.nameText).c_str();
        repeat->Enabled = Enabled(95);
    } else {
        repeat->Caption = LoadRStrG(50336).c_str();
        repeat->Enabled = false;
    }
    const bool others = Enabled(96);
    for (int i = 1; i < root->Count(); ++i)
        root->Items(i)->Enabled = others;
    PM::Picture* picture = ActivePicture();
    PM::Layer* layer = picture ? picture->currentLayer() : nullptr;
    const int current = layer && layer->effect() ? int(layer->effect()->effectId()) : 100;
    for (int i = firstEffectItem; i < effectItemsEnd && i < root->Count(); ++i)
        CheckEffectItems(root->Items(i), current);
    // The plug-in submenu follows its own control, and only when it offers something to run.
    if (pluginMenuItem)
        pluginMenuItem->Enabled = Enabled(97) && HasClickableItem(pluginMenuItem);
}

bool TMainForm::HasClickableItem(const TMenuItem* item)
{
    for (int i = 0; i < item->Count(); ++i) {
        const TMenuItem* child = item->Items(i);
        if ((child->OnClick && child->Enabled) || HasClickableItem(child))
            return true;
    }
    return false;
}
