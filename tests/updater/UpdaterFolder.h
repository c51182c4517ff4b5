// A program folder for the update launcher's tests: the built launcher, the editor's stand-in as
// "PictoMender", an update library (the recording stand-in unless told otherwise), the usage log's
// files and an installation key, and a run of the whole hand-over from the editor's side.
#pragma once
#include "tests/support/BuildPaths.h"
#include "tests/companions/CompanionFolder.h"
#include "tests/updater/UpdateSigning.h"
#include "updater/UpdateManifest.h"

#include <string>
#include <sys/stat.h>
#include <vector>

namespace updatetest {

struct UpdaterFolder : companiontest::CompanionFolder {
    // An empty library leaves the folder without one.
    explicit UpdaterFolder(const std::string& library = pmtest::companionsPath("/RecordingAutoUpdate.so"))
    {
        install(pmtest::binPath("/Updater"), "Updater");
        install(pmtest::binPath("/strings.txt"), "strings.txt");
        install(pmtest::companionsPath("/FakeEditor"), "PictoMender");
        if (!library.empty())
            install(library, "TvAutoUpdate.so");
        write("crm.ini", "[Counters]\nRuns=3\n");
        write("crm.dat", "packed");
        writeInstall("");
        write("Installation.ini", "[Installation]\nVersion=6.0.0\n");
    }
    void writeInstall(const std::string& extra) { write("Install.cfg", "[Web]\nUpdateKey=" + key.publicHex() + "\n" + extra); }
    bool exists(const std::string& name) const
    {
        struct stat st;
        return ::lstat(file(name).c_str(), &st) == 0;
    }

    // The download folder, made as the launcher and the library make it.
    std::string downloads() const { return update::downloadFolder().c_str(); }
    // An installer script that reports its start (and end) and is listed by a signed manifest in
    // the download folder; answers its path there.
    std::string placeInstaller(const std::string& name, std::string* manifest, bool listed = true)
    {
        const std::string body = "#!/bin/sh\necho " + name + "-begin > " + file(companiontest::kEventsName) +
                                 "\necho " + name + "-end > " + file(companiontest::kEventsName) + "\n";
        const std::string path = downloads() + name;
        companiontest::CompanionFolder::write("tmp-" + name, body);
        std::filesystem::rename(file("tmp-" + name), path);
        ::chmod(path.c_str(), 0700);
        *manifest += "installer " + (listed ? sha256Hex(body) : std::string(64, '0')) + " " +
                     std::to_string(body.size()) + " https://updates.example/" + name + "\n";
        return path;
    }
    void signManifest(const std::string& manifest)
    {
        const std::string text = "PictoMender-Update 1\nversion 6.1\n" + manifest;
        writeTo(downloads() + update::kManifestFile, text);
        writeTo(downloads() + update::kSignatureFile, key.sign(text));
    }
    static void writeTo(const std::string& path, const std::string& bytes)
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    // The editor's stand-in hands the update over; waits until the run is over: the launcher
    // ended (nothing to install, or refused), or the restarted editor reported.
    void handOver(const std::string& address, std::vector<std::string> extra = {})
    {
        std::vector<std::string> args{file("PictoMender"), "--handover", address};
        args.insert(args.end(), extra.begin(), extra.end());
        const pid_t editor = start(args);
        ASSERT_TRUE(waitForAny({"launcher-exit", "editor-end", "editor-timeout", "editor-failed"})) << all();
        if (count("editor-end") > 0) {
            ASSERT_TRUE(waitFor("editor-start")) << all();
        }
        (void)finish(editor);
    }
    std::string errors() const { return companiontest::readFile(file("stderr")); }

    SigningKey key;
};

} // namespace updatetest
