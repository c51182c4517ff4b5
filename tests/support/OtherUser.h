// For tests run as root: a child process that becomes another user, and the way for it to reach
// this process's private runtime folder.
#pragma once
#include <string>

namespace pmtest {

// The user id the child becomes ("nobody").
constexpr unsigned kOtherUser = 65534;

// Opens the way to the runtime folder for another user, as only root can: every folder above
// scratch lets others pass, and the runtime folder is open to them. The runtime folder is closed
// again by its next look-up, so every path is found before.
void openFolderToOthers(const std::string& scratch, const std::string& runtime);

// In a forked child: becomes kOtherUser, or ends the child with 90.
void becomeOtherUser();

} // namespace pmtest
