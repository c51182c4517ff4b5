// The request record by which other programs and later starts hand work to the main window, and
// its payloads: fixed fields, little-endian integers, zero-terminated 8-bit texts.
#pragma once
#include "libs/GCL/GString.h"
#include "platform/vcl/ProcessWindows.h"
#include "platform/vcl/VclTypes.h"

#include <cstdint>
#include <optional>
#include <vector>

struct CopyDataRequest {
    enum Code : std::uint32_t {
        OpenFiles = 1,
        PrintLayout = 2,
        OpenWithAssistant = 3,
        DvdLayoutAlpha = 4,
        DvdLayoutBackground = 5,
        SkinEditorOpen = 10,
        TemplateEditorOpen = 11,
        UpdateReady = 100,
        UpdateNotDone = 101,
    };
    // Field widths: a path, a caption.
    static constexpr std::uint32_t kPathField = 260;
    static constexpr std::uint32_t kCaptionField = 256;

    std::uint32_t code = 0;
    std::vector<unsigned char> payload;

    // The payload size that belongs to a code; -1 for a code that is no request.
    static int payloadSize(std::uint32_t code);

    // Builders; empty when a text does not fit its field with its terminating zero.
    // Codes 1, 2 and 10: one path.
    static std::optional<CopyDataRequest> path(Code code, const GString& path);
    static std::optional<CopyDataRequest> assistant(const GString& path, std::int32_t page);
    static std::optional<CopyDataRequest> dvdLayoutAlpha(const GString& picture, const GString& caption);
    static std::optional<CopyDataRequest> dvdLayoutBackground(const GString& background, const GString& alpha,
                                                              const GString& caption);
    static std::optional<CopyDataRequest> templateEditor(const GString& path, HWND host, const TRect& rect);

    // Sends the record to the window (SendMessage with WM_COPYDATA and wParam 0) and answers its
    // result; the handler has run when this returns.
    LRESULT send(HWND window) const;
};

// A request as the main window receives it, its fields read and checked. Fields the code does not
// carry stay empty.
struct ReceivedRequest {
    std::uint32_t code = 0;
    GString path;       // the first text field
    GString second;     // the alpha picture of code 5; the caption of code 4
    GString caption;    // the caption of code 5
    std::int32_t page = 0;
    HWND host = 0;
    TRect rect;

    // Reads a record from outside: false unless the code is a request, the size is the one of its
    // code, there is data when the size says so, and every text ends inside its field.
    [[nodiscard]] static bool read(const COPYDATASTRUCT& record, ReceivedRequest& out);
};
