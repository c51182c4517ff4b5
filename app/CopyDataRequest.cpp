// Building, sending and checking request records.
#include "app/CopyDataRequest.h"

#include "platform/vcl/ThreadMessages.h"

#include <cstring>

namespace {

// Writers and readers of one field each, at a running offset.
class Writer {
public:
    explicit Writer(std::vector<unsigned char>& bytes) : bytes_(bytes) {}
    bool text(const GString& t, std::uint32_t field)
    {
        // Strings longer than the field are rejected, so at least one zero byte always follows the
        // text.
        if (std::uint32_t(t.length()) >= field)
            return false;
        const std::size_t at = bytes_.size();
        // The field is zero-filled to its full width and the text is copied without its own zero.
        // For example, "abc" in a 260-byte field gives 3 bytes of text and 257 zeros.
        bytes_.resize(at + field, 0);
        std::memcpy(bytes_.data() + at, t.c_str(), std::size_t(t.length()));
        return true;
    }
    void u32(std::uint32_t v)
    {
        // Little-endian: 0x01020304 is written as the bytes 04 03 02 01.
        for (int i = 0; i < 4; ++i)
            bytes_.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }

private:
    std::vector<unsigned char>& bytes_;
};

class Reader {
public:
    Reader(const unsigned char* bytes, std::uint32_t size) : bytes_(bytes), size_(size) {}
    // False when the field holds no terminating zero.
    bool text(GString& out, std::uint32_t field)
    {
        // The field must lie wholly inside the data before memchr looks for the zero. The text
        // ends at the first zero, yet the next field still starts at the field's full width.
        const void* end = at_ + field <= size_ ? std::memchr(bytes_ + at_, 0, field) : nullptr;
        if (!end)
            return false;
        out.assign(reinterpret_cast<const char*>(bytes_ + at_),
                   std::int32_t(static_cast<const unsigned char*>(end) - (bytes_ + at_)));
        at_ += field;
        return true;
    }
    std::uint32_t u32()
    {
        // There is no bound check here, so callers must first match the record size to the code's
        // layout, as read does.
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= std::uint32_t(bytes_[at_ + i]) << (8 * i);
        at_ += 4;
        return v;
    }

private:
    const unsigned char* bytes_;
    std::uint32_t size_;
    std::uint32_t at_ = 0;
};

constexpr std::uint32_t P = CopyDataRequest::kPathField;
constexpr std::uint32_t C = CopyDataRequest::kCaptionField;

} // namespace

int CopyDataRequest::payloadSize(std::uint32_t code)
{
    switch (code) {
    case OpenFiles:
    case PrintLayout:
    case SkinEditorOpen:
        // The sizes follow the builders' field order. Assistant requests take 260 + 4 = 264 bytes,
        // background requests take 2·260 + 256 = 776, and template editor requests take 260 + 4 +
        // 16 = 280.
        return int(P);
    case OpenWithAssistant:
        return int(P + 4);
    case DvdLayoutAlpha:
        return int(P + C);
    case DvdLayoutBackground:
        return int(2 * P + C);
    case TemplateEditorOpen:
        return int(P + 4 + 16);
    case UpdateReady:
    case UpdateNotDone:
        // Update notices carry no payload.
        return 0;
    default:
        return -1;
    }
}

std::optional<CopyDataRequest> CopyDataRequest::path(Code code, const GString& path)
{
    CopyDataRequest r{code, {}};
    if (!Writer(r.payload).text(path, P))
        return std::nullopt;
    return r;
}

std::optional<CopyDataRequest> CopyDataRequest::assistant(const GString& path, std::int32_t page)
{
    CopyDataRequest r{OpenWithAssistant, {}};
    Writer w(r.payload);
    if (!w.text(path, P))
        return std::nullopt;
    // The page is stored as its 32-bit pattern, so -1 becomes ff ff ff ff, and read casts it back
    // to -1.
    w.u32(std::uint32_t(page));
    return r;
}

std::optional<CopyDataRequest> CopyDataRequest::dvdLayoutAlpha(const GString& picture, const GString& caption)
{
    CopyDataRequest r{DvdLayoutAlpha, {}};
    Writer w(r.payload);
    if (!w.text(picture, P) || !w.text(caption, C))
        return std::nullopt;
    return r;
}

std::optional<CopyDataRequest> CopyDataRequest::dvdLayoutBackground(const GString& background, const GString& alpha,
                                                                    const GString& caption)
{
    CopyDataRequest r{DvdLayoutBackground, {}};
    Writer w(r.payload);
    if (!w.text(background, P) || !w.text(alpha, P) || !w.text(caption, C))
        return std::nullopt;
    return r;
}

std::optional<CopyDataRequest> CopyDataRequest::templateEditor(const GString& path, HWND host, const TRect& rect)
{
    CopyDataRequest r{TemplateEditorOpen, {}};
    Writer w(r.payload);
    if (!w.text(path, P))
        return std::nullopt;
    w.u32(host);
    // The corners are written in the same order that read takes them back.
    for (int v : {rect.Left, rect.Top, rect.Right, rect.Bottom})
        w.u32(std::uint32_t(v));
    return r;
}

LRESULT CopyDataRequest::send(HWND window) const
{
    COPYDATASTRUCT record;
    record.dwData = code;
    record.cbData = std::uint32_t(payload.size());
    // An empty payload goes with a null pointer and size 0, which read accepts for codes whose
    // size is 0.
    record.lpData = payload.empty() ? nullptr : const_cast<unsigned char*>(payload.data());
    return SendMessage(window, WM_COPYDATA, 0, LPARAM(&record));
}

bool ReceivedRequest::read(const COPYDATASTRUCT& record, ReceivedRequest& out)
{
    const int expected = CopyDataRequest::payloadSize(std::uint32_t(record.dwData));
    // The range test rejects codes wider than 32 bits that would otherwise wrap, such as
    // 0x100000001 reading as 1. The size must equal the code's exact layout, which is what lets
    // the readers below skip bound checks.
    if (record.dwData > 0xFFFFFFFFu || expected < 0 || record.cbData != std::uint32_t(expected) ||
        (expected > 0 && !record.lpData))
        return false;
    ReceivedRequest r;
    r.code = std::uint32_t(record.dwData);
    Reader in(static_cast<const unsigned char*>(record.lpData), record.cbData);
    switch (r.code) {
    case CopyDataRequest::OpenFiles:
    case CopyDataRequest::PrintLayout:
    case CopyDataRequest::SkinEditorOpen:
        if (!in.text(r.path, P))
            return false;
        break;
    case CopyDataRequest::OpenWithAssistant:
        if (!in.text(r.path, P))
            return false;
        r.page = std::int32_t(in.u32());
        break;
    case CopyDataRequest::DvdLayoutAlpha:
        if (!in.text(r.path, P) || !in.text(r.second, C))
            return false;
        break;
    case CopyDataRequest::DvdLayoutBackground:
        if (!in.text(r.path, P) || !in.text(r.second, P) || !in.text(r.caption, C))
            return false;
        break;
    case CopyDataRequest::TemplateEditorOpen:
        if (!in.text(r.path, P))
            return false;
        r.host = in.u32();
        r.rect.Left = std::int32_t(in.u32());
        r.rect.Top = std::int32_t(in.u32());
        r.rect.Right = std::int32_t(in.u32());
        r.rect.Bottom = std::int32_t(in.u32());
        break;
    // Update codes pass with only their code set and nothing read.
    default:
        break;
    }
    out = r;
    return true;
}
