// The file name of the copy that a save writes when the user keeps the original.
#include "app/mainform/SaveNames.h"

#include <string>

namespace savenames {

namespace {

constexpr const char* kSuffix = "_pm";

// The position of the extension's dot in the name part, or npos.
std::size_t extensionDot(const std::string& s)
{
    const std::size_t slash = s.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = s.rfind('.');
    return dot == std::string::npos || dot < nameStart ? std::string::npos : dot;
}

} // namespace

bool isCopyName(const GString& path)
{
    const std::string s(path.c_str());
    const std::string stemEnd = s.substr(0, std::min(extensionDot(s), s.size()));
    const std::size_t slash = stemEnd.rfind('/');
    const std::string stem = slash == std::string::npos ? stemEnd : stemEnd.substr(slash + 1);
    return stem.size() >= 3 && stem.compare(stem.size() - 3, 3, kSuffix) == 0;
}

GString copyName(const GString& path)
{
    std::string s(path.c_str());
    const std::size_t dot = extensionDot(s);
    s.insert(dot == std::string::npos ? s.size() : dot, kSuffix);
    return GString(s.c_str());
}

} // namespace savenames
