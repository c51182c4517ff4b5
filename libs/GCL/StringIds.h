// Ids of the program's own texts that the string table holds from 50480 up. Ids below 50480 are
// named where they are used; each text here has one named constant, so that a test can check that
// every entry of strings.txt above 50479 is one of these.
//
// Blocks by area keep additions apart:
//   50480..50599 windows, menus and input
//   50600..50639 start-up and the single instance
//   50640..50719 effects
//   50720..50759 colours and gradients
//   50760..50799 browsing controls
//   50800..50849 companion programs
//   50850..       later areas, in blocks of 50
#pragma once

namespace StrId {
// Windows, menus and input, 50560..50599.
inline constexpr int FileNameTooLong = 50560;
inline constexpr int PathTooLongToHandOver = 50561;
inline constexpr int PcdResolutionMissing = 50562;
// The status line while a text is edited: how the edit ends.
inline constexpr int TextEditHint = 50574;
// The undo step of a free distortion drag (the option panel's hint asks "Distort object?").
inline constexpr int DistortObjectStep = 50575;
// Companion programs: the update launcher and the update library.
inline constexpr int kUpdateErrorIntro = 50800;
inline constexpr int kUpdateErrorDetail = 50801;
inline constexpr int kLoadUpdateLibrary = 50802;
inline constexpr int kUpdateLibraryMissing = 50803;
inline constexpr int kStartingInstaller = 50804;
inline constexpr int kInstallerNotInDownloads = 50805;
inline constexpr int kInstallerNotListed = 50806;
inline constexpr int kUpdateListUnverified = 50807;
inline constexpr int kInstallerNotAFile = 50808;
inline constexpr int kInstallerNotStarted = 50809;
inline constexpr int kNoUpdateService = 50810;
inline constexpr int kNewestVersion = 50811;
inline constexpr int kCheckingForUpdate = 50812;
inline constexpr int kDownloadingUpdate = 50813;
inline constexpr int kUpdateNotValid = 50814;
inline constexpr int kDownloadNotListed = 50815;
inline constexpr int kNoDownloadFolder = 50816;
// Effects: filter plug-in modules the scan skipped, as the plug-in settings list them (%s: the
// module's path).
constexpr int kPluginOfAnotherUser = 50640;
constexpr int kPluginWritableByOthers = 50641;
constexpr int kPluginInOpenFolder = 50642;
// The two-way sharpen's name, apart from the plain "Sharpen" it would share with the fixed one.
constexpr int kBidirectionalSharpen = 50643;
// Colours and gradients.
constexpr int kColorGroupRgb = 50720;
constexpr int kColorGroupHsb = 50721;
constexpr int kUnitPercent = 50722;
constexpr int kUnitDegree = 50723;
// 50950..50999 distortion effects.
constexpr int kDegreeSign = 50950; // the unit after the tilt of the perspective panel
// 51250..51299 stylize effects.
constexpr int kLightSource = 51250; // the second line of the bump map's light position note
// Browsing controls (50760..50799).
constexpr int ShellComputer = 50760;     // the computer's item in the folder tree
constexpr int ShellFileSystem = 50761;   // the file system's root among the volumes
// Tool option panels (51100..51149).
inline constexpr int kSelNewHint = 51100;       // the new-selection button
inline constexpr int kSelAddHint = 51101;       // the add-to-selection button
inline constexpr int kSelSubHint = 51102;       // the remove-from-selection button
inline constexpr int kToleranceLabel = 51103;   // before the colour tolerances of the wand and the fill
// More tool option panels (51550..51599).
inline constexpr int kPipetteSquareWave = 51550; // the pipette's dragged-rectangle range and the rectangle button's hint
inline constexpr int kPipetteAverage = 51551;    // after each averaged range of the pipette
inline constexpr int kPipettePixel = 51552;      // the pipette's one-pixel range, after "1 "
inline constexpr int kZoom100Hint = 51553;       // the zoom panel's 100 % button
inline constexpr int kWholePictureHint = 51554;  // the zoom panel's whole-picture button
inline constexpr int kEllipseHint = 51555;       // the form selection's ellipse button
inline constexpr int kSelFormStyle = 51556;      // the form selection's style label, before ":"
inline constexpr int kSelFormFixedSize = 51557;  // the form selection's styles, after "Normal"
inline constexpr int kSelFormRows = 51558;
inline constexpr int kSelFormColumns = 51559;
// Painting and text tool panels (51600..51649).
inline constexpr int kApplyBrushTemplateHint = 51600; // the painting panels' template combo
inline constexpr int kBrushWindowHint = 51601;        // the painting panels' brush window button
inline constexpr int kDrawingStyle = 51602;           // the painting panels' style label, before ":"
inline constexpr int kFreehand = 51603;               // the painting panels' first style, before "Lines"
inline constexpr int kBoldHint = 51604;               // the text panel's attribute buttons
inline constexpr int kItalicHint = 51605;
inline constexpr int kUnderlineHint = 51606;
inline constexpr int kStrikeoutHint = 51607;
inline constexpr int kFontColorHint = 51608;          // the text panel's colour chooser
// Image browser and file operations (51300..51349).
constexpr int OpenPictureMarker = 51300;   // the marker of a picture open in the editor, in file lists' info tips
constexpr int TrashQuestion = 51301;
constexpr int ReplaceQuestion = 51302;
constexpr int CopyFailed = 51303;
constexpr int MoveFailed = 51304;
constexpr int TrashFailed = 51305;
constexpr int SameFileFailure = 51306;
constexpr int IntoItselfFailure = 51307;
constexpr int CopyingProgress = 51308;
constexpr int MovingProgress = 51309;
constexpr int TrashingProgress = 51310;
constexpr int RenameFailed = 51311;
constexpr int TrashQuestionOne = 51312;   // the trash question for a single item
constexpr int RenamesFailed = 51313;      // %s: the refused names of a sequence renaming, one a line
constexpr int TrashOfAnotherUser = 51314; // %s: a trash folder that another user owns
// Object tools (51650..51699).
inline constexpr int kObjectAngleHint = 51650;       // the deformation panel's angle field
inline constexpr int kObjectOrderUpHint = 51651;     // one layer forward
inline constexpr int kObjectOrderDownHint = 51652;   // one layer back
// Object tools and the gradient panel (51700..51749).
inline constexpr int kFillModeLabel = 51700;     // before the gradient tool's filling modes
inline constexpr int kRepetitionsLabel = 51701;  // before the gradient's repetitions
inline constexpr int kMaxColorsCaption = 51702;  // the box that limits the gradient's colours
// A template editor's picture that is open already as an ordinary picture.
constexpr int TemplateOpenElsewhere = 51850;
// Batch conversion (52100..52199).
inline constexpr int BatchReadError = 52100; // a script that cannot be read whole
inline constexpr int BatchWriteError = 52101; // a script that cannot be written
inline constexpr int BatchNoScript = 52102; // a file that is no script; %s the product title
inline constexpr int BatchScriptFilter = 52103; // the script dialogs' filter entry
inline constexpr int BatchInput = 52104; // the group of the input files
inline constexpr int BatchTargetFolder = 52105; // the label of the target folder box
inline constexpr int BatchOverwritePrompt = 52106; // the overwrite question box
inline constexpr int BatchUp = 52107; // hint of the button that moves an action up
inline constexpr int BatchDown = 52108; // hint of the button that moves an action down
inline constexpr int BatchSelectImages = 52109; // title of the input file dialog
inline constexpr int BatchSaveScript = 52110; // title and button of saving a script
inline constexpr int BatchLoadScript = 52111; // title and button of loading a script
inline constexpr int BatchAddAction = 52112; // the button that adds the tree's action
inline constexpr int BatchAddFolder = 52113; // the button and folder chooser that add a folder's files
inline constexpr int BatchSelectTarget = 52114; // title of the target folder chooser
inline constexpr int BatchStatusCaption = 52115; // the caption of the running conversion
inline constexpr int BatchStateOfAll = 52116; // the label above the progress bar
inline constexpr int BatchNoTarget = 52117; // log line of a run without a target folder
inline constexpr int BatchCannotCreate = 52118; // log line; %s the folder
inline constexpr int BatchCompleted = 52119; // log line at the end of a run
inline constexpr int BatchOneConverted = 52120; // summary after one file
inline constexpr int BatchManyConverted = 52121; // summary after any other count
inline constexpr int BatchReplaceQuestion = 52122; // the overwrite question after the path
inline constexpr int BatchConvertNo = 52123; // log line before each file's number
inline constexpr int BatchRead = 52124; // log line of reading
inline constexpr int BatchFormatUnknown = 52125; // log line of a file no loader reads
inline constexpr int BatchProcess = 52126; // log line before the actions
inline constexpr int BatchWrite = 52127; // log and status line of writing
inline constexpr int BatchWriteFailed = 52128; // log line of a failed save
inline constexpr int BatchParameters = 52129; // the parameters dialog and its button
inline constexpr int BatchPaintingMode = 52130; // the label of the effect's blend mode
inline constexpr int BatchNoEnlarge = 52131; // scale: keep the size from growing
inline constexpr int BatchNoReduce = 52132; // scale: keep the size from shrinking
inline constexpr int BatchInterpolations = 52133; // the interpolation list
inline constexpr int BatchReadStatus = 52134; // status line while a file is read
inline constexpr int BatchRemove = 52135; // the buttons that remove actions and input lines
inline constexpr int BatchFolder = 52136; // the button that chooses the target folder
// Screen capture and scanning (52000..52099).
inline constexpr int kCaptureInput = 52000;  // the capture dialog's first group
inline constexpr int kCaptureFullScreen = 52001;
inline constexpr int kCaptureActiveWindow = 52002;
inline constexpr int kCaptureWindowContent = 52003;
inline constexpr int kCaptureCursor = 52004;
inline constexpr int kCaptureActivate = 52005;
inline constexpr int kCaptureHotkey = 52006;
inline constexpr int kCaptureHotkeyList = 52007;  // the 36 hot keys, one a line
inline constexpr int kCaptureLooped = 52008;
inline constexpr int kCaptureTimer = 52009;
inline constexpr int kCaptureOpenIn = 52010;  // %s: the product title
inline constexpr int kCaptureSaveAsFile = 52011;
inline constexpr int kCaptureTargetFolder = 52012;
inline constexpr int kCaptureSelectFolder = 52013;  // the folder browser's title
inline constexpr int kCaptureNoFolder = 52014;
inline constexpr int kCaptureNoWindow = 52015;  // an active-window capture that found none
// Print layouts and albums (52600..52649).
constexpr int AlbumNotWritten = 52600;   // pictures dropped on an album that cannot be written
inline constexpr int AlbumUnreadable = 52601;  // %s: an album file that is there but cannot be read
inline constexpr int kScanningUnavailable = 52020;  // SANE could not be started
inline constexpr int kNoScanner = 52021;            // no device to scan with
} // namespace StrId
