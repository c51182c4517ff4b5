// The update library of this installation. It talks only to the address the installation
// configures and trusts only what the installation's key signed: the manifest at the address and
// its detached signature (address + ".sig") are fetched over HTTPS, the signature is checked
// against "Install.cfg" [Web] UpdateKey, and when the manifest's version is newer than the one in
// "Installation.ini" [Installation] Version, each installer is downloaded into the user's private
// download folder, its size and SHA-256 checked, and queued for the launcher. [Web] UpdateCaFile,
// when set, is the only certificate store trusted. Without an https address or a key nothing is
// fetched and there is no update.
#include "libs/GCL/GIniFile.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/StringIds.h"
#include "updater/AutoUpdateInterface.h"
#include "updater/UpdateManifest.h"

#include <curl/curl.h>

#include <cerrno>
#include <type_traits>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Caps the manifest body at 1 << 20 = 1,048,576 bytes. A larger body makes writeSink end the
// transfer, so fetch fails.
constexpr std::size_t kManifestLimit = 1 << 20;
// Caps the detached signature at 1024 bytes, enforced the same way as the manifest limit.
constexpr std::size_t kSignatureLimit = 1024;

// Carries the host's callbacks and the CA file through one update attempt. run drives the whole
// sequence, and the other members serve it.
class Session {
public:
    explicit Session(AutoUpdateHost* host) : host_(host) {}

    int run();

private:
    // Reports under the fixed operation "TvAutoUpdate" with code 0; fail instead takes the
    // caller's operation and an error code. Both stay silent when the host gives no reportMessage.
    void report(const char* text) const
    {
        if (host_->reportMessage)
            host_->reportMessage(host_->context, "TvAutoUpdate", text, 0);
    }
    void fail(const char* operation, const std::string& text, std::uint32_t code) const
    {
        if (host_->reportMessage)
            host_->reportMessage(host_->context, operation, text.c_str(), code);
    }
    // A transfer with the installation's rules: HTTPS only, also after a redirect, the peer and
    // its name verified, bounded in time.
    CURL* newTransfer(const std::string& url) const;
    bool fetch(const std::string& url, std::size_t limit, std::string& out) const;
    bool download(const update::Installer& item, const std::string& target) const;

    AutoUpdateHost* host_;
    // Empty until run reads [Web] UpdateCaFile, which happens before the first fetch, so every
    // transfer sees the configured value.
    std::string caFile_;
};

// The destination of one transfer. A non-null text collects the body in memory; otherwise the
// bytes go to fd. limit is the most bytes accepted.
struct Sink {
    std::string* text = nullptr;
    int fd = -1;
    std::size_t limit = 0;
    std::size_t written = 0;
    bool overflow = false;
};

// libcurl's write callback. Returning anything other than n makes curl abort the transfer with a
// write error. Example: limit 1024, written 1000, n 100 gives 1100 > 1024, so overflow is set and
// 0 is returned.
std::size_t writeSink(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    const std::size_t n = size * count;
    if (sink->written + n > sink->limit) {
        sink->overflow = true;
        return 0;   // ends the transfer
    }
    if (sink->text) {
        sink->text->append(data, n);
    } else {
        // Loops over partial writes and retries writes interrupted by a signal. A zero or failed
        // write returns 0, which ends the transfer.
        for (std::size_t done = 0; done < n;) {
            const ssize_t w = ::write(sink->fd, data + done, n - done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return 0;
            done += std::size_t(w);
        }
    }
    // Counts only bytes actually stored, so the limit test above covers the whole body across
    // callbacks.
    sink->written += n;
    return n;
}

CURL* Session::newTransfer(const std::string& url) const
{
    CURL* curl = curl_easy_init();
    if (!curl)
        return nullptr;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Allows only HTTPS for the first request, and the next line does the same for every redirect
    // target.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    // Follows at most three redirects.
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Makes an HTTP status of 400 or above fail the transfer instead of delivering the error page
    // as the body.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    // Keeps libcurl from using signals for its timeouts.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
    // A transfer that stalls below 1 byte a second for a minute is given up.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    // With a CA file configured, CAPATH is cleared so that file is the only trust store consulted.
    if (!caFile_.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile_.c_str());
        curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    }
    // Callers set CURLOPT_WRITEDATA to their own Sink before performing the transfer.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeSink);
    return curl;
}

// Appends the body to out, so callers pass an empty string. Any curl failure is reported under the
// checking-for-update operation.
bool Session::fetch(const std::string& url, std::size_t limit, std::string& out) const
{
    CURL* curl = newTransfer(url);
    if (!curl)
        return false;
    Sink sink;
    sink.text = &out;
    sink.limit = limit;
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK)
        fail(LoadRStrG(StrId::kCheckingForUpdate).c_str(), curl_easy_strerror(rc), std::uint32_t(rc));
    return rc == CURLE_OK;
}

bool Session::download(const update::Installer& item, const std::string& target) const
{
    const std::string partial = target + ".part";
    ::unlink(partial.c_str());
    // The file must be newly created and not a symbolic link, and only the user may access it. It
    // is opened read-write because the same descriptor is hashed after the download.
    const int fd = ::open(partial.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        fail(LoadRStrG(StrId::kDownloadingUpdate).c_str(), partial, std::uint32_t(errno));
        return false;
    }
    CURL* curl = newTransfer(item.url);
    Sink sink;
    sink.fd = fd;
    // The manifest's size is the byte limit, so a longer body aborts the transfer.
    sink.limit = std::size_t(item.size);
    // Stays a failure code when no curl handle could be made.
    CURLcode rc = CURLE_FAILED_INIT;
    if (curl) {
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
        rc = curl_easy_perform(curl);
        curl_easy_cleanup(curl);
    }
    update::Sha256 hash{};
    std::uint64_t size = 0;
    // Rewinds and hashes the file from its start. The file is accepted only if both its length and
    // its SHA-256 match the manifest entry.
    const bool checked = rc == CURLE_OK && ::lseek(fd, 0, SEEK_SET) == 0 &&
                         update::sha256OfDescriptor(fd, hash, size) && size == item.size && hash == item.hash;
    // Only a verified file is made executable (0700) and renamed onto its final name.
    const bool kept = checked && ::fchmod(fd, 0700) == 0 && ::rename(partial.c_str(), target.c_str()) == 0;
    ::close(fd);
    // Any failure deletes the partial file. A transfer error is reported with curl's text;
    // otherwise the message has its first two characters replaced by the installer's address.
    if (!kept) {
        ::unlink(partial.c_str());
        if (rc != CURLE_OK)
            fail(LoadRStrG(StrId::kDownloadingUpdate).c_str(), curl_easy_strerror(rc), std::uint32_t(rc));
        else
            fail(LoadRStrG(StrId::kDownloadingUpdate).c_str(), std::string(LoadRStrG(StrId::kDownloadNotListed).c_str()).replace(0, 2, item.url), 0);
    }
    return kept;
}

// Writes the bytes to path through a fresh file renamed over it.
bool writeFile(const std::string& path, const std::string& bytes)
{
    // Follows the same pattern as download: exclusive create of a ".part" file, then a rename over
    // path.
    const std::string partial = path + ".part";
    ::unlink(partial.c_str());
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // A single write call; a short write counts as failure.
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    ::close(fd);
    if (!ok || ::rename(partial.c_str(), path.c_str()) != 0) {
        ::unlink(partial.c_str());
        return false;
    }
    return true;
}

int Session::run()
{
    // Each host getter is optional, and a missing one yields null.
    const char* address = host_->getUpdateUrl ? host_->getUpdateUrl(host_->context) : nullptr;
    const char* installConfig = host_->getInstallConfigPath ? host_->getInstallConfigPath(host_->context) : nullptr;
    const char* installationIni =
        host_->getInstallationIniPath ? host_->getInstallationIniPath(host_->context) : nullptr;
    const std::string url = address ? address : "";
    if (url.compare(0, 8, "https://") != 0 || url.size() <= 8 || !installConfig) {
        report(LoadRStrG(StrId::kNoUpdateService).c_str());
        return 0;
    }
    // An empty key from the install config means no update service.
    const std::string key = update::installationKey(GFileName(installConfig));
    if (key.empty()) {
        report(LoadRStrG(StrId::kNoUpdateService).c_str());
        return 0;
    }
    caFile_ = GIniFile(GFileName(installConfig)).readString("Web", "UpdateCaFile", "").c_str();

    std::string manifestText, signature;
    // Fetches the manifest first, then its signature at the address plus ".sig". fetch has already
    // reported any failure.
    if (!fetch(url, kManifestLimit, manifestText) || !fetch(url + ".sig", kSignatureLimit, signature))
        return 0;
    update::Manifest manifest;
    // Verifies the signature before parsing, so text that is not signed is never parsed.
    if (!update::verifySignature(manifestText, signature, key) || !update::parseManifest(manifestText, manifest)) {
        fail(LoadRStrG(StrId::kCheckingForUpdate).c_str(), LoadRStrG(StrId::kUpdateNotValid).c_str(), 0);
        return 0;
    }
    std::vector<unsigned> installed;
    const GString installedText =
        installationIni ? GIniFile(GFileName(installationIni)).readString("Installation", "Version", "") : GString();
    // A missing or unparsable installed version leaves the list empty for the comparison.
    if (!update::parseVersion(installedText.c_str(), installed))
        installed.clear();
    if (update::compareVersions(manifest.version, installed) <= 0) {
        report(LoadRStrG(StrId::kNewestVersion).c_str());
        return 0;
    }
    // A newer manifest that lists no installers ends the run silently.
    if (manifest.installers.empty())
        return 0;

    const GFileName folder = update::downloadFolder();
    if (folder.isEmpty()) {
        fail(LoadRStrG(StrId::kDownloadingUpdate).c_str(), LoadRStrG(StrId::kNoDownloadFolder).c_str(), 0);
        return 0;
    }
    const std::string base = folder.c_str();
    // Saves the verified manifest and its signature into the download folder before any installer
    // is downloaded. errno is reported on failure.
    if (!writeFile(base + update::kManifestFile, manifestText) || !writeFile(base + update::kSignatureFile, signature)) {
        fail(LoadRStrG(StrId::kDownloadingUpdate).c_str(), base, std::uint32_t(errno));
        return 0;
    }
    std::vector<std::string> files;
    for (std::size_t i = 0; i < manifest.installers.size(); ++i) {
        const update::Installer& item = manifest.installers[i];
        // Names each installer from its position and the first 16 hex digits of its hash. For
        // example, the first item becomes "installer-1-" plus 16 digits. The index keeps names
        // apart even when two hashes share that prefix.
        const std::string target = base + "installer-" + std::to_string(i + 1) + "-" + update::toHex(item.hash).substr(0, 16);
        if (!download(item, target)) {
            // On any failed download, removes the installers already kept, so nothing from a
            // partial set is queued.
            for (const std::string& done : files)
                ::unlink(done.c_str());
            return 0;
        }
        files.push_back(target);
    }
    // Installers are queued only after every one was downloaded and verified.
    for (const std::string& file : files)
        host_->queueRunAfterExit(host_->context, file.c_str());
    return 1;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int DoAutoUpdate(AutoUpdateHost* host)
{
    // Fails the build if the export's signature drifts from DoAutoUpdateFn.
    static_assert(std::is_same_v<decltype(&DoAutoUpdate), DoAutoUpdateFn>);
    // run calls queueRunAfterExit unconditionally, so it is required here.
    if (!host || !host->queueRunAfterExit)
        return 0;
    // Global curl setup, paired with the cleanup after run returns.
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return 0;
    const int result = Session(host).run();
    curl_global_cleanup();
    return result;
}
