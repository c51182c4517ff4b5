// Opening a web or mail address, or an existing file, in the desktop's handler.
#pragma once
#include <functional>
#include <string>

namespace pmvcl {

// Whether the text is an address a link may open: http://, https:// or mailto: (letters of the
// scheme in any case) followed by at least one character, with no control characters.
bool isOpenableLink(const std::string& address);
// Opens an openable address through xdg-open, started directly with the address as its one
// argument; anything else is refused. Answers whether it was handed on.
bool openLink(const std::string& address);

// Opens an existing file in the desktop's handler for its kind, through xdg-open started directly
// with the path as its one argument. Only an absolute path without control characters that names
// a regular file is handed on. Answers false when the file is not there or no handler could be
// started (or the test hook answers false).
bool openExistingFile(const std::string& path);

// Tests answer instead of the desktop (for links and files alike); an empty hook restores xdg-open. Answers the hook set before.
using OpenLinkHook = std::function<bool(const std::string&)>;
OpenLinkHook setOpenLinkHook(OpenLinkHook hook);

} // namespace pmvcl
