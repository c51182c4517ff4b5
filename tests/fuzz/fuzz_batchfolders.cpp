// libFuzzer target for the batch converter's output names: the bytes are a target folder text
// (as typed or kept in the settings) and, after the first NUL, an input file's path. The folder
// is empty only for an empty text, else absolute, without "." or ".." parts or doubled slashes,
// ending with "/" and the same when made again; the output name is one name directly inside it.
#include "manage/batch/BatchDialog.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t cut = bytes.find('\0');
    const std::string text = bytes.substr(0, cut);
    // Texts of list lines and settings hold no NUL.
    std::string input = cut == std::string::npos ? std::string() : bytes.substr(cut + 1);
    input = input.substr(0, input.find('\0'));

    const std::string folder = TBatchStatusDialog::TargetFolder(text);
    if (folder.empty() != text.empty())
        std::abort();
    if (!folder.empty()) {
        if (folder.front() != '/' || folder.back() != '/' || folder.find("//") != std::string::npos ||
            folder.find("/./") != std::string::npos || folder.find("/../") != std::string::npos)
            std::abort();
        if (TBatchStatusDialog::TargetFolder(folder) != folder)
            std::abort();
    }
    const std::string name = TBatchStatusDialog::OutputName(input, "png");
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".png") != 0 || name.find('/') != std::string::npos)
        std::abort();
    return 0;
}
