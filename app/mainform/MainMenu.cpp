// The main window's menu: the item table (texts, hints, short-cuts, commands, session controls),
// the menu built from it, and the items that "Install.cfg" adds.
#include "app/mainform/MainForm.h"

#include "app/mainform/MainTexts.h"

#include "libs/GCL/GIniFile.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GuiContext.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/Menus.h"

#include <cstdio>
#include <stdexcept>

namespace {

// Short names for the modifier flags, so the table can write a short-cut as a key code OR'd with
// modifiers, e.g. 'Q' | Ctrl | Shift for SelectSourceItem.
constexpr std::uint16_t Ctrl = scCtrl, Shift = scShift, Alt = scAlt;

} // namespace

// Returns the one static table of menu rows, Mi::Count entries long, set up on the first call and
// shared by every later call; BuildMenu requires row i to have id i. Depth 0 is a menu-bar entry,
// depth 1 an item in it and depth 2 an item in the most recent depth-1 row's submenu. Rows that
// are hidden with text 0 get their captions later, from Install.cfg or elsewhere.
const TMainForm::MenuRow* TMainForm::menuRows()
{
    using namespace Mi;
    using M = TMainForm;
    // Rows with no command get no OnClick from their command; menu-bar rows get theirs in
    // BuildMenu.
    constexpr Command none = nullptr;
    // Separators and hidden design items carry text 0.
    static const MenuRow rows[Mi::Count] = {
        {FileMI, 0, 49356, false, 0, 0, none, -1, false},
        {FileNewItem, 1, 49790, false, 0, 'N' | Ctrl, &M::FileNew1Execute, 42, false},
        {FileOpenItem, 1, 49856, true, 0, 'O' | Ctrl, &M::FileOpen1Execute, 43, false},
        {SearchImageMI, 1, 49412, true, 0, 0, &M::SearchImageItemClick, 44, false},
        {MRUFilesMI, 1, 49676, false, 0, 0, none, 45, false},
        {N17, 1, 0, false, 0, 0, none, -1, false},
        {OpenWithMasterAppMI, 1, 0, false, 0, 0, none, -1, true},
        {OptimizeWithMasterAppMI, 1, 0, false, 0, 0, none, -1, true},
        {OpenWithPictoMenderMI, 1, 0, false, 0, 0, none, -1, true},
        {N16, 1, 0, false, 0, 0, none, -1, false},
        {FileCloseItem, 1, 49989, false, 0, 0, &M::FileClose1Execute, 47, false},
        {FileSaveItem, 1, 50032, false, 0, 'S' | Ctrl, &M::FileSaveItemClick, 48, false},
        {FileSaveAsItem, 1, 50034, false, 0, 'U' | Ctrl, &M::FileSaveAsItemClick, 49, false},
        {JPEGWizardItem, 1, 49522, true, 50037, 'I' | Alt, &M::JPEGWizardItemClick, 50, false},
        {N18, 1, 0, false, 0, 0, none, -1, false},
        {PicMergeItem, 1, 49880, true, 0, 0, &M::PicMergeItemClick, 46, false},
        {N32, 1, 0, false, 0, 0, none, -1, false},
        {FileCaptureItem, 1, 50000, true, 0, 0, &M::FileCaptureItemClick, 51, false},
        {N19, 1, 0, false, 0, 0, none, -1, false},
        {TWAINItem, 1, 50093, false, 0, 0, none, 52, false},
        {SelectSourceItem, 2, 49919, false, 49920, 'Q' | Ctrl | Shift, &M::SelectSourceItemClick, -1, false},
        {ScanItem, 2, 49440, false, 49441, 'Q' | Ctrl, &M::ScanItemClick, -1, false},
        {N20, 1, 0, false, 0, 0, none, -1, false},
        {BatchItem, 1, 50046, true, 0, 0, &M::BatchItemClick, 53, false},
        {N4, 1, 0, false, 0, 0, none, -1, false},
        {PrintItem, 1, 49401, true, 49403, 'P' | Ctrl, &M::PrintItemClick, 54, false},
        {LayoutPrintItem, 1, 49745, true, 0, 0, &M::LayoutPrintItemClick, 55, false},
        {N13, 1, 0, false, 0, 0, none, -1, false},
        {PrefsItem, 1, 49217, true, 49457, 0, &M::PrefsItemClick, 56, false},
        {N3, 1, 0, false, 0, 0, none, -1, false},
        {ViewerAboutMI, 1, 0, false, 0, 0, &M::HelpAbout1Execute, -1, true},
        {N30, 1, 0, false, 0, 0, none, -1, false},
        {FileExitItem, 1, 49273, false, 49274, 0, &M::FileExit1Execute, 57, false},

        {EditMI, 0, 49272, false, 0, 0, none, -1, false},
        {UndoItem, 1, 49969, false, 0, 'Z' | Ctrl, &M::UndoItemClick, -1, false},
        {RedoItem, 1, 50187, false, 0, 'Y' | Ctrl, &M::RedoItemClick, -1, false},
        {N21, 1, 0, false, 0, 0, none, -1, false},
        {CutItem, 1, 49257, false, 49258, 'X' | Ctrl, &M::CutItemClick, 61, false},
        {CopyItem, 1, 49654, false, 49657, 'C' | Ctrl, &M::EditCopy1Execute, 62, false},
        {PasteMenu, 1, 49436, false, 0, 0, none, 63, false},
        {PasteObjItem, 2, 49219, false, 49220, 'V' | Ctrl, &M::EditPaste1Execute, -1, false},
        {PastePicItem, 2, 49602, false, 49603, 'V' | Ctrl | Shift, &M::PastePicItemClick, -1, false},
        {PastePicObjItem, 2, 49221, false, 0, 0, &M::PastePicObjItemClick, -1, false},

        {PictureMI, 0, 49297, false, 0, 0, none, -1, false},
        {PicRotFlipItem, 1, 49397, false, 0, 0, none, 64, false},
        {PicRotateItem, 2, 49517, true, 49395, 'R' | Ctrl, &M::PicRotateItemClick, -1, false},
        {Pic90LeftItem, 2, 49175, false, 49176, 'W' | Shift, &M::Pic90LeftItemClick, -1, false},
        {Pic90RightItem, 2, 49177, false, 49178, 'R' | Shift, &M::Pic90RightItemClick, -1, false},
        {Pic180Item, 2, 49179, false, 49180, 'E' | Shift, &M::Pic180ItemClick, -1, false},
        {N2, 2, 0, false, 0, 0, none, -1, false},
        {PicFlipHorzItem, 2, 49585, false, 49587, 'M' | Ctrl, &M::PicFlipHorzItemClick, -1, false},
        {PicFlipVertItem, 2, 50147, false, 50149, 'J' | Ctrl, &M::PicFlipVertItemClick, -1, false},
        {CropToMaskItem, 1, 49284, false, 49285, 'C' | Shift, &M::CropToMaskItemClick, 65, false},
        {PicResizeItem, 1, 50015, true, 50017, 'S' | Shift, &M::PicResizeItemClick, 66, false},
        {PageSizeItem, 1, 50005, true, 50009, 'P' | Shift, &M::PageSizeItemClick, 67, false},
        {N10, 1, 0, false, 0, 0, none, -1, false},
        {PicWallpaperItem, 1, 49218, false, 0, 0, none, 68, false},
        {PicWallpaperCenter, 2, 50214, false, 0, 0, &M::PicWallpaperCenterClick, -1, false},
        {PicWallpaperTile, 2, 49783, false, 0, 0, &M::PicWallpaperTileClick, -1, false},
        {PicWallpaperStretch, 2, 50061, false, 0, 0, &M::PicWallpaperStretchClick, -1, false},
        {N9, 1, 0, false, 0, 0, none, -1, false},
        {AutoContrastMI, 1, 50294, false, 0, 0, &M::ApplyAutoContrast, 69, false},
        {AutoColorMI, 1, 50295, false, 0, 0, &M::ApplyAutoColor, 70, false},
        {N15, 1, 0, false, 0, 0, none, -1, false},
        {HistogramItem, 1, 49574, true, 49576, 'H' | Ctrl, &M::HistogramItemClick, 71, false},
        {PicInfoItem, 1, 49321, true, 49322, 0, &M::PicInfoItemClick, 72, false},

        {LayerMI, 0, 49816, false, 0, 0, none, -1, false},
        {ObjCreateItem, 1, 49468, false, 0, 0, none, 73, false},
        {MaskToObjItem, 2, 49247, false, 49823, VK_UP | Ctrl, &M::MaskToObjItemClick, 74, false},
        {PicToObjItem, 2, 49246, false, 49821, 0, &M::PicToObjItemClick, 75, false},
        {DuplObjItem, 1, 49409, false, 49827, 'D' | Ctrl, &M::DuplObjItemClick, 76, false},
        {DelObjItem, 1, 49700, false, 49837, VK_DELETE, &M::DelObjItemClick, 77, false},
        {N7, 1, 0, false, 0, 0, none, -1, false},
        {ObjOrderItem, 1, 49227, false, 0, 0, none, 78, false},
        {ObjUpItem, 2, 49777, false, 49839, VK_PRIOR | Shift, &M::ObjUpItemClick, -1, false},
        {ObjDownItem, 2, 49773, false, 49838, VK_NEXT | Shift, &M::ObjDownItemClick, -1, false},
        {ObjOneUpItem, 2, 49451, false, 49832, VK_PRIOR | Ctrl, &M::ObjOneUpItemClick, -1, false},
        {ObjOneDownItem, 2, 49452, false, 49831, VK_NEXT | Ctrl, &M::ObjOneDownItemClick, -1, false},
        {MergeObjItem, 1, 49432, false, 49829, VK_DOWN | Ctrl, &M::MergeObjItemClick, 79, false},
        {MergeAllObjItem, 1, 49209, false, 49214, VK_DOWN | Ctrl | Shift, &M::MergeAllObjItemClick, 80, false},
        {N8, 1, 0, false, 0, 0, none, -1, false},
        {ObjRotItem, 1, 49392, false, 0, 0, none, 81, false},
        {Obj90LeftItem, 2, 49175, false, 49818, 0, &M::Obj90LeftItemClick, -1, false},
        {Obj90RightItem, 2, 49177, false, 49819, 0, &M::Obj90RightItemClick, -1, false},
        {Obj180RotItem, 2, 49179, false, 49817, 0, &M::Obj180RotItemClick, -1, false},
        {ObjRotFreeItem, 2, 49517, false, 49825, 0, &M::ObjRotFreeItemClick, -1, false},
        {ObjFlipItem, 1, 50038, false, 0, 0, none, 82, false},
        {ObjFlipHorzItem, 2, 49582, false, 49833, 0, &M::ObjFlipHorzItemClick, -1, false},
        {ObjFlipVertItem, 2, 50144, false, 49845, 0, &M::ObjFlipVertItemClick, -1, false},
        {ObjSkewItem, 1, 49785, false, 49840, 0, &M::ObjSkewItemClick, 83, false},
        {ObjVignetteItem, 1, 50157, true, 0, 0, &M::ObjVignetteItemClick, 84, false},
        {ObjShadowItem, 1, 49984, true, 0, 'S' | Alt, &M::ObjShadowItemClick, 85, false},

        {SelectionMI, 0, 49260, false, 0, 0, none, -1, false},
        {SelectAllMI, 1, 50347, false, 0, 0, &M::SelectAllMIClick, 86, false},
        {DelMaskItem, 1, 49725, false, 49726, VK_DELETE | Shift, &M::DelMaskMIClick, 87, false},
        {MaskInvertItem, 1, 49728, false, 49729, 'I' | Ctrl, &M::InvertMaskMIClick, 88, false},
        {N34, 1, 0, false, 0, 0, none, -1, false},
        {MaskOfObjItem, 1, 49724, false, 0, 0, &M::MaskOfObjItemClick, 89, false},
        {MaskMaxItem, 1, 49263, false, 49735, 0, &M::MaskMaxItemClick, 90, false},
        {MaskMinItem, 1, 49264, false, 49736, 0, &M::MaskMinItemClick, 91, false},
        {MaskVignetteItem, 1, 50157, true, 0, 0, &M::MaskVignetteItemClick, 92, false},
        {MaskLoadItem, 1, 49730, true, 0, 0, &M::MaskLoadItemClick, 93, false},
        {MaskSaveItem, 1, 49737, false, 0, 0, &M::MaskSaveItemClick, 94, false},

        {EffectsMI, 0, 49426, false, 0, 0, none, -1, false},
        {RepeatEffectMI, 1, 50336, false, 0, 0, &M::RepeatLastEffect, 95, false},

        {ViewMI, 0, 49229, false, 0, 0, none, -1, false},
        {ZoomInItem, 1, 49443, false, 49444, VK_ADD, &M::ZoomInItemClick, 98, false},
        {ZoomOutItem, 1, 49266, false, 49267, VK_SUBTRACT, &M::ZoomOutItemClick, 99, false},
        {AdaptWindowSizeMI, 1, 50292, false, 0, 0, &M::AdaptWindowSizeMIClick, 100, false},
        {N29, 1, 0, false, 0, 0, none, -1, false},
        {ViewAllItem, 1, 49529, false, 0, VK_F10, &M::ViewAllItemClick, 101, false},
        {Zoom100MI, 1, 50277, false, 0, '0' | Ctrl | Alt, &M::Zoom100ButtonClick, 102, false},
        {N27, 1, 0, false, 0, 0, none, -1, false},
        {FullScreenItem, 1, 50162, false, 0, VK_F1 + 8, &M::FullScreenItemClick, 103, false},

        {WindowsMI, 0, 49497, false, 0, 0, none, -1, false},
        {PicWinsMI, 1, 50278, false, 0, 0, none, 104, false},
        {ArrangeWindowsMI, 1, 49227, false, 0, 0, none, 105, false},
        {CascadeFramesMI, 2, 50099, false, 0, 0, &M::CascadeFramesMIClick, -1, false},
        {TileFramesHorzMI, 2, 49783, false, 0, 0, &M::TileFramesHorzMIClick, -1, false},
        {TileFramesVertMI, 2, 50119, false, 0, 0, &M::TileFramesVertMIClick, -1, false},
        {TileFramesMatrixMI, 2, 50370, false, 0, 0, &M::TileFramesMatrixMIClick, -1, false},
        {N24, 1, 0, false, 0, 0, none, -1, false},
        {BrowserItem, 1, 49360, false, 0, 'B' | Ctrl, &M::BrowserItemClick, 106, false},
        {N23, 1, 0, false, 0, 0, none, -1, false},
        {ToolsToolBarMI, 1, 50186, false, 0, 0, &M::ToolsToolBarMIClick, 107, false},
        {ToolParamsMI, 1, 50291, false, 0, 0, &M::ToolParamsMIClick, 108, false},
        {N28, 1, 0, false, 0, 0, none, -1, false},
        {StandardToolBarMI, 1, 50044, false, 0, 0, &M::StandardToolBarMIClick, 109, false},
        {OneClickToolBarMI, 1, 50374, false, 0, 0, &M::OneClickTooBarMIClick, 110, false},
        {EffectsToolBarMI, 1, 49426, false, 0, 0, &M::EffectsToolBarMIClick, 111, false},
        {ZoomToolBarMI, 1, 50220, false, 0, 0, &M::ZoomToolBarMIClick, 112, false},
        {N11, 1, 0, false, 0, 0, none, -1, false},
        {EffectTwMI, 1, 49420, false, 0, 0, none, 113, true},
        {ObjectManagerTwMI, 1, 49855, false, 0, 0, &M::ObjectManagerTwMIClick, 114, false},
        {BrushTwMI, 1, 49891, false, 0, 0, &M::BrushTwMIClick, 115, false},
        {N22, 1, 0, false, 0, 0, none, -1, false},
        {PicBrowserTwMI, 1, 50293, false, 0, 0, &M::PicBrowserTwMIClick, 116, false},
        {EffectBrowserTwMI, 1, 49424, false, 0, 0, &M::EffectBrowserTwMIClick, 117, false},
        {N1, 1, 0, false, 0, 0, none, -1, false},
        {StatusBarMI, 1, 50056, false, 0, 0, &M::StatusBarMIClick, 118, false},

        {ServicesMI, 0, 50445, false, 0, 0, none, -1, false},
        {Service1MI, 1, 50422, true, 0, 0, &M::Service1MIClick, -1, false},
        {Service2MI, 1, 50419, true, 0, 0, &M::Service2MIClick, -1, false},
        {Service3MI, 1, 50423, true, 0, 0, &M::Service3MIClick, -1, false},
        {Service4MI, 1, 50420, true, 0, 0, &M::Service4MIClick, -1, false},
        {Service5MI, 1, 50421, true, 0, 0, &M::Service5MIClick, -1, false},
        {Service6MI, 1, 50424, true, 0, 0, &M::Service6MIClick, -1, false},
        {Service7MI, 1, 50425, true, 0, 0, &M::Service7MIClick, -1, false},
        {N35, 1, 0, false, 0, 0, none, -1, false},
        {ServicesOverviewMI, 1, 50450, true, 0, 0, &M::ServicesOverviewMIClick, -1, false},

        {TasksMI, 0, 49240, false, 0, 0, none, -1, false},
        {OpenTutorMI, 1, 49241, false, 0, 0, &M::OpenTutorMIClick, 119, false},
        {N31, 1, 0, false, 0, 0, none, -1, false},
        {Tutor01MI, 1, 50279, false, 0, 0, none, 120, false},
        {Tutor0101MI, 2, 49968, false, 0, 0, &M::TutorItemClick<Tutor0101MI>, -1, false},
        {Tutor0102MI, 2, 49317, false, 0, 0, &M::TutorItemClick<Tutor0102MI>, -1, false},
        {Tutor0103MI, 2, 49316, false, 0, 0, &M::TutorItemClick<Tutor0103MI>, -1, false},
        {Tutor0104MI, 2, 49332, false, 0, 0, &M::TutorItemClick<Tutor0104MI>, -1, false},
        {Tutor02MI, 1, 50280, false, 0, 0, none, 120, false},
        {Tutor0201MI, 2, 49880, false, 0, 0, &M::TutorItemClick<Tutor0201MI>, -1, false},
        {Tutor0202MI, 2, 49887, false, 0, 0, &M::TutorItemClick<Tutor0202MI>, -1, false},
        {Tutor0203MI, 2, 49283, false, 0, 0, &M::TutorItemClick<Tutor0203MI>, -1, false},
        {Tutor0204MI, 2, 49374, false, 0, 0, &M::TutorItemClick<Tutor0204MI>, -1, false},
        {Tutor0205MI, 2, 49333, false, 0, 0, &M::TutorItemClick<Tutor0205MI>, -1, false},
        {Tutor0206MI, 2, 49639, false, 0, 0, &M::TutorItemClick<Tutor0206MI>, -1, false},
        {Tutor03MI, 1, 50281, false, 0, 0, none, 120, false},
        {Tutor0301MI, 2, 49662, false, 0, 0, &M::TutorItemClick<Tutor0301MI>, -1, false},
        {Tutor0302MI, 2, 49606, false, 0, 0, &M::TutorItemClick<Tutor0302MI>, -1, false},
        {Tutor0303MI, 2, 50332, false, 0, 0, &M::TutorItemClick<Tutor0303MI>, -1, false},
        {Tutor0304MI, 2, 49914, false, 0, 0, &M::TutorItemClick<Tutor0304MI>, -1, false},
        {Tutor04MI, 1, 49744, false, 0, 0, none, 120, false},
        {Tutor0401MI, 2, 49301, false, 0, 0, &M::TutorItemClick<Tutor0401MI>, -1, false},
        {Tutor0402MI, 2, 49308, false, 0, 0, &M::TutorItemClick<Tutor0402MI>, -1, false},
        {Tutor0403MI, 2, 49300, false, 0, 0, &M::TutorItemClick<Tutor0403MI>, -1, false},
        {Tutor0404MI, 2, 49307, false, 0, 0, &M::TutorItemClick<Tutor0404MI>, -1, false},
        {Tutor0405MI, 2, 50007, false, 0, 0, &M::TutorItemClick<Tutor0405MI>, -1, false},

        {HelpMI, 0, 49562, false, 0, 0, none, -1, false},
        {Hilfethemen1, 1, 49563, false, 49564, VK_F1, &M::Hilfethemen1Click, -1, false},
        {N26, 1, 0, false, 0, 0, none, -1, false},
        {ManualDownloadMI, 1, 50451, true, 0, 0, &M::ManualDownloadMIClick, -1, false},
        {OnlineWorkshopsMI, 1, 49863, true, 0, 0, &M::OnOnlineWorkshopsClick, -1, true},
        {N33, 1, 0, false, 0, 0, none, -1, false},
        {AutoUpdateMI, 1, 50341, true, 0, 0, &M::OnAutoUpdateClick, 121, true},
        {UpNoticeMI, 1, 0, false, 0, 0, &M::UpNoticeMIClick, -1, true},
        {MoreOptionsMI, 1, 0, false, 0, 0, none, -1, true},
        {RecommendationMI, 1, 0, false, 0, 0, &M::RecommendationMIClick, -1, true},
        {N14, 1, 0, false, 0, 0, none, -1, false},
        {HelpAboutItem, 1, 0, false, 50098, 0, &M::HelpAbout1Execute, -1, false},
    };
    // The table has static storage, so the pointer stays valid for the rest of the program.
    return rows;
}

// Creates the main menu from menuRows(), filling items and hints at each row's Mi index, then sets
// the texts the table cannot give. BuildUpgradeItem and BuildMoreOptionsMenu read
// items[Mi::UpNoticeMI] and items[Mi::MoreOptionsMI], so they need this to have run first.
void TMainForm::BuildMenu()
{
    // Assigning a new menu releases any menu this form already owned.
    MainMenu1 = std::make_unique<TMainMenu>();
    const MenuRow* rows = menuRows();
    // parents[d] is the item that rows of depth d are added to; slot 0 is the menu bar, and slots
    // 1 and 2 are filled as rows are added. A depth-d row must therefore follow a row of depth
    // d-1, as the first row, FileMI at depth 0, does.
    TMenuItem* parents[3] = {MainMenu1->Items(), nullptr, nullptr};
    // Counts the task-assistant pages, from 1 for Tutor0101MI up to 19 for Tutor0405MI (4 + 6 + 4
    // + 5 pages).
    int tutorTag = 1;
    for (int i = 0; i < Mi::Count; ++i) {
        // Because each row's id equals its index, items[id] and hints[id] can later be reached by
        // Mi id alone. A mismatch throws part-way through, after the earlier rows are already in
        // the menu.
        const MenuRow& row = rows[i];
        // The table must list the items in the order of their names.
        if (row.id != i)
            throw std::logic_error("main menu table out of order");
        // Each item goes into the menu at parents[row.depth]->Add below.
        auto* item = new TMenuItem;
        // Text 0 on a visible row makes a separator, except HelpAboutItem, whose caption is set
        // after the loop. Hidden rows with text 0, such as UpNoticeMI and MoreOptionsMI, keep an
        // empty caption until something else sets one. A row with dots set gets "..." after its
        // loaded text, e.g. FileOpenItem.
        if (row.textId == 0 && !row.hidden && row.id != Mi::HelpAboutItem)
            item->Caption = "-";
        else if (row.textId != 0)
            item->Caption = (LoadRStrG(row.textId) + (row.dots ? "..." : "")).c_str();
        // Hidden rows start invisible; AutoUpdateMI, OnlineWorkshopsMI, UpNoticeMI and
        // MoreOptionsMI are made visible later in this file.
        item->Visible = !row.hidden;
        // Every row sets its short-cut, including 0 for rows that give none.
        item->ShortCut = row.shortCut;
        // Hint 0 leaves the item's hint unset.
        if (row.hintId) {
            // The loaded hint is kept in hints under the item's own index, and the item's Hint
            // points at that string.
            hints[std::size_t(i)] = LoadRStrG(row.hintId);
            item->Hint = hints[std::size_t(i)].c_str();
        }
        if (row.command) {
            // The member pointer is copied into the lambda, so the handler does not read the table
            // when it runs.
            const Command command = row.command;
            // The handler ignores the sender and calls the row's member function on this form.
            item->OnClick = [this, command](TMenuItem*) { (this->*command)(); };
        }
        // Menu-bar rows replace any OnClick set above; every depth-0 row in the table has no
        // command, so nothing is lost.
        if (row.depth == 0) {
            const Mi::Id menu = row.id;
            // Opening a top-level menu reports its Mi id, e.g. Mi::EditMI for the Edit menu.
            item->OnClick = [this, menu](TMenuItem*) {
                // SANE is asked when the user first opens the File menu, not when the menus are
                // brought up to date during the start.
                if (menu == Mi::FileMI)
                    (void)ScanningAvailable();
                // The scanning check's result is thrown away; for FileMI it only has to run before
                // MenuOpened.
                MenuOpened(menu);
            };
        }
        // A row's parent is whichever item last filled the slot one depth up, e.g. ScanItem (depth
        // 2) goes under TWAINItem, the closest earlier depth-1 row.
        parents[row.depth]->Add(item);
        // Only three levels exist, so a depth-2 row never becomes a parent.
        if (row.depth < 2)
            parents[row.depth + 1] = item;
        // The nineteen task-assistant pages are numbered in menu order.
        if (row.id >= Mi::Tutor0101MI && row.id <= Mi::Tutor0405MI && row.depth == 2)
            item->Tag = tutorTag++;
        // Stored by Mi id, which the order check above makes equal to i.
        items[std::size_t(i)] = item;
    }

    // Texts that are formatted or come from elsewhere.
    hints[Mi::FileExitItem] = withArgument(LoadRStrG(49274), guiContext().productTitle(true, true));
    // Replaces the hint the loop loaded for FileExitItem (the same 49274) with a version that has
    // the product title filled in, then points the item at the new string.
    items[Mi::FileExitItem]->Hint = hints[Mi::FileExitItem].c_str();
    // HelpAboutItem has text 0 in the table, so its caption comes only from here.
    const GString about = withProductTitle(50097, true, false);
    items[Mi::HelpAboutItem]->Caption = (about + "...").c_str();
    // Visible from construction on.
    items[Mi::AutoUpdateMI]->Visible = true;
    // OnlineWorkshopsMI is also hidden in the table, so after BuildMenu both items show no matter
    // what their hidden flag says.
    items[Mi::OnlineWorkshopsMI]->Visible = true;
}

// Shows UpNoticeMI with the caption from the "Upgrade" section of the given ini file; the item's
// click handler comes from the table.
void TMainForm::BuildUpgradeItem(GIniFile* install)
{
    // With no ini file the item keeps the hidden state and empty caption it was given in
    // BuildMenu.
    if (!install)
        return;
    // A missing key reads as the default "", so it is handled the same as an empty name.
    const GString caption = install->readString("Upgrade", "MenuItemName", "");
    // An empty name leaves the item hidden.
    if (caption.isEmpty())
        return;
    items[Mi::UpNoticeMI]->Caption = caption.c_str();
    items[Mi::UpNoticeMI]->Visible = true;
}

// Fills MoreOptionsMI from the "MoreOptionsMenu" section: MenuName becomes its caption, and
// Link1Name, Link2Name and so on become its sub-items.
void TMainForm::BuildMoreOptionsMenu(GIniFile* install)
{
    // With no ini file the submenu stays hidden and empty.
    if (!install)
        return;
    const GString name = install->readString("MoreOptionsMenu", "MenuName", "");
    // Without a MenuName the section's links are not read at all.
    if (name.isEmpty())
        return;
    // The table gives this row no command and no children, so its only sub-items are the ones
    // added here.
    TMenuItem* more = items[Mi::MoreOptionsMI];
    more->Caption = name.c_str();
    more->Visible = true;
    // Links are read in order from 1 and reading stops at the first missing or empty name, so a
    // section with Link1Name and Link3Name but no Link2Name gives one item.
    for (int n = 1;; ++n) {
        // Large enough for any int: "Link" and "Name" are 8 characters, plus at most 11 for the
        // number and 1 for the terminator, 20 in all.
        char key[32];
        std::snprintf(key, sizeof key, "Link%dName", n);
        const GString linkName = install->readString("MoreOptionsMenu", key, "");
        if (linkName.isEmpty())
            break;
        auto* item = new TMenuItem;
        item->Caption = linkName.c_str();
        // The Tag holds the link's 1-based number, e.g. 2 for Link2Name, so the shared click
        // handler can tell which link was chosen.
        item->Tag = n;
        // Every link item shares one handler, which gets the clicked item as the sender and so can
        // read its Tag.
        item->OnClick = [this](TMenuItem* sender) { MoreOptionsItemClick(sender); };
        // Inserting at n - 1 puts the links at positions 0, 1, 2 and so on, in the order they
        // appear in the file.
        more->Insert(n - 1, item);
    }
}
