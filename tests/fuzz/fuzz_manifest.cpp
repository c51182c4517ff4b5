// libFuzzer target for update manifests: the input is parsed as a manifest and checked as a
// signed one (its first 64 bytes taken as the signature of the rest). Either must answer with the
// manifest or its refusal, never crash.
#include "updater/UpdateManifest.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    update::Manifest manifest;
    if (update::parseManifest(text, manifest)) {
        for (const update::Installer& item : manifest.installers)
            if (item.size == 0 || item.url.compare(0, 8, "https://") != 0)
                __builtin_trap();
    }
    if (size >= 64)
        (void)update::verifySignature(text.substr(64), text.substr(0, 64), std::string(64, '1'));
    std::vector<unsigned> version;
    (void)update::parseVersion(text, version);
    return 0;
}
