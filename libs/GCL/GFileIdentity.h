// Which version of a file: what tells one file, and one state of its bytes, from another.
#pragma once
#include <cstdint>

struct stat;

// Which file was read: a later look at the path that finds the same identity finds the same
// bytes. The change time and the nanoseconds are part of it, so that a rewrite of the same size
// within one tick of the modification time's clock is still told apart.
struct GFileIdentity {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modifiedSec = 0, modifiedNsec = 0, changedSec = 0, changedNsec = 0;
    bool operator==(const GFileIdentity&) const = default;
    // Unknown until taken from a file.
    bool isKnown() const { return inode != 0; }
};
GFileIdentity fileIdentityOf(const struct stat& st);
