// GFileName.
#include "libs/GCL/GFileName.h"

GFileName::~GFileName() = default;

const GString& GFileName::separator() {
    // Built on first call and shared by every caller.
    static const GString sep("/");
    return sep;
}

int32_t GFileName::extensionDot() const {
    // Example: in "a.b/c" the dot at 1 lies before the separator at 3, so there is no extension;
    // in "a/.c" the dot at 2 gives "c".
    const int32_t dot = findLast(".");
    // A dot in a folder name never makes an extension.
    if (dot < 0 || dot < findLast(separator()))
        return -1;
    return dot;
}

GString GFileName::getPath() const {
    const int32_t sep = findLast(separator());
    return sep < 0 ? GString("") : left(sep + 1);
}

GString GFileName::getName(bool withExtension) const {
    const int32_t sep = findLast(separator());
    if (!withExtension) {
        const int32_t dot = extensionDot();
        if (dot >= 0)
            return substring(sep + 1, dot - sep - 1);
    }
    return substring(sep + 1);
}

GString GFileName::getExtension() const {
    const int32_t dot = extensionDot();
    return dot < 0 ? GString("") : substring(dot + 1).toLower();
}

bool GFileName::hasExtension() const {
    return getExtension().length() > 0;
}

void GFileName::setName(const GString& newName, bool keepExtension) {
    GString result = getPath() + newName;
    // The extension comes back lower-cased: "x.TXT" renamed to "y" becomes "y.txt".
    if (keepExtension && extensionDot() >= 0)
        result = result + "." + getExtension();
    assign(result);
}

void GFileName::setExtension(const GString& extension) {
    if (length() == 0)
        return;
    const int32_t dot = extensionDot();
    // left(dot + 1) keeps the dot, so "a.txt" with "png" gives "a.png".
    if (dot >= 0)
        assign(left(dot + 1) + extension);
    else
        assign(*this + "." + extension);
}

void GFileName::ensureTrailingSeparator() {
    // Appends only when the last character is not the separator, so repeated calls add at most
    // one.
    if (right(1) != separator())
        append(separator());
}

GString addTrailingBackslash(const GString& path)
{
    if (path.isEmpty() || path.at(path.length() - 1) == '/')
        return path;
    GString out(path);
    out.append("/");
    return out;
}

GString GFileName::withTrailingSeparator(const GString& text) {
    GFileName copy(text);
    copy.ensureTrailingSeparator();
    return copy;
}
