// The items of the main window's menu, by name: the table in MainMenuItems.cpp holds one row per
// item in menu order (separators included), and the form keeps the made items in this order.
#pragma once
#include <cstdint>

namespace Mi {

enum Id : int {
    // File
    FileMI, FileNewItem, FileOpenItem, SearchImageMI, MRUFilesMI, N17, OpenWithMasterAppMI,
    OptimizeWithMasterAppMI, OpenWithPictoMenderMI, N16, FileCloseItem, FileSaveItem, FileSaveAsItem,
    JPEGWizardItem, N18, PicMergeItem, N32, FileCaptureItem, N19, TWAINItem, SelectSourceItem, ScanItem,
    N20, BatchItem, N4, PrintItem, LayoutPrintItem, N13, PrefsItem, N3, ViewerAboutMI, N30, FileExitItem,
    // Edit
    EditMI, UndoItem, RedoItem, N21, CutItem, CopyItem, PasteMenu, PasteObjItem, PastePicItem, PastePicObjItem,
    // Image
    PictureMI, PicRotFlipItem, PicRotateItem, Pic90LeftItem, Pic90RightItem, Pic180Item, N2, PicFlipHorzItem,
    PicFlipVertItem, CropToMaskItem, PicResizeItem, PageSizeItem, N10, PicWallpaperItem, PicWallpaperCenter,
    PicWallpaperTile, PicWallpaperStretch, N9, AutoContrastMI, AutoColorMI, N15, HistogramItem, PicInfoItem,
    // Object
    LayerMI, ObjCreateItem, MaskToObjItem, PicToObjItem, DuplObjItem, DelObjItem, N7, ObjOrderItem, ObjUpItem,
    ObjDownItem, ObjOneUpItem, ObjOneDownItem, MergeObjItem, MergeAllObjItem, N8, ObjRotItem, Obj90LeftItem,
    Obj90RightItem, Obj180RotItem, ObjRotFreeItem, ObjFlipItem, ObjFlipHorzItem, ObjFlipVertItem, ObjSkewItem,
    ObjVignetteItem, ObjShadowItem,
    // Selection
    SelectionMI, SelectAllMI, DelMaskItem, MaskInvertItem, N34, MaskOfObjItem, MaskMaxItem, MaskMinItem,
    MaskVignetteItem, MaskLoadItem, MaskSaveItem,
    // Effects: the repeat item; the effect groups join it when effects are listed
    EffectsMI, RepeatEffectMI,
    // View
    ViewMI, ZoomInItem, ZoomOutItem, AdaptWindowSizeMI, N29, ViewAllItem, Zoom100MI, N27, FullScreenItem,
    // Window
    WindowsMI, PicWinsMI, ArrangeWindowsMI, CascadeFramesMI, TileFramesHorzMI, TileFramesVertMI,
    TileFramesMatrixMI, N24, BrowserItem, N23, ToolsToolBarMI, ToolParamsMI, N28, StandardToolBarMI,
    OneClickToolBarMI, EffectsToolBarMI, ZoomToolBarMI, N11, EffectTwMI, ObjectManagerTwMI, BrushTwMI, N22,
    PicBrowserTwMI, EffectBrowserTwMI, N1, StatusBarMI,
    // Services
    ServicesMI, Service1MI, Service2MI, Service3MI, Service4MI, Service5MI, Service6MI, Service7MI, N35,
    ServicesOverviewMI,
    // Tasks
    TasksMI, OpenTutorMI, N31, Tutor01MI, Tutor0101MI, Tutor0102MI, Tutor0103MI, Tutor0104MI, Tutor02MI,
    Tutor0201MI, Tutor0202MI, Tutor0203MI, Tutor0204MI, Tutor0205MI, Tutor0206MI, Tutor03MI, Tutor0301MI,
    Tutor0302MI, Tutor0303MI, Tutor0304MI, Tutor04MI, Tutor0401MI, Tutor0402MI, Tutor0403MI, Tutor0404MI,
    Tutor0405MI,
    // Help
    HelpMI, Hilfethemen1, N26, ManualDownloadMI, OnlineWorkshopsMI, N33, AutoUpdateMI, UpNoticeMI, MoreOptionsMI,
    RecommendationMI, N14, HelpAboutItem,
    Count
};

} // namespace Mi
