// Library start-up, the program file and its version, and the mail hand-off.
#include "libs/GCL/GModule.h"

#include <atomic>

#include "PMBuildInfo.h"

namespace {

std::atomic<HINSTANCE> storedInstance{nullptr};

// RFC 6068: everything but the unreserved characters is percent-encoded; a lone line feed
// becomes CR LF, the line end that mail bodies carry.
void appendEncoded(GString& out, const GString& text) {
    static const char hex[] = "0123456789ABCDEF";
    for (int32_t i = 0; i < text.length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text.at(i));
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            const char s[2] = {static_cast<char>(c), 0};
            out += s;
        } else if (c == '\n' && (i == 0 || text.at(i - 1) != '\r')) {
            out += "%0D%0A";
        } else {
            const char s[4] = {'%', hex[c >> 4], hex[c & 15], 0};
            out += s;
        }
    }
}

} // namespace

void gclInit(HINSTANCE instance) { storedInstance = instance; }

void gclExit() {}

HINSTANCE moduleInstance() { return storedInstance; }

GFileName moduleFileName() { return GFileName(pmwin32::executablePath().c_str()); }

GFileName moduleFolder() { return GFileName(pmwin32::executableFolder().c_str()); }

GString formatVersionText(int levels, int major, int minor, int build, int revision) {
    GString s;
    switch (levels) {
    case 1: s.format("%i", major); break;
    case 2: s.format("%i.%i", major, minor); break;
    case 3: s.format("%i.%i.%i", major, minor, build); break;
    case 4: s.format("%i.%i.%i.%i", major, minor, build, revision); break;
    default: break;
    }
    return s;
}

GString fileVersionText(int levels) {
    // The product version is the build's own; there is no revision part.
    return formatVersionText(levels, PM_VERSION_MAJOR, PM_VERSION_MINOR, PM_VERSION_PATCH, 0);
}

GString mailToAddress(const GString& subject, const GString& text) {
    GString address("mailto:?subject=");
    appendEncoded(address, subject);
    address += "&body=";
    appendEncoded(address, text);
    return address;
}

bool sendMail(const GString& subject, const GString& text) {
    return pmwin32::openMailAddress(mailToAddress(subject, text).c_str());
}
