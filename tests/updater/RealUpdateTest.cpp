// The installation's update library against a local HTTPS server (openssl s_server on loopback)
// whose self-signed certificate only this folder's "Install.cfg" names.
#include "libs/GCL/GSysUtils.h"
#include "tests/support/BuildPaths.h"
#include "tests/updater/UpdaterFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using updatetest::UpdaterFolder;

namespace {

// A loopback socket listening on a free port; nothing ever accepts on it.
struct Listener {
    Listener()
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The address's port is zero, so bind lets the kernel pick a free loopback port;
        // getsockname below reads the chosen one back into a.
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        // Connections complete into the backlog of 4 without any accept, which is what connected()
        // looks for.
        EXPECT_EQ(::listen(fd, 4), 0);
        socklen_t length = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
        port = ntohs(a.sin_port);
    }
    ~Listener() { ::close(fd); }
    // Whether a connection came (it waits in the backlog).
    bool connected() const
    {
        pollfd p{fd, POLLIN, 0};
        // A timeout of 0 makes poll return at once; a listening socket is readable when a
        // connection waits in its backlog, so 1 means some client connected.
        return ::poll(&p, 1, 0) == 1;
    }
    int fd = -1;
    int port = 0;
};

int freePort()
{
    // The probe socket closes as this returns, leaving its port unbound for the caller to hand to
    // the server.
    Listener probe;
    return probe.port;
}

// A self-signed certificate for 127.0.0.1, its key beside it.
void makeCertificate(const std::string& folder, const std::string& name)
{
    int code = -1;
    ASSERT_TRUE(runProgram("/usr/bin/openssl",
                           ("req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=127.0.0.1"
                            " -addext subjectAltName=IP:127.0.0.1 -keyout " + folder + name + ".key -out " + folder +
                            name + ".pem").c_str(),
                           true, &code));
    // In a void helper a failed ASSERT only returns from here; the caller goes on.
    ASSERT_EQ(code, 0);
}

// The update's publisher: a web folder served over HTTPS, with a newer version whose installer
// reports "installed".
struct Publisher {
    explicit Publisher(UpdaterFolder& f) : folder(f)
    {
        ::mkdir(folder.file("www").c_str(), 0700);
        makeCertificate(folder.path(), "server");
        // The second certificate is never served: the other CA case trusts it alone, so the
        // server's own certificate cannot be verified.
        makeCertificate(folder.path(), "other");
        // Running the installer writes installed into the events file, the line the test counts.
        installer = "#!/bin/sh\necho installed > " + folder.file(companiontest::kEventsName) + "\n";
        put("setup.sh", installer);
        port = freePort();
        int output = -1;
        server = folder.start({"/usr/bin/openssl", "s_server", "-WWW", "-accept", "127.0.0.1:" + std::to_string(port),
                               "-cert", folder.file("server.pem"), "-key", folder.file("server.key")},
                              folder.file("www"), &output);
        // It says ACCEPT once it listens.
        std::string said;
        pollfd p{output, POLLIN, 0};
        // Output is gathered across reads since ACCEPT may arrive split; the loop also ends when
        // 20 seconds pass with nothing to read, or when the pipe ends or fails.
        while (said.find("ACCEPT") == std::string::npos && ::poll(&p, 1, 20000) == 1) {
            char buffer[256];
            const ssize_t n = ::read(output, buffer, sizeof buffer);
            if (n <= 0)
                break;
            said.append(buffer, std::size_t(n));
        }
        ::close(output);
        EXPECT_NE(said.find("ACCEPT"), std::string::npos) << said;
    }
    void put(const std::string& name, const std::string& bytes) { UpdaterFolder::writeTo(folder.file("www/" + name), bytes); }
    std::string url(const std::string& name) const { return "https://127.0.0.1:" + std::to_string(port) + "/" + name; }
    // A manifest of the version listing the installer with hash, and its signature by signer.
    void publish(const std::string& version, const std::string& hash, const updatetest::SigningKey& signer)
    {
        // The installer line gives the hash, the installer's byte count and its URL on this
        // server; the size is right even when the hash is not.
        const std::string text = "PictoMender-Update 1\nversion " + version + "\ninstaller " + hash + " " +
                                 std::to_string(installer.size()) + " " + url("setup.sh") + "\n";
        put("manifest", text);
        // The signature covers these exact bytes, so it is made only once the text is final.
        put("manifest.sig", signer.sign(text));
    }

    UpdaterFolder& folder;
    std::string installer;
    int port = 0;
    pid_t server = -1;
};

} // namespace

TEST(RealUpdate, OnlyASignedNewerVersionFromTheTrustedServerInstalls)
{
    struct Case {
        const char* name;
        const char* version;
        bool rightHash;
        bool ownKey;
        const char* install;   // Install.cfg after [Web] UpdateKey; "%ca" stands for the CA line
        bool installs;
    };
    // The folder's Installation.ini says 6.0.0, so same is equal rather than newer, and only a
    // strictly newer version installs.
    const Case cases[] = {
        {"signed newer", "6.1", true, true, "UpdateCaFile=%server", true},
        {"older", "5.9", true, true, "UpdateCaFile=%server", false},
        {"same", "6.0.0", true, true, "UpdateCaFile=%server", false},
        {"bad signature", "6.1", true, false, "UpdateCaFile=%server", false},
        {"wrong hash", "6.1", false, true, "UpdateCaFile=%server", false},
        {"other CA", "6.1", true, true, "UpdateCaFile=%other", false},
        {"system CAs", "6.1", true, true, "", false},
    };
    for (const Case& c : cases) {
        UpdaterFolder folder(pmtest::binPath("/TvAutoUpdate.so"));
        Publisher publisher(folder);
        updatetest::SigningKey stranger;
        // A wrong hash is still 64 hex digits, just not the installer's; a stranger's signature is
        // well formed but does not match the folder's UpdateKey.
        publisher.publish(c.version, c.rightHash ? updatetest::sha256Hex(publisher.installer) : std::string(64, 'b'),
                          c.ownKey ? folder.key : stranger);
        // A case's placeholder line is replaced whole by the CA line with that certificate's path.
        std::string install = c.install;
        if (install.find("%server") != std::string::npos)
            install = "UpdateCaFile=" + folder.file("server.pem");
        if (install.find("%other") != std::string::npos)
            install = "UpdateCaFile=" + folder.file("other.pem");
        folder.writeInstall(install + "\n");
        folder.handOver(publisher.url("manifest"));
        // Each run answers exactly once: 100 when the update installs, 101 otherwise; the editor
        // restarts only after an install.
        EXPECT_EQ(folder.count("answer"), 1) << c.name << "\n" << folder.all();
        EXPECT_EQ(folder.count(c.installs ? "answer 100 1" : "answer 101 1"), 1) << c.name << "\n" << folder.all();
        EXPECT_EQ(folder.count("installed"), c.installs ? 1 : 0) << c.name << "\n" << folder.all();
        EXPECT_EQ(folder.count("editor-start"), c.installs ? 1 : 0) << c.name;
    }
}

TEST(RealUpdate, WithoutKeyOrHttpsAddressNothingIsFetched)
{
    struct Case {
        const char* name;
        bool key;
        std::string address;   // "%port" stands for the listener's port
    };
    const Case cases[] = {
        {"no key", false, "https://127.0.0.1:%port/manifest"},
        {"http address", true, "http://127.0.0.1:%port/manifest"},
        {"built-in address without host", true, "/ap/misc_scripts/crm/vcheck.php"},
    };
    for (const Case& c : cases) {
        UpdaterFolder folder(pmtest::binPath("/TvAutoUpdate.so"));
        Listener listener;
        if (!c.key)
            folder.write("Install.cfg", "[Web]\n");
        std::string address = c.address;
        if (const auto at = address.find("%port"); at != std::string::npos)
            address.replace(at, 5, std::to_string(listener.port));
        folder.handOver(address);
        EXPECT_EQ(folder.count("answer"), 1) << c.name << "\n" << folder.all();
        EXPECT_EQ(folder.count("answer 101 1"), 1) << c.name << "\n" << folder.all();
        // No connection waiting in the listener's backlog means the launcher refused before
        // fetching anything.
        EXPECT_FALSE(listener.connected()) << c.name;
    }
}
