// The user's private folder for the files that processes of the system share while they run:
// the locks of shared blocks and the sockets that carry messages between programs.
#pragma once
#include <string>

namespace pmwin32 {

// "$XDG_RUNTIME_DIR/PictoMender/" when that variable holds an absolute path, else
// "$TMPDIR/PictoMender-<uid>/" ("/tmp" when TMPDIR is unset or not absolute), ending with "/".
// Made with mode 0700 when missing; an existing one is used only when it is a real folder (not a
// link) owned by the calling user, and is closed to others (mode 0700) when it was not.
// "" when no such folder can be had: the caller then shares nothing.
std::string runtimeFolder();

// The text with letters, digits and the punctuation given kept, and every other byte written as
// the marker and two upper-case hex digits.
std::string escapedBytes(const std::string& text, const char* keptPunctuation, char marker);

// Makes a name safe for the file system and free of collisions: letters, digits and "-" stay,
// every other byte becomes "_" and two hex digits (so "_" itself is "_5F"), so that two
// different names never give the same text.
std::string fileSafeName(const std::string& name);

} // namespace pmwin32
