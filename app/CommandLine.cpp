// Splitting and forwarding the command line.
#include "app/CommandLine.h"

#include "app/CopyDataRequest.h"
#include "libs/GCL/GSysUtils.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// The decimal value as the C library's atol reads it; empty when it does not fit 32 bits.
std::optional<std::int32_t> pageNumber(const GString& text)
{
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return std::int32_t(value);
}

// A path as the running editor can open it: the editor's current folder is not this start's, so a
// relative path is made absolute here. Empty stays empty.
GString absolute(const GString& path)
{
    if (path.isEmpty() || path.at(0) == '/')
        return path;
    GString full = currentDirectory();
    if (full.isEmpty())
        return path;
    full.append(path);
    return full;
}

void sendEach(HWND window, CopyDataRequest::Code code, const GStringVector& arguments, std::size_t from)
{
    for (std::size_t i = from; i < arguments.size(); ++i)
        if (auto request = CopyDataRequest::path(code, absolute(arguments[i])))
            request->send(window);
}

void sendIf(HWND window, const std::optional<CopyDataRequest>& request)
{
    if (request)
        request->send(window);
}

} // namespace

void splitCommandLine(const GString& commandLine, GStringVector& arguments)
{
    arguments.clear();
    if (commandLine.isEmpty())
        return;
    if (fileExists(commandLine) || directoryExists(commandLine)) {
        arguments.push_back(commandLine);
        return;
    }
    bool quoted = false;
    GString piece;
    for (std::int32_t i = 0; i < commandLine.length(); ++i) {
        const char c = commandLine.at(i);
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ' ' && !quoted) {
            arguments.push_back(piece);
            piece.clear();
        } else {
            const char one[2] = {c, 0};
            piece.append(one);
        }
    }
    arguments.push_back(piece);
}

void forwardCommandLine(HWND window, const GStringVector& a)
{
    if (window == 0 || a.empty())
        return;
    const GString first = a[0].toLower();
    const std::size_t n = a.size();
    if (first.compare("-dvdlayoutbackground") == 0) {
        if (n == 4)
            sendIf(window, CopyDataRequest::dvdLayoutBackground(absolute(a[1]), absolute(a[2]), a[3]));
    } else if (first.compare("-dvdlayout") == 0) {
        if (n == 3)
            sendIf(window, CopyDataRequest::dvdLayoutAlpha(absolute(a[1]), a[2]));
    } else if (first.compare("-assi") == 0) {
        if (n != 3)
            return;
        const std::optional<std::int32_t> page = pageNumber(a[1]);
        if (page && *page != 0)
            sendIf(window, CopyDataRequest::assistant(absolute(a[2]), *page));
    } else if (first.compare("-skineditor") == 0) {
        sendEach(window, CopyDataRequest::SkinEditorOpen, a, 1);
    } else if (first.compare("-templateeditor") == 0) {
        if (n != 4)
            return;
        unsigned host = 0;
        TRect r;
        if (std::sscanf(a[1].c_str(), "%x", &host) != 1 ||
            std::sscanf(a[2].c_str(), "%d,%d,%d,%d", &r.Left, &r.Top, &r.Right, &r.Bottom) != 4)
            return;
        if (r.Left > r.Right)
            std::swap(r.Left, r.Right);
        if (r.Top > r.Bottom)
            std::swap(r.Top, r.Bottom);
        sendIf(window, CopyDataRequest::templateEditor(absolute(a[3]), HWND(host), r));
    } else if (first.compare("-p") == 0) {
        sendEach(window, CopyDataRequest::PrintLayout, a, 1);
    } else {
        sendEach(window, CopyDataRequest::OpenFiles, a, 0);
    }
}

GString commandLineOf(int argc, const char* const* argv)
{
    GString line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line.append(" ");
        const GString argument(argv[i]);
        const bool quote = argument.isEmpty() || argument.find(" ") >= 0;
        if (quote)
            line.append("\"");
        line.append(argument);
        if (quote)
            line.append("\"");
    }
    return line;
}

GStringVector argumentsOf(int argc, const char* const* argv)
{
    GStringVector arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(GString(argv[i]));
    return arguments;
}
