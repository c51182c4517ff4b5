// Reading SANE frames and turning them into TWAIN sheets.
#include "platform/twain/SaneSource.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace pmtwain {

namespace {

// A sheet larger than this is refused rather than read into memory without end (a hand scanner
// that never stops).
constexpr std::size_t kMaxFrameBytes = std::size_t(1) << 31;
// The most bytes one sane_read is asked for.
constexpr std::size_t kReadBytes = std::size_t(1) << 20;

// Sample index of a line of the frame as 8 bits.
std::uint8_t sample8(const Frame& f, std::size_t row, std::size_t index)
{
    const std::size_t line = std::size_t(f.parameters.bytes_per_line);
    const std::uint8_t* p = f.bytes.data() + row * line;
    switch (f.parameters.depth) {
    case 1:
        // A set bit is full intensity in colour frames.
        return ((p[index / 8] >> (7 - index % 8)) & 1) ? 255 : 0;
    case 16: {
        std::uint16_t v;
        std::memcpy(&v, p + 2 * index, 2);
        return std::uint8_t(v >> 8);
    }
    default:
        return p[index];
    }
}

// Whole lines the frame holds and their sample count per line; false when its parameters do not
// describe its lines.
bool frameShape(const Frame& f, int channels, std::size_t& lines)
{
    const SANE_Parameters& p = f.parameters;
    if (p.pixels_per_line <= 0 || p.bytes_per_line <= 0 || (p.depth != 1 && p.depth != 8 && p.depth != 16))
        return false;
    const std::uint64_t needBits = std::uint64_t(p.pixels_per_line) * std::uint64_t(channels) * std::uint64_t(p.depth);
    if ((needBits + 7) / 8 > std::uint64_t(p.bytes_per_line))
        return false;
    lines = f.bytes.size() / std::size_t(p.bytes_per_line);
    return lines > 0;
}

} // namespace

bool sheetFromFrames(std::vector<Frame>&& frames, Sheet& sheet)
{
    if (frames.empty())
        return false;
    const SANE_Parameters& first = frames[0].parameters;
    const int width = first.pixels_per_line;
    std::size_t lines = 0;
    // Where each of red, green and blue comes from: a frame and the channel in it.
    int sourceFrame[3] = {-1, -1, -1};
    int channelOf[3] = {0, 1, 2};
    int channels = 3;
    bool lineart = false;
    if (frames.size() == 1 && first.format == SANE_FRAME_GRAY) {
        channels = 1;
        lineart = first.depth == 1;
        sourceFrame[0] = sourceFrame[1] = sourceFrame[2] = 0;
        channelOf[0] = channelOf[1] = channelOf[2] = 0;
        if (!frameShape(frames[0], 1, lines))
            return false;
    } else if (frames.size() == 1 && first.format == SANE_FRAME_RGB) {
        sourceFrame[0] = sourceFrame[1] = sourceFrame[2] = 0;
        if (!frameShape(frames[0], 3, lines))
            return false;
    } else if (frames.size() == 3) {
        lines = SIZE_MAX;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const Frame& f = frames[i];
            const int c = f.parameters.format == SANE_FRAME_RED     ? 0
                          : f.parameters.format == SANE_FRAME_GREEN ? 1
                          : f.parameters.format == SANE_FRAME_BLUE  ? 2
                                                                    : -1;
            std::size_t n = 0;
            if (c < 0 || sourceFrame[c] >= 0 || f.parameters.pixels_per_line != width || !frameShape(f, 1, n))
                return false;
            sourceFrame[c] = int(i);
            channelOf[c] = 0;
            lines = std::min(lines, n);
        }
    } else {
        return false;
    }
    if (width <= 0 || lines > std::size_t(INT32_MAX) || std::uint64_t(width) * lines > (std::uint64_t(1) << 30))
        return false;

    sheet.width = width;
    sheet.height = int(lines);
    sheet.pixelType = lineart ? TWPT_BW : channels == 1 ? TWPT_GRAY : TWPT_RGB;
    sheet.bitsPerPixel = lineart ? 1 : channels == 1 ? 8 : 24;
    sheet.rowBytes = (std::size_t(sheet.bitsPerPixel) * std::size_t(width) + 31) / 32 * 4;
    for (int c = 0; c < 3; ++c) {
        sheet.sourceFrame[c] = sourceFrame[c];
        sheet.channelOf[c] = channelOf[c];
    }
    // The rows are made as they are handed out, so the frames are kept rather than copied.
    sheet.frames = std::move(frames);
    return true;
}

void Sheet::row(std::size_t y, std::uint8_t* out) const
{
    const Frame& first = frames[0];
    const bool lineart = pixelType == TWPT_BW;
    const int samples = pixelType == TWPT_RGB ? 3 : 1;
    // Lines of 8-bit samples in one frame are already in the sheet's order.
    const bool direct = !lineart && frames.size() == 1 && first.parameters.depth == 8;
    const std::size_t used = lineart ? (std::size_t(width) + 7) / 8 : std::size_t(width) * std::size_t(samples);
    std::memset(out + used, 0, rowBytes - used);
    if (lineart || direct) {
        // SANE's line art already marks black with 1, most significant bit first.
        std::memcpy(out, first.bytes.data() + y * std::size_t(first.parameters.bytes_per_line), used);
        return;
    }
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < samples; ++c) {
            const Frame& source = frames[std::size_t(sourceFrame[c])];
            const int perPixel = source.parameters.format == SANE_FRAME_RGB ? 3 : 1;
            out[std::size_t(x) * std::size_t(samples) + std::size_t(c)] =
                sample8(source, y, std::size_t(x) * std::size_t(perPixel) + std::size_t(channelOf[c]));
        }
}

SANE_Status readSheet(const SaneCalls& sane, SANE_Handle handle, std::vector<Frame>& frames)
{
    frames.clear();
    for (int frameCount = 0; frameCount < 3; ++frameCount) {
        if (frameCount > 0) {
            const SANE_Status started = sane.start(handle);
            if (started != SANE_STATUS_GOOD)
                return started;
        }
        Frame frame;
        if (const SANE_Status s = sane.getParameters(handle, &frame.parameters); s != SANE_STATUS_GOOD)
            return s;
        // A frame that says how many lines it has is read into room made once.
        const SANE_Parameters& p = frame.parameters;
        if (p.lines > 0 && p.bytes_per_line > 0 &&
            std::uint64_t(p.lines) * std::uint64_t(p.bytes_per_line) <= std::uint64_t(kMaxFrameBytes)) {
            try {
                frame.bytes.reserve(std::size_t(p.lines) * std::size_t(p.bytes_per_line));
            } catch (const std::bad_alloc&) {
                return SANE_STATUS_NO_MEM;
            }
        }
        // SANE writes straight into the room made for the frame, up to a megabyte a read; what
        // comes beyond it (a frame of unknown length) is added from a buffer of its own.
        SANE_Byte spill[64 * 1024];
        for (;;) {
            const std::size_t filled = frame.bytes.size();
            const bool inRoom = frame.bytes.capacity() > filled;
            const std::size_t ask = inRoom ? std::min(frame.bytes.capacity() - filled, kReadBytes) : sizeof spill;
            if (inRoom)
                frame.bytes.resize(filled + ask);
            SANE_Int got = 0;
            const SANE_Status s = sane.read(handle, inRoom ? frame.bytes.data() + filled : spill, SANE_Int(ask), &got);
            const bool fits = got >= 0 && std::size_t(got) <= ask;
            if (inRoom)
                frame.bytes.resize(filled + (s == SANE_STATUS_GOOD && fits ? std::size_t(got) : 0));
            if (s == SANE_STATUS_EOF)
                break;
            if (s != SANE_STATUS_GOOD)
                return s;
            if (!fits || filled + std::size_t(got) > kMaxFrameBytes)
                return SANE_STATUS_NO_MEM;
            if (inRoom)
                continue;
            try {
                frame.bytes.insert(frame.bytes.end(), spill, spill + got);
            } catch (const std::bad_alloc&) {
                return SANE_STATUS_NO_MEM;
            }
        }
        const bool last = frame.parameters.last_frame != 0;
        frames.push_back(std::move(frame));
        if (last)
            return SANE_STATUS_GOOD;
    }
    // More than three frames make no picture.
    return SANE_STATUS_INVAL;
}

} // namespace pmtwain
