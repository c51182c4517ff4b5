// The signed update manifest: what an update consists of, as its publisher signed it. The update
// library fetches it and the launcher checks it again before it runs anything.
//
// Text format, one item a line ("\n" or "\r\n"):
//   PictoMender-Update 1
//   version <dotted numbers>
//   installer <SHA-256, 64 hex digits> <size in bytes> <https address>     (any number of these)
// The signature is a detached Ed25519 signature (64 bytes) of the manifest's exact bytes; the
// public key is the 32-byte raw key written as 64 hex digits ("Install.cfg" [Web] UpdateKey).
#pragma once
#include "libs/GCL/GFileName.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace update {

using Sha256 = std::array<unsigned char, 32>;

struct Installer {
    Sha256 hash{};
    std::uint64_t size = 0;
    std::string url;
};

struct Manifest {
    std::vector<unsigned> version;
    std::vector<Installer> installers;
};

// The manifest's items; false for any line that is not one of the above, a missing or repeated
// version, a size of 0 or above 4 GiB, or an address that is not https://.
[[nodiscard]] bool parseManifest(const std::string& text, Manifest& out);
// Whether the signature is the key's Ed25519 signature of the bytes. False for a key that is not
// 64 hex digits or a signature that is not 64 bytes.
[[nodiscard]] bool verifySignature(const std::string& bytes, const std::string& signature, const std::string& keyHex);
// Parses "6.1.2" style versions; false when a part is not a number.
[[nodiscard]] bool parseVersion(const std::string& text, std::vector<unsigned>& out);
// -1, 0, 1 as a is older than, equal to or newer than b (missing parts count as 0).
int compareVersions(const std::vector<unsigned>& a, const std::vector<unsigned>& b);
// The SHA-256 of what is left to read on the descriptor; false on a read error.
[[nodiscard]] bool sha256OfDescriptor(int fd, Sha256& out, std::uint64_t& size);
std::string toHex(const Sha256& hash);

// The per-user folder updates are downloaded into, ending with "/": $XDG_CACHE_HOME (else
// ~/.cache) + "PictoMender/Updates/", made with mode 0700 when missing; "" when it cannot be made
// or what is there is not a folder of the user's closed to others.
GFileName downloadFolder();
// Names of the verified manifest and its signature kept in the download folder for the launcher.
inline constexpr const char* kManifestFile = "update-manifest";
inline constexpr const char* kSignatureFile = "update-manifest.sig";

// The installation's key ([Web] UpdateKey of its "Install.cfg"); "" when none is set.
std::string installationKey(const GFileName& installConfigPath);

} // namespace update
