// Reading a small file of ours whole: a non-blocking open, a plain file only, a size cap.
#include "libs/GCL/GSmallFile.h"

#include <sys/stat.h>

GSmallFileRead readSmallFile(const std::string& path, std::uint64_t cap, std::string& bytes, GFileIdentity* identity)
{
    struct stat st {};
    const GSmallFileRead read = pmwin32::readPlainFile(path, cap, bytes, identity ? &st : nullptr);
    if (identity && read == GSmallFileRead::Read)
        *identity = fileIdentityOf(st);
    return read;
}
