// Splitting and forwarding the command line.
#include "app/CommandLine.h"

#include "app/CopyDataRequest.h"
#include "app/mainform/MainTexts.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GSysUtils.h"
#include "libs/GCL/StringIds.h"
#include "libs/GUI/GcSystemDialogs.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <utility>

namespace {

// The decimal value as the C library's atol reads it; empty when it does not fit 32 bits.
std::optional<std::int32_t> pageNumber(const GString& text)
{
    // strtoll sets errno only on overflow, so errno is cleared first. Parsing stops at the first
    // non-digit: "12abc" gives 12, "abc" gives 0, and "4294967296" lies outside 32 bits and gives
    // empty.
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
    // A path starting with '/' is taken as absolute. Otherwise the text is appended straight onto
    // the current folder, with no separator added here.
    if (path.isEmpty() || path.at(0) == '/')
        return path;
    GString full = currentDirectory();
    if (full.isEmpty())
        return path;
    full.append(path);
    return full;
}

// Whether a path fits a request's path field with its terminating zero.
bool fitsRequest(const GString& path)
{
    // The zero terminator needs one byte of the field, so a 259-character path fits and a
    // 260-character one does not.
    return std::uint32_t(path.length()) < CopyDataRequest::kPathField;
}

void sendEach(HWND window, CopyDataRequest::Code code, const GStringVector& arguments, std::size_t from,
              GStringVector& tooLong)
{
    // Every argument from index from is made absolute and sent. A path that cannot be built
    // because it is too long is noted in tooLong and sending goes on with the next one.
    for (std::size_t i = from; i < arguments.size(); ++i) {
        const GString path = absolute(arguments[i]);
        if (auto request = CopyDataRequest::path(code, path))
            request->send(window);
        else if (!fitsRequest(path))
            tooLong.push_back(path);
    }
}

// Sends the request; when it could not be made, the paths among its texts that do not fit their
// field are noted.
void sendIf(HWND window, const std::optional<CopyDataRequest>& request, std::initializer_list<GString> paths,
            GStringVector& tooLong)
{
    if (request) {
        request->send(window);
        return;
    }
    // Only the texts passed in paths are checked. A request that fails because of a long caption
    // is dropped without any entry in tooLong.
    for (const GString& path : paths)
        if (!fitsRequest(path))
            tooLong.push_back(path);
}

} // namespace

void splitCommandLine(const GString& commandLine, GStringVector& arguments)
{
    arguments.clear();
    if (commandLine.isEmpty())
        return;
    // The whole line is tested as an existing file or folder first, so an unquoted path with
    // blanks stays one argument.
    if (fileExists(commandLine) || directoryExists(commandLine)) {
        arguments.push_back(commandLine);
        return;
    }
    bool quoted = false;
    GString piece;
    for (std::int32_t i = 0; i < commandLine.length(); ++i) {
        const char c = commandLine.at(i);
        // An unbalanced quote keeps every later blank inside the current piece, up to the end of
        // the line.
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

namespace {

// Whether the first argument names none of the switches: then every argument is a file to open.
bool opensFiles(const GStringVector& a)
{
    if (a.empty())
        return false;
    const GString first = a[0].toLower();
    // The whole lower-cased first argument must equal a name exactly, so "-dvdlayout" does not
    // match "-dvdlayoutbackground" and the order of the list does not matter.
    for (const char* name : {"-dvdlayoutbackground", "-dvdlayout", "-assi", "-skineditor", "-templateeditor", "-p"})
        if (first.compare(name) == 0)
            return false;
    return true;
}

} // namespace

GString firstPictureToOpen(const GStringVector& a)
{
    if (!opensFiles(a))
        return GString();
    const GString path = absolute(a[0]);
    // This uses the same absolute path and the same fit test as sendEach at index 0, so the answer
    // is the path that forwardCommandLine sends first, or empty.
    return CopyDataRequest::path(CopyDataRequest::OpenFiles, path) ? path : GString();
}

GStringVector forwardCommandLine(HWND window, const GStringVector& a)
{
    GStringVector tooLong;
    if (window == 0 || a.empty())
        return tooLong;
    if (opensFiles(a)) {
        sendEach(window, CopyDataRequest::OpenFiles, a, 0, tooLong);
        return tooLong;
    }
    const GString first = a[0].toLower();
    const std::size_t n = a.size();
    if (first.compare("-dvdlayoutbackground") == 0) {
        // The expected arguments are the switch, the background, the alpha picture and the
        // caption. The caption is passed on as written, not made absolute.
        if (n == 4) {
            const GString background = absolute(a[1]), alpha = absolute(a[2]);
            sendIf(window, CopyDataRequest::dvdLayoutBackground(background, alpha, a[3]), {background, alpha}, tooLong);
        }
    } else if (first.compare("-dvdlayout") == 0) {
        if (n == 3) {
            const GString picture = absolute(a[1]);
            sendIf(window, CopyDataRequest::dvdLayoutAlpha(picture, a[2]), {picture}, tooLong);
        }
    } else if (first.compare("-assi") == 0) {
        if (n != 3)
            return tooLong;
        const std::optional<std::int32_t> page = pageNumber(a[1]);
        // A page of 0, or one that is unreadable or outside 32 bits, sends nothing.
        if (page && *page != 0) {
            const GString path = absolute(a[2]);
            sendIf(window, CopyDataRequest::assistant(path, *page), {path}, tooLong);
        }
    } else if (first.compare("-skineditor") == 0) {
        sendEach(window, CopyDataRequest::SkinEditorOpen, a, 1, tooLong);
    } else if (first.compare("-templateeditor") == 0) {
        if (n != 4)
            return tooLong;
        unsigned host = 0;
        TRect r;
        // The host is read as hexadecimal ("1A2B" gives 0x1A2B), and the rectangle as four
        // comma-separated decimals.
        if (std::sscanf(a[1].c_str(), "%x", &host) != 1 ||
            std::sscanf(a[2].c_str(), "%d,%d,%d,%d", &r.Left, &r.Top, &r.Right, &r.Bottom) != 4)
            return tooLong;
        // The corners are put in order: "100,50,10,20" becomes Left 10, Top 20, Right 100, Bottom
        // 50.
        if (r.Left > r.Right)
            std::swap(r.Left, r.Right);
        if (r.Top > r.Bottom)
            std::swap(r.Top, r.Bottom);
        const GString path = absolute(a[3]);
        sendIf(window, CopyDataRequest::templateEditor(path, HWND(host), r), {path}, tooLong);
    } else if (first.compare("-p") == 0) {
        sendEach(window, CopyDataRequest::PrintLayout, a, 1, tooLong);
    }
    return tooLong;
}

void reportPathsTooLong(const GStringVector& paths)
{
    for (const GString& path : paths)
        messageBox(withArgument(LoadRStrG(StrId::PathTooLongToHandOver), "\"" + path + "\""), 0, 2, false);
}

GString commandLineOf(int argc, const char* const* argv)
{
    GString line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line.append(" ");
        const GString argument(argv[i]);
        // An argument that is empty or contains a blank is quoted. For example, "a b", an empty
        // argument and c join as "a b" "" c, which splitCommandLine splits back into the same
        // three.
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
    // Index 0 is skipped because it holds the program's path.
    for (int i = 1; i < argc; ++i)
        arguments.push_back(GString(argv[i]));
    return arguments;
}
