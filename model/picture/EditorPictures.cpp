// The editor picture kinds and the template editor's notifications to its host.
#include "model/picture/EditorPictures.h"

#include "platform/vcl/ProcessWindows.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace PM {

namespace {

HWND g_senderWindow = 0;

constexpr std::size_t kNameField = 260;

// The name as a zero-terminated text in the field; a longer one is cut to 259 bytes, back to the
// start of a character so that no half character goes out.
void putNameField(std::vector<unsigned char>& block, const GString& name)
{
    const std::size_t at = block.size();
    block.resize(at + kNameField, 0);
    std::size_t n = std::size_t(name.length());
    if (n > kNameField - 1) {
        n = kNameField - 1;
        while (n > 0 && (static_cast<unsigned char>(name.at(std::int32_t(n))) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(block.data() + at, name.c_str(), n);
}

LRESULT notify(HWND host, std::uintptr_t code, std::vector<unsigned char>& block)
{
    COPYDATASTRUCT record;
    record.dwData = code;
    record.cbData = std::uint32_t(block.size());
    record.lpData = block.data();
    return SendMessageTimeout(host, WM_COPYDATA, g_senderWindow, LPARAM(&record), TemplateEditorPicture::kHostTimeoutMs);
}

} // namespace

void TemplateEditorPicture::setSenderWindow(HWND window)
{
    g_senderWindow = window;
}

LRESULT TemplateEditorPicture::notifySelectionRect(const TRect& rect) const
{
    std::vector<unsigned char> block;
    for (int v : {rect.Left, rect.Top, rect.Right, rect.Bottom})
        for (int i = 0; i < 4; ++i)
            block.push_back(static_cast<unsigned char>(std::uint32_t(v) >> (8 * i)));
    putNameField(block, fileName());
    return notify(hostWindow_, kSelectionRect, block);
}

LRESULT TemplateEditorPicture::notifyLoadFailed(HWND host, const GString& path)
{
    std::vector<unsigned char> block;
    putNameField(block, path);
    return notify(host, kLoadFailed, block);
}

LRESULT TemplateEditorPicture::notifyEditorClosing(HWND host)
{
    std::vector<unsigned char> block;
    return notify(host, kEditorClosing, block);
}

LRESULT TemplateEditorPicture::notifyActivated() const
{
    std::vector<unsigned char> block;
    putNameField(block, fileName());
    return notify(hostWindow_, kActivated, block);
}

} // namespace PM
