// libFuzzer target for the side files of pictures: the first byte picks selection mask files
// (".pam") or processing sidecars (".jpx"), the rest is the file. Loading must answer with its
// result, never crash, hang or take memory the file does not justify.
#include "imageio/service/JPX.h"
#include "imageio/service/LoaderSrv.h"
#include "model/picture/Picture.h"

#include "libs/GCL/GSize.h"
#include "platform/win32/MessageBox.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string scratchFile(const char *extension)
{
    static const std::string base = [] {
        char folder[] = "/tmp/pm-fuzz-sidefiles-XXXXXX";
        const char *made = mkdtemp(folder);
        return std::string(made ? made : "/tmp");
    }();
    return base + "/picture." + extension;
}

bool writeFile(const std::string &path, const uint8_t *data, size_t size)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static LoaderSrv *loaders = [] {
        pmwin32::setMessageBoxHook([](const pmwin32::MessageBoxRequest &) { return pmwin32::IDOK; });
        return new LoaderSrv;
    }();
    if (size < 1)
        return 0;
    if (data[0] % 2 == 0) {
        const std::string path = scratchFile("pam");
        if (!writeFile(path, data + 1, size - 1))
            return 0;
        PM::Picture picture(GSize(8, 8));
        (void)loaders->loadMask(path.c_str(), &picture);
    } else {
        const std::string path = scratchFile("jpx");
        if (!writeFile(path, data + 1, size - 1))
            return 0;
        JPX jpx(scratchFile("jpg").c_str());
        if (!jpx.read())
            return 0;
        GSize pictureSize(6, 5);
        std::vector<uint8_t> original(std::size_t(pictureSize.width) * std::size_t(pictureSize.height) * 4, 0x80);
        uint8_t *pixels = original.data();
        (void)jpx.applyToPixels(pictureSize, pixels);
        if (pixels != original.data())
            delete[] pixels;
    }
    return 0;
}
