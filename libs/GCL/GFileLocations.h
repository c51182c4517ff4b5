// Where the files that the program writes live: the one answer to "the folder for this file".
#pragma once
#include "libs/GCL/GFileName.h"

// Settings: the settings ini beside the program, the usage counters. Data: brushes file,
// presets, gradients, albums, scripts.
enum class GFileKind { Settings, Data };

// The folder for files of this kind, ending with "/": the program folder when it is writable by
// the user alone (owned by the user, not writable by group or others: the build tree, a portable
// copy); otherwise $XDG_CONFIG_HOME/PictoMender/ for settings and
// $XDG_DATA_HOME/PictoMender/ for data (each falling back on ~/.config and ~/.local/share when
// unset or not absolute), created with mode 0700 when missing. "" when no such folder can be made.
GFileName fileFolderFor(GFileKind kind);
GFileName fileFolderFor(GFileKind kind, const GFileName& programFolder);

// The full path of the file (or folder) name for that kind. When it lives outside the program
// folder and is not there yet, the shipped copy of the same name in the program folder is copied
// there first, so that the user starts from it. "" when the folder cannot be made.
GFileName filePathFor(GFileKind kind, const GString& name);
GFileName filePathFor(GFileKind kind, const GString& name, const GFileName& programFolder);
// Where filePathFor would put the file, found without making or copying anything (and so fit
// for a thread of its own); "" when the folder is not known. A folder made or a permission
// changed meanwhile can make the two answers differ: whoever reads ahead on it must compare.
GFileName plannedFilePathFor(GFileKind kind, const GString& name, const GFileName& programFolder);

// The two steps of those answers. userFileFolder: the per-user folder of the kind, made on demand
// ("" when it cannot be made). seededFilePath: folder + name, copied first from shippedFolder +
// name when it is not there yet and the shipped copy is; a copy that fails leaves the user
// without the shipped content, never with a broken file.
GFileName userFileFolder(GFileKind kind);
GFileName seededFilePath(const GFileName& folder, const GString& name, const GFileName& shippedFolder);

// The folder where the user keeps pictures, where a dialog that asks for pictures starts: the
// desktop's pictures folder, else ~/Pictures when it exists, else home; without a trailing
// separator.
GFileName picturesFolder();
