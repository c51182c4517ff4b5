// Another user for tests run as root.
#include "tests/support/OtherUser.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace pmtest {

void openFolderToOthers(const std::string& scratch, const std::string& runtime)
{
    // Every folder above must let the other user pass (the test process's own folders are
    // private).
    for (std::string above = scratch; above.size() > 1; above = above.substr(0, above.rfind('/'))) {
        struct stat st;
        if (::stat(above.c_str(), &st) == 0 && st.st_uid == ::geteuid() && !(st.st_mode & S_IXOTH)) {
            ASSERT_EQ(::chmod(above.c_str(), (st.st_mode & 07777) | 0011), 0) << above;
        }
        if (above.rfind('/') == 0)
            break;
    }
    ASSERT_EQ(::chmod(scratch.c_str(), 0711), 0);
    ASSERT_EQ(::chmod(runtime.c_str(), 0777), 0);
}

void becomeOtherUser()
{
    if (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0)
        ::_exit(90);
}

} // namespace pmtest
