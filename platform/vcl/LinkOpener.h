// Opening a web or mail address in the desktop's handler.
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

// Tests answer instead of the desktop; an empty hook restores xdg-open. Answers the hook set before.
using OpenLinkHook = std::function<bool(const std::string&)>;
OpenLinkHook setOpenLinkHook(OpenLinkHook hook);

} // namespace pmvcl
