// Named events of other programs of the user: a program that waits for the editor to finish with
// its picture makes one; the editor only ever sets it.
#pragma once
#include <string>

namespace pmwin32 {

// The POSIX name of the user's named event: one slash, "PictoMender-", the user id, "-event-" and
// the name made safe for the file system.
std::string namedEventSystemName(const std::string& name);

// Opens the user's named event (a named semaphore; it is never made here) and sets it once.
// False when the name is empty, no such event exists, or it belongs to another user.
bool setNamedEvent(const std::string& name);

} // namespace pmwin32
