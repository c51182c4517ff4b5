// Reading a small plain file whole, safely: the open never waits, only a plain file within a cap
// is read.
#pragma once
#include <cstdint>
#include <string>

struct stat;

namespace pmwin32 {

enum class PlainFileRead {
    Read,     // bytes hold the whole file
    Missing,  // nothing lies under the path (or a folder on the way is missing)
    Refused,  // something lies there that is not a readable plain file within the cap: it reads
              // as damaged and must never be written over
};

// Reads the file at path whole into bytes (emptied first). The open never waits (a pipe, a
// device), only a plain file is read (links are followed, so a link to a device is refused), and
// no more than cap bytes are read, also from a file that grows meanwhile. status, when given,
// receives the status of the very file read.
[[nodiscard]] PlainFileRead readPlainFile(const std::string& path, std::uint64_t cap, std::string& bytes,
                                          struct stat* status = nullptr);

} // namespace pmwin32
