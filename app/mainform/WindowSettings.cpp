// The main window's share of the per-user settings file: read into the settings object and the
// window when it is built, written back when it closes.
#include "app/mainform/MainForm.h"

#include "app/bridge/GcNFC.h"
#include "canvas/tools/ToolModeSrv.h"
#include "libs/GCL/GIniFile.h"
#include "libs/GUI/GcStatusBar.h"
#include "ui/Config.h"
#include "ui/GammaTables.h"
#include "ui/Gradients.h"
#include "ui/controls/PreviewBox.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace {

int clampInt(int value, int low, int high)
{
    return std::clamp(value, low, high);
}

double clampGamma(double value)
{
    // NaN reads as the neutral gamma rather than passing the clamp.
    if (!(value == value))
        return 1.0;
    // Values outside the range are pulled to its ends. For example, 10 becomes 7.0 and 0.1 becomes
    // 0.25.
    return std::clamp(value, 0.25, 7.0);
}

GString decimal(long long value)
{
    // Written with "%lld", so putInt's booleans come out as "0" or "1".
    GString text;
    text.format("%lld", value);
    return text;
}

GString fixed(double value)
{
    // "%f" gives six decimals, so a gamma of 1.0 is stored as "1.000000".
    GString text;
    text.format("%f", value);
    return text;
}

} // namespace

// Fills theConfig, the status bar flag and the preview boxes' view mode from the file, using a
// default for every key. Counts and intervals are clamped as they are read. For example, a
// slideshow Interval of 0 becomes 1 and 500 becomes 180, and RecentFilesNumber is kept between 0
// and 30.
void TMainForm::ReadWindowSettings(GIniFile* ini)
{
    Config& c = theConfig;
    // The first run's date is stored once the window shows (StoreFirstRunDate).
    // A missing file reads every default.
    GIniFile none("");
    const GIniFile& f = ini ? *ini : none;
    statusBarVisible = f.readBool("StatusBar", "Visible", true);
    // WriteWindowSettings keeps only the low 24 bits of this colour, so the stored value reads
    // back with a zero top byte.
    c.paintColor.setARGB(std::uint32_t(f.readInt("Colors", "Color1", 0xFF0000)));
    c.slideshowLoop = f.readBool("Slideshow", "Loop", true);
    c.slideshowInterval = clampInt(f.readInt("Slideshow", "Interval", 5), 1, 180);
    c.slideshowDisplay = f.readInt("Slideshow", "Display", 1);
    c.allowUndo = f.readBool("Undo", "AllowUndo", true);
    c.allowRedo = f.readBool("Undo", "AllowRedo", true);
    c.limitSteps = f.readBool("Undo", "UndoSteps", false);
    c.limitSize = f.readBool("Undo", "UndoMB", true);
    c.maxSteps = clampInt(f.readInt("Undo", "maxSteps", 50), 0, 10000);
    c.maxMB = clampInt(f.readInt("Undo", "maxMB", 200), 0, 2000);
    c.monitorGammaEnabled = f.readBool("MonitorGamma", "Enabled", false);
    c.gammaRed = clampGamma(f.readDouble("MonitorGamma", "Red", 1.0));
    c.gammaGreen = clampGamma(f.readDouble("MonitorGamma", "Green", 1.0));
    c.gammaBlue = clampGamma(f.readDouble("MonitorGamma", "Blue", 1.0));
    // The gamma tables must be rebuilt after all three channel values are set, because the tables
    // are built from them.
    buildGammaTables();
    c.saveDir = f.readString("RecentFiles", "SaveDir", "");
    c.maskLoadDir = f.readString("RecentFiles", "MaskLoadDir", "");
    c.maskSaveDir = f.readString("RecentFiles", "MaskSaveDir", "");
    c.filterPluginDirs = f.readString("FilterPlugins", "Dirs", "");
    c.filterPluginType = f.readBool("FilterPlugins", "Type", true);
    c.filterPluginSubs = f.readBool("FilterPlugins", "Subs", false);
    c.defaultSaveFormat = std::uint8_t(f.readInt("Export", "DefaultSaveFormat", 5));
    c.keepPaintLayerAtEffectSwitch = f.readBool("Dialogs", "KeepPaintLayerAtEffectSwitch", false);
    c.showNewsCenter = f.readBool("Misc", "ShowNewsCenter", true);
    c.jpx = f.readBool("Dialogs", "JPX", true);
    c.jpxImportDescription = f.readBool("Dialogs", "JPXImportDescription", true);
    c.readExif = f.readBool("Misc", "ReadExif", true);
    c.autoSize = f.readBool("Misc", "AutoSize", true);
    // This is a class-wide setting of TPreviewBoxEx3 rather than a Config field. It is written
    // back from IsSingleView.
    TPreviewBoxEx3::SetSingleView(f.readBool("Misc", "SinglePreview", false));
    // The dialog sizes are taken as stored, with no clamp.
    c.rotDlgSize = GSize(f.readInt("DialogSizes", "RotDlgWidth", 412), f.readInt("DialogSizes", "RotDlgHeight", 378));
    c.mergeDlgSize =
        GSize(f.readInt("DialogSizes", "MergeDlgWidth", 656), f.readInt("DialogSizes", "MergeDlgHeight", 522));
    c.loadDir = f.readString("RecentFiles", "LoadDir", "");
    c.recentFilesNumber = clampInt(f.readInt("RecentFiles", "RecentFilesNumber", 10), 0, 30);
    // TWAIN availability and the scan state are never read from the file. Each read resets them to
    // 0.
    c.twainAvailable = 0;
    c.scanRunning = 0;
}

// Runs at most once per form, because the flag is set before the file is opened, so a failed open
// is not tried again. It writes the stamp only when no FirstRunDate is stored yet.
void TMainForm::StoreFirstRunDate()
{
    if (firstRunDateStored)
        return;
    firstRunDateStored = true;
    // The unique_ptr owns the file object that OpenUserIni returns and releases it on every return
    // path.
    const std::unique_ptr<GIniFile> ini(OpenUserIni());
    if (!ini || !ini->readString("Statistics", "FirstRunDate", "").isEmpty())
        return;
    char stamp[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The stamp has the form hours:minutes:seconds day.month.year, which is 19 characters and fits
    // in stamp[32].
    std::strftime(stamp, sizeof stamp, "%H:%M:%S %d.%m.%Y", &local);
    (void)ini->writeString("Statistics", "FirstRunDate", stamp);
}

// Defaults to 1024 by 768 at 0,0, maximised. The bounds are set first and the window state after
// them.
void TMainForm::ReadWindowPlacement(GIniFile* ini)
{
    GIniFile none("");
    const GIniFile& f = ini ? *ini : none;
    const int height = f.readInt("Form", "Height", 768);
    const int width = f.readInt("Form", "Width", 1024);
    const int top = f.readInt("Form", "Top", 0);
    const int left = f.readInt("Form", "Left", 0);
    SetBounds(left, top, width, height);
    SetWindowState(f.readBool("Form", "InitMax", true) ? swsMaximized : swsNormal);
}

ToolModeID TMainForm::ReadStartupTool(GIniFile* ini) const
{
    // With no file, the zoom tool is the startup tool.
    const int id = ini ? ini->readInt("Misc", "StartupTool", tmZoom) : tmZoom;
    // A stored id no tool has starts the zoom tool.
    if (id < 0 || id > 255 || (services.toolModes && !services.toolModes->mode(ToolModeID(id))))
        return tmZoom;
    return ToolModeID(id);
}

// Collects every entry into one list and hands the list to a single writeStrings call.
void TMainForm::WriteWindowSettings(GIniFile& ini)
{
    const Config& c = theConfig;
    std::vector<GIniFile::Entry> e;
    auto put = [&e](const char* section, const char* key, const GString& value) { e.push_back({section, key, value}); };
    auto putInt = [&put](const char* section, const char* key, long long value) { put(section, key, decimal(value)); };
    const bool maximized = IsMaximized();
    // The bounds are stored only for a window that is not maximised. A window closed while
    // maximised keeps the bounds stored before.
    if (!maximized) {
        putInt("Form", "Left", Left());
        putInt("Form", "Top", Top());
        putInt("Form", "Width", Width());
        putInt("Form", "Height", Height());
    }
    putInt("Form", "InitMax", maximized);
    // ItemStates is written only while a news panel exists, so otherwise the earlier stored value
    // is left as it is.
    if (newsPanel)
        put("NFC", "ItemStates", newsPanel->itemStates());
    // The real tool, not a temporary one (the space bar's hand).
    if (services.toolModes)
        if (ToolMode* mode = services.toolModes->current(false))
            putInt("Misc", "StartupTool", mode->id());
    putInt("Colors", "Color1", c.paintColor.toARGB() & 0xFFFFFFu);
    putInt("Undo", "AllowUndo", c.allowUndo != 0);
    putInt("Undo", "AllowRedo", c.allowRedo != 0);
    putInt("Undo", "UndoSteps", c.limitSteps != 0);
    putInt("Undo", "UndoMB", c.limitSize != 0);
    putInt("Undo", "maxSteps", c.maxSteps);
    putInt("Undo", "maxMB", c.maxMB);
    putInt("MonitorGamma", "Enabled", c.monitorGammaEnabled != 0);
    put("MonitorGamma", "Red", fixed(c.gammaRed));
    put("MonitorGamma", "Green", fixed(c.gammaGreen));
    put("MonitorGamma", "Blue", fixed(c.gammaBlue));
    if (c.theGradients)
        putInt("Gradients", "Gradient", std::max(0, c.theGradients->indexOf(c.theCurrentGradient)));
    putInt("Slideshow", "Loop", c.slideshowLoop != 0);
    putInt("Slideshow", "Interval", c.slideshowInterval);
    putInt("Slideshow", "Display", c.slideshowDisplay);
    put("RecentFiles", "SaveDir", c.saveDir);
    put("RecentFiles", "MaskLoadDir", c.maskLoadDir);
    put("RecentFiles", "MaskSaveDir", c.maskSaveDir);
    put("FilterPlugins", "Dirs", c.filterPluginDirs);
    putInt("FilterPlugins", "Type", c.filterPluginType != 0);
    putInt("FilterPlugins", "Subs", c.filterPluginSubs != 0);
    putInt("Export", "DefaultSaveFormat", c.defaultSaveFormat);
    putInt("Dialogs", "KeepPaintLayerAtEffectSwitch", c.keepPaintLayerAtEffectSwitch != 0);
    putInt("Misc", "ShowNewsCenter", c.showNewsCenter != 0);
    putInt("Dialogs", "JPX", c.jpx != 0);
    putInt("Dialogs", "JPXImportDescription", c.jpxImportDescription != 0);
    putInt("Misc", "ReadExif", c.readExif != 0);
    putInt("Misc", "AutoSize", c.autoSize != 0);
    putInt("Misc", "SinglePreview", TPreviewBoxEx3::IsSingleView());
    putInt("DialogSizes", "RotDlgWidth", c.rotDlgSize.width);
    putInt("DialogSizes", "RotDlgHeight", c.rotDlgSize.height);
    putInt("DialogSizes", "MergeDlgWidth", c.mergeDlgSize.width);
    putInt("DialogSizes", "MergeDlgHeight", c.mergeDlgSize.height);
    // This is the value that StatusBarMIClick keeps up to date.
    putInt("StatusBar", "Visible", statusBarVisible);
    put("RecentFiles", "LoadDir", c.loadDir);
    putInt("RecentFiles", "RecentFilesNumber", c.recentFilesNumber);
    // A failed write does not stop the close.
    (void)ini.writeStrings(e);
}
