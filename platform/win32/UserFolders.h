// The user's own folders: home and the desktop's named folders (pictures, documents, ...).
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace pmwin32 {

// $HOME when it holds an absolute path, without trailing separators; "" otherwise.
std::string homeDirectory();

// The user's XDG folders (user-dirs.dirs in $XDG_CONFIG_HOME, else ~/.config) that exist, in the
// file's order, keyed by their name (DESKTOP, DOCUMENTS, PICTURES, ...), without trailing
// separators.
std::vector<std::pair<std::string, std::string>> userFolders();

// The user's pictures folder: the XDG one, else ~/Pictures when it exists, else home, else "/".
std::string picturesDirectory();

} // namespace pmwin32
