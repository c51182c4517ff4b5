// The safe writer's new files take the process's umask without the writer ever changing it: a
// change, however short, would hand another thread's new files the wrong mode. This program's
// own umask stands between every caller and the C library's, and counts the changes it sees.
#include "imageio/loaders/SafeFileWriter.h"

#include "tests/support/TestSupport.h"

#include <atomic>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
std::atomic<bool> watching{false};
std::atomic<int> changes{0};
} // namespace

extern "C" mode_t umask(mode_t mask) noexcept {
    using Umask = mode_t (*)(mode_t);
    static const Umask real = reinterpret_cast<Umask>(dlsym(RTLD_NEXT, "umask"));
    const mode_t before = real(mask);
    if (watching && mask != before)
        ++changes;
    return before;
}

namespace {

// Sets the umask while it lives and watches for changes by anyone else.
class UmaskWatch {
public:
    explicit UmaskWatch(mode_t mask) : old_(::umask(mask)) {
        changes = 0;
        watching = true;
    }
    ~UmaskWatch() {
        watching = false;
        ::umask(old_);
    }

private:
    mode_t old_;
};

mode_t modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

TEST(SafeFileWriter, NewFilesTakeTheUmaskThatIsNeverChanged) {
    pmtest::ScratchDir dir;
    const std::string kept = dir.write("kept.txt", "old");
    ASSERT_EQ(::chmod(kept.c_str(), 0604), 0);
    const struct {
        mode_t mask;
        const char* name;
        mode_t mode;
    } cases[] = {
        {027, "a.txt", 0640},
        {077, "b.txt", 0600},
        {002, "c.txt", 0664},
        {027, "kept.txt", 0604},   // a replaced file keeps its own mode
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UmaskWatch watch(c.mask);
        SafeFileWriter writer(dir.file(c.name));
        ASSERT_TRUE(writer.begin());
        EXPECT_EQ(modeOf(writer.tempName()), c.mode);
        ASSERT_TRUE(writer.commit());
        EXPECT_EQ(modeOf(dir.file(c.name)), c.mode);
        EXPECT_EQ(changes.load(), 0) << "the umask changed while the writer worked";
    }
}
