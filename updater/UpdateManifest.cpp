// The update manifest: parsing, its Ed25519 signature over OpenSSL, hashes and the download folder.
#include "updater/UpdateManifest.h"

#include "libs/GCL/GIniFile.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace update {

namespace {

// Largest installer size accepted: 4 << 30 is 4,294,967,296 bytes (4 GiB). parseSize takes exactly
// this value and rejects one byte more.
constexpr std::uint64_t kMaxInstallerSize = std::uint64_t(4) << 30;

// Value of one hex digit in either case, or -1 for anything else, so that fromHex rejects the
// whole text on one bad character.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes exactly n bytes from 2n hex digits, high digit first: "0aFf" with n = 2 gives 0x0a,
// 0xff. A wrong length or any non-digit answers false, and out may then hold the bytes decoded
// before the bad pair.
bool fromHex(const std::string& text, unsigned char* out, std::size_t n)
{
    if (text.size() != 2 * n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        const int hi = hexValue(text[2 * i]), lo = hexValue(text[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    return true;
}

bool parseSize(const std::string& text, std::uint64_t& out)
{
    // At most 12 digits keeps strtoull far from overflow (999,999,999,999 at most). Digits only
    // rules out signs, spaces and "0x", which strtoull would otherwise accept.
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = std::strtoull(text.c_str(), nullptr, 10);
    // "0" fails, so a zero-length installer never passes.
    return out > 0 && out <= kMaxInstallerSize;
}

// A folder that is ours alone: made when missing, then a real folder (no link) of the user with
// no access for others.
bool privateFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

} // namespace

bool parseVersion(const std::string& text, std::vector<unsigned>& out)
{
    out.clear();
    std::string part;
    std::istringstream in(text);
    // Each part must be 1 to 9 digits so that it fits an unsigned: "6..1" fails on its empty part.
    while (std::getline(in, part, '.')) {
        if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string::npos)
            return false;
        out.push_back(unsigned(std::strtoul(part.c_str(), nullptr, 10)));
    }
    // "6.1." yields only the parts 6 and 1 from getline, so the trailing dot is caught here. An
    // empty text leaves out empty and fails before back() is read.
    return !out.empty() && text.back() != '.';
}

int compareVersions(const std::vector<unsigned>& a, const std::vector<unsigned>& b)
{
    // Runs over the longer vector with the shorter padded by 0: 6.1 against 6.1.0 gives 0, and 6.1
    // against 6.1.2 gives -1 at the third part.
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const unsigned x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool parseManifest(const std::string& text, Manifest& out)
{
    // Reset first, so a failed parse never leaves items from an earlier call.
    out = Manifest();
    std::istringstream in(text);
    std::string line;
    bool header = false, version = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        std::istringstream words(line);
        std::string kind, a, b, c, extra;
        // Missing words stay empty, and a fifth word lands in extra and fails the line.
        words >> kind >> a >> b >> c >> extra;
        if (!extra.empty())
            return false;
        // The first non-blank line must be exactly "PictoMender-Update 1". c is empty whenever b
        // is.
        if (!header) {
            if (kind != "PictoMender-Update" || a != "1" || !b.empty())
                return false;
            header = true;
        } else if (kind == "version" && !version && b.empty()) {
            if (!parseVersion(a, out.version))
                return false;
            version = true;
        } else if (kind == "installer") {
            Installer item;
            if (!fromHex(a, item.hash.data(), item.hash.size()) || !parseSize(b, item.size) ||
                c.compare(0, 8, "https://") != 0 || c.size() <= 8)
                return false;
            item.url = c;
            out.installers.push_back(item);
        } else {
            return false;
        }
    }
    // A manifest without installer lines is accepted.
    return header && version;
}

bool verifySignature(const std::string& bytes, const std::string& signature, const std::string& keyHex)
{
    unsigned char key[32];
    if (signature.size() != 64 || !fromHex(keyHex, key, sizeof key))
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key, sizeof key), &EVP_PKEY_free);
    if (!pkey)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 takes no separate digest, so the init gets a null digest and the check is the
    // one-shot EVP_DigestVerify over all the bytes.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                            reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) == 1;
}

bool sha256OfDescriptor(int fd, Sha256& out, std::uint64_t& size)
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        return false;
    // Counts only the bytes actually hashed, so that the caller can compare the count with the
    // manifest's size.
    size = 0;
    unsigned char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // An interrupted read is retried. Any other read error fails.
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            break;
        size += std::uint64_t(n);
        if (EVP_DigestUpdate(ctx.get(), buffer, std::size_t(n)) != 1)
            return false;
    }
    unsigned int length = 0;
    // The digest length is checked too, so a success always fills all 32 bytes.
    return EVP_DigestFinal_ex(ctx.get(), out.data(), &length) == 1 && length == out.size();
}

std::string toHex(const Sha256& hash)
{
    // Lowercase, high nibble first: the byte 0xA5 gives "a5".
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : hash) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

GFileName downloadFolder()
{
    std::string base;
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // A relative or empty XDG_CACHE_HOME is ignored, as the XDG base-directory rules require, and
    // HOME + "/.cache" is used instead.
    if (cache && cache[0] == '/') {
        base = cache;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/')
            return GFileName("");
        base = std::string(home) + "/.cache";
    }
    // The cache base is only created when missing and is not checked for privacy. The checks apply
    // to the PictoMender and Updates folders below it, parent first.
    if (::mkdir(base.c_str(), 0700) != 0 && errno != EEXIST)
        return GFileName("");
    const std::string app = base + "/PictoMender";
    const std::string folder = app + "/Updates";
    if (!privateFolder(app) || !privateFolder(folder))
        return GFileName("");
    return GFileName((folder + "/").c_str());
}

std::string installationKey(const GFileName& installConfigPath)
{
    const GIniFile install(installConfigPath);
    // Converted to std::string. The "" default is what answers when no key is set.
    return install.readString("Web", "UpdateKey", "").c_str();
}

} // namespace update
