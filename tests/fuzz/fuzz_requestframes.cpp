// libFuzzer target for a request frame on the running editor's socket: the bytes are one frame as
// a sender wrote it. The frame reader takes it or refuses it without reading outside it; a
// copy-data request it takes is read as the main window reads it, and a request that reads is
// built again by the senders' builders and reads back as the same fields.
#include "app/CopyDataRequest.h"
#include "platform/win32/CopyData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

std::optional<CopyDataRequest> rebuilt(const ReceivedRequest& r)
{
    switch (r.code) {
    case CopyDataRequest::OpenFiles:
    case CopyDataRequest::PrintLayout:
    case CopyDataRequest::SkinEditorOpen: return CopyDataRequest::path(CopyDataRequest::Code(r.code), r.path);
    case CopyDataRequest::OpenWithAssistant: return CopyDataRequest::assistant(r.path, r.page);
    case CopyDataRequest::DvdLayoutAlpha: return CopyDataRequest::dvdLayoutAlpha(r.path, r.second);
    case CopyDataRequest::DvdLayoutBackground: return CopyDataRequest::dvdLayoutBackground(r.path, r.second, r.caption);
    case CopyDataRequest::TemplateEditorOpen: return CopyDataRequest::templateEditor(r.path, r.host, r.rect);
    case CopyDataRequest::UpdateReady:
    case CopyDataRequest::UpdateNotDone: return CopyDataRequest{r.code, {}};
    default: return std::nullopt;
    }
}

bool sameFields(const ReceivedRequest& a, const ReceivedRequest& b)
{
    return a.code == b.code && a.path == b.path && a.second == b.second && a.caption == b.caption &&
           a.page == b.page && a.host == b.host && a.rect == b.rect;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The frame in a block of its own size, so that a read past it is caught.
    const std::vector<uint8_t> frame(data, data + size);
    pmwin32::CopyDataMessage message;
    if (!pmwin32::readCopyDataFrame(frame.data(), frame.size(), message))
        return 0;
    if (size_t(message.size) + 16 != frame.size() || message.data != frame.data() + 16 ||
        message.size > pmwin32::kCopyDataMaxBytes)
        std::abort();
    if (message.message != pmwin32::kCopyDataMessage)
        return 0;
    COPYDATASTRUCT record;
    record.dwData = message.code;
    record.cbData = message.size;
    record.lpData = const_cast<void*>(message.data);
    ReceivedRequest request;
    if (!ReceivedRequest::read(record, request))
        return 0;
    const std::optional<CopyDataRequest> again = rebuilt(request);
    if (!again || int(again->payload.size()) != CopyDataRequest::payloadSize(request.code))
        std::abort();
    COPYDATASTRUCT back;
    back.dwData = again->code;
    back.cbData = std::uint32_t(again->payload.size());
    back.lpData = again->payload.empty() ? nullptr : const_cast<unsigned char*>(again->payload.data());
    ReceivedRequest reread;
    if (!ReceivedRequest::read(back, reread) || !sameFields(request, reread))
        std::abort();
    return 0;
}
