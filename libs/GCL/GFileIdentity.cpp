// File identities from what the system says of a file.
#include "libs/GCL/GFileIdentity.h"

#include <sys/stat.h>

GFileIdentity fileIdentityOf(const struct stat& st)
{
    GFileIdentity id;
    id.device = std::uint64_t(st.st_dev);
    id.inode = std::uint64_t(st.st_ino);
    id.size = std::uint64_t(st.st_size);
    id.modifiedSec = st.st_mtim.tv_sec;
    id.modifiedNsec = st.st_mtim.tv_nsec;
    id.changedSec = st.st_ctim.tv_sec;
    id.changedNsec = st.st_ctim.tv_nsec;
    return id;
}
