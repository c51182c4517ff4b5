// Tests of the memory and file streams: positions, end and error flags, open modes, round trips.
#include "libs/GCL/GFileStream.h"
#include "libs/GCL/GMemStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>

#include "tests/support/TestSupport.h"

TEST(GMemStream, SeekRulesAndEndFlag) {
    uint8_t block[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    GMemStream s(block, 10, 0);
    // Position 11 lies past the 10-byte block and -1 lies before its start, so both seeks are
    // refused and the position stays at 0.
    EXPECT_FALSE(s.seek(11, 0));
    EXPECT_FALSE(s.seek(-1, 0));
    EXPECT_EQ(s.tell(), 0);
    EXPECT_FALSE(s.isEof());
    // Origin 2 counts from the end: 10 + (-1) = 9.
    EXPECT_TRUE(s.seek(-1, 2));
    EXPECT_EQ(s.tell(), 9);
    EXPECT_EQ(s.getByte(), 9);
    // Reading the last byte moves the position to 10, which sets the end flag at once. The next
    // getByte then returns -1.
    EXPECT_TRUE(s.isEof());
    EXPECT_EQ(s.getByte(), -1);
    // Origin 1 is relative to the current place: 10 - 4 = 6. Moving back does not clear the flag.
    EXPECT_TRUE(s.seek(-4, 1));
    EXPECT_EQ(s.tell(), 6);
    // The end flag, once set, stays.
    EXPECT_TRUE(s.isEof());

    GMemStream t(block, 10, 0);
    // Seeking to exactly the size is allowed and sets the end flag without any read.
    EXPECT_TRUE(t.seek(10, 0));
    EXPECT_TRUE(t.isEof());
    // setSize is refused here, but the refusal sets no error flag, so the stream still counts as
    // good.
    EXPECT_FALSE(t.setSize(10));
    EXPECT_FALSE(t.hasError());
    EXPECT_TRUE(t.isGood());
}

TEST(GMemStream, ReadsAndWritesStopAtTheEndAndAShortWriteIsAnError) {
    uint8_t block[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    GMemStream r(block, 10, 0);
    ASSERT_TRUE(r.seek(6, 0));
    uint8_t out[8] = {};
    // Only 4 of the 8 requested bytes remain after position 6, so read returns 4. Reaching the end
    // this way sets the end flag but is not an error.
    EXPECT_EQ(r.read(out, 8), 4);
    EXPECT_EQ(std::memcmp(out, "\x06\x07\x08\x09", 4), 0);
    EXPECT_TRUE(r.isEof());
    EXPECT_TRUE(r.isGood());

    // The third argument 1 lets this stream write into the same block.
    GMemStream w(block, 10, 1);
    ASSERT_TRUE(w.seek(6, 0));
    // Filling exactly the last 4 bytes is still a good write.
    EXPECT_EQ(w.write("abcdefgh", 4), 4);
    EXPECT_TRUE(w.isGood());
    ASSERT_TRUE(w.seek(6, 0));
    // Asking for 8 bytes at 6 writes the 4 that fit and returns 4. The short count marks the
    // stream as failed.
    EXPECT_EQ(w.write("ABCDEFGH", 8), 4);
    EXPECT_EQ(std::memcmp(block + 6, "ABCD", 4), 0);
    EXPECT_TRUE(w.hasError());
    EXPECT_FALSE(w.isGood());
    // At position 10 with the error set, putByte writes nothing and returns -1.
    EXPECT_EQ(w.putByte('x'), -1);

    GMemStream p(block, 10, 1);
    // printf returns the number of bytes written, 4 for "7-ab", and advances the position like
    // write.
    EXPECT_EQ(p.printf("%d-%s", 7, "ab"), 4);
    EXPECT_EQ(std::memcmp(block, "7-ab", 4), 0);
    EXPECT_EQ(p.tell(), 4);
    // Only the low byte is stored: 0x1ff becomes 0xff, which is also what putByte returns.
    EXPECT_EQ(p.putByte(0x1ff), 0xff);
    EXPECT_EQ(block[4], 0xff);
}

TEST(GFileStream, OpenModes) {
    pmtest::ScratchDir dir;
    const std::string existing = dir.write("e.bin", "0123456789");
    const GFileName missing(dir.file("missing.bin").c_str());

    // The pairing 1, 2 on a file that already exists throws GExFileStreamError.
    EXPECT_THROW(GFileStream(existing.c_str(), 1, 2), GExFileStreamError);
    // A missing file opened with 0, 0 throws, and so does a folder path, instead of yielding a
    // stream.
    EXPECT_THROW(GFileStream(missing, 0, 0), GExFileStreamError);
    EXPECT_THROW(GFileStream(dir.path().c_str(), 0, 0), GExFileStreamError);
    {
        // Mode 2 opens the existing file without cutting it, as the read after this block
        // confirms.
        GFileStream keep(existing.c_str(), 2, 2);
        EXPECT_TRUE(keep.isGood());
    }
    EXPECT_EQ(pmtest::ScratchDir::read(existing), "0123456789");
    {
        // Mode 1 creates the missing file. accessMode reads back as 2 although 0 was passed, and
        // the write succeeds.
        GFileStream created(missing, 1, 0);
        EXPECT_EQ(created.accessMode, 2);
        EXPECT_EQ(created.write("ab", 2), 2);
    }
    EXPECT_EQ(pmtest::ScratchDir::read(missing.c_str()), "ab");
    {
        // Mode 3 empties the file. The end is at 0 at once, and the file is still empty on disk
        // after the stream closes.
        GFileStream truncated(existing.c_str(), 3, 0);
        EXPECT_EQ(truncated.accessMode, 2);
        EXPECT_TRUE(truncated.seek(0, 2));
        EXPECT_EQ(truncated.tell(), 0);
    }
    EXPECT_EQ(pmtest::ScratchDir::read(existing), "");

    // Read-only: a write fails and is reported as an error.
    dir.write("ro.bin", "xyz");
    GFileStream ro(dir.file("ro.bin").c_str(), 0, 0);
    EXPECT_TRUE(ro.isGood());
    // The write returns 0 bytes and sets the error flag, while the file keeps its contents.
    EXPECT_EQ(ro.write("q", 1), 0);
    EXPECT_TRUE(ro.hasError());
    EXPECT_EQ(pmtest::ScratchDir::read(dir.file("ro.bin")), "xyz");
}

TEST(GFileStream, RoundTripPositionsAndEndFlag) {
    pmtest::ScratchDir dir;
    GFileStream f(dir.file("rt.bin").c_str(), 3, 2);
    EXPECT_EQ(f.write("hello world", 11), 11);
    EXPECT_EQ(f.tell(), 11);
    // printf appends "7-ab" at 11, so the file holds the 15 bytes "hello world7-ab".
    EXPECT_EQ(f.printf("%d-%s", 7, "ab"), 4);
    ASSERT_TRUE(f.seek(6, 0));
    char buf[32] = {};
    // From 6, 32 bytes are asked for but only 15 - 6 = 9 remain.
    EXPECT_EQ(f.read(buf, 32), 9);
    EXPECT_STREQ(buf, "world7-ab");
    EXPECT_TRUE(f.isEof());
    EXPECT_TRUE(f.isGood());
    EXPECT_EQ(f.getByte(), -1);
    // A write at the end clears the end flag and makes the file 16 bytes long.
    EXPECT_EQ(f.putByte('!'), '!');
    EXPECT_FALSE(f.isEof());
    EXPECT_EQ(f.tell(), 16);

    // 16 - 3 = 13. Then 13 - 2 = 11, where '7' sits, and reading it leaves the position at 12.
    ASSERT_TRUE(f.seek(-3, 2));
    EXPECT_EQ(f.tell(), 13);
    ASSERT_TRUE(f.seek(-2, 1));
    EXPECT_EQ(f.getByte(), '7');
    // A relative seek to before the start fails and keeps the position at 12.
    EXPECT_FALSE(f.seek(-100, 1));
    EXPECT_EQ(f.tell(), 12);

    // Cutting the file to 5 bytes also moves the position from 12 to the new end, 5.
    ASSERT_TRUE(f.setSize(5));
    EXPECT_EQ(f.tell(), 5);
    ASSERT_TRUE(f.seek(0, 0));
    std::memset(buf, 0, sizeof buf);
    EXPECT_EQ(f.read(buf, 32), 5);
    EXPECT_STREQ(buf, "hello");
    EXPECT_TRUE(f.flush());

    EXPECT_TRUE(f.close());
    // Only the first close succeeds.
    EXPECT_FALSE(f.close());
    // Operations on a closed stream fail instead of touching another file.
    EXPECT_EQ(f.read(buf, 1), 0);
    EXPECT_EQ(f.write("x", 1), 0);
    EXPECT_EQ(pmtest::ScratchDir::read(dir.file("rt.bin")), "hello");
}

TEST(GFileStream, ReadsAndWritesGoWhereTheLastSeekPutTheStream) {
    pmtest::ScratchDir dir;
    GFileStream f(dir.file("at.bin").c_str(), 3, 2);
    ASSERT_EQ(f.write("0123456789", 10), 10);
    char buf[16] = {};
    // Each step: a seek, then a write or a read, and what the file or the read holds after it.
    ASSERT_TRUE(f.seek(4, 0));
    EXPECT_EQ(f.write("ab", 2), 2);
    EXPECT_EQ(f.tell(), 6);
    EXPECT_EQ(f.read(buf, 2), 2);
    EXPECT_EQ(std::string(buf, 2), "67");
    // Beyond the end: the gap reads as zero bytes.
    ASSERT_TRUE(f.seek(14, 0));
    // The file is 10 bytes long. Writing at 14 makes it 15 bytes, with bytes 10 to 13 filled by
    // zeros; the read from 15 - 6 = 9 shows this.
    EXPECT_EQ(f.putByte('Z'), 'Z');
    ASSERT_TRUE(f.seek(-6, 2));
    EXPECT_EQ(f.read(buf, 16), 6);
    EXPECT_EQ(std::string(buf, 6), std::string("9\0\0\0\0Z", 6));
    EXPECT_TRUE(f.isEof());
    // The read left the position at 15, so -13 gives 2. getByte reads '2' and moves to 3, where
    // "xy" overwrites "34" and ends at 5.
    ASSERT_TRUE(f.seek(-13, 1));
    EXPECT_EQ(f.getByte(), '2');
    EXPECT_EQ(f.write("xy", 2), 2);
    EXPECT_EQ(f.tell(), 5);
    // A refused seek leaves the place of the next write where it was.
    EXPECT_FALSE(f.seek(-1, 0));
    // '!' lands at 5, over '5', which gives the byte string checked after close.
    EXPECT_EQ(f.putByte('!'), '!');
    EXPECT_TRUE(f.close());
    EXPECT_EQ(pmtest::ScratchDir::read(dir.file("at.bin")), std::string("012xy!6789\0\0\0\0Z", 15));

    // A second stream on the file reads from its own place, whatever the first one does.
    GFileStream a(dir.file("at.bin").c_str(), 0, 0), b(dir.file("at.bin").c_str(), 0, 0);
    ASSERT_TRUE(a.seek(3, 0));
    EXPECT_EQ(b.getByte(), '0');
    // 'x' at 3 is the byte written earlier through the first stream.
    EXPECT_EQ(a.getByte(), 'x');
    EXPECT_EQ(b.getByte(), '1');
}

TEST(GFileStream, CloseAndDeleteRemovesTheFile) {
    pmtest::ScratchDir dir;
    GFileStream f(dir.file("gone.bin").c_str(), 3, 2);
    EXPECT_EQ(f.write("x", 1), 1);
    // The file is closed and removed, so stat fails afterwards. A second call returns false.
    EXPECT_TRUE(f.closeAndDelete());
    struct stat st;
    EXPECT_NE(::stat(dir.file("gone.bin").c_str(), &st), 0);
    EXPECT_FALSE(f.closeAndDelete());
}
