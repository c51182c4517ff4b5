// The command line: splitting, the requests each switch sends, the request records and their
// checks on arrival.
#include "app/CommandLine.h"

#include "tests/support/BuildPaths.h"

#include "app/CopyDataRequest.h"
#include "libs/GCL/GStringTable.h"
#include "platform/vcl/Forms.h"
#include "tests/support/RecordedBoxes.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

// Converts the pieces that splitCommandLine fills into std::strings, so that a whole row can be
// compared with one EXPECT_EQ and printed when it fails.
std::vector<std::string> split(const GString& line)
{
    GStringVector pieces;
    splitCommandLine(line, pieces);
    std::vector<std::string> out;
    for (const GString& p : pieces)
        out.emplace_back(p.c_str());
    return out;
}

TEST(CommandLine, SplittingFollowsBlanksAndQuotes)
{
    struct Row {
        const char* line;
        std::vector<std::string> pieces;
    };
    // Each blank ends a piece, so two blanks leave an empty piece between them ("x  y" gives "x",
    // "", "y") and a trailing blank leaves an empty last piece. Quotes group blanks into a piece
    // and are themselves dropped, even in mid-word ("ab\"c d\"e" gives "abc de"). An unclosed
    // quote runs to the end of the line, and an empty line gives no pieces.
    const Row rows[] = {
        {"", {}},
        {"x  y", {"x", "", "y"}},
        {"a ", {"a", ""}},
        {"\"my pictures/a b.jpg\" c.jpg", {"my pictures/a b.jpg", "c.jpg"}},
        {"-assi 3 \"x y\"", {"-assi", "3", "x y"}},
        {"ab\"c d\"e", {"abc de"}},
        {"\"open", {"open"}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(split(r.line), r.pieces) << r.line;
}

// A blank inside a name that exists on disk does not split it. That holds for a file and for a
// folder alike.
TEST(CommandLine, AnExistingPathWithBlanksIsOneArgument)
{
    pmtest::ScratchDir dir;
    const std::string file = dir.write("summer holiday 01.jpg", "x");
    EXPECT_EQ(split(file.c_str()), std::vector<std::string>{file});
    EXPECT_EQ(split(dir.path().c_str()), std::vector<std::string>{dir.path()}) << "a folder too";
    // The same kind of name that is not on disk is split at its blank, which gives two pieces.
    const std::string missing = dir.file("not there.jpg");
    EXPECT_EQ(split(missing.c_str()).size(), 2u);
}

TEST(CommandLine, ProgramArgumentsBecomeALineThatSplitsBackIntoThem)
{
    // argv[0] is the program and is left out. The empty third argument has to come back as an
    // empty piece, and the blanked path has to come back as one piece, so commandLineOf must quote
    // wherever splitting would otherwise lose something.
    const char* argv[] = {"/usr/bin/PictoMender", "-assi", "", "my pictures/a b.jpg", "c.jpg"};
    EXPECT_EQ(split(commandLineOf(5, argv)), (std::vector<std::string>{"-assi", "", "my pictures/a b.jpg", "c.jpg"}));
    EXPECT_TRUE(commandLineOf(1, argv).isEmpty());
}

// A main window that records each request as the main window reads it.
class RequestForm : public TForm {
public:
    // One entry per WM_COPYDATA, in the order the window read them: either "refused" or the code,
    // a blank, the path and then the code's extra fields.
    std::vector<std::string> got;

protected:
    // Every other message goes to TForm unchanged. A record that ReceivedRequest::read rejects is
    // logged as "refused" and leaves m.Result untouched, while an accepted one sets m.Result to 1.
    void WndProc(TMessage& m) override
    {
        if (m.Msg != WM_COPYDATA) {
            TForm::WndProc(m);
            return;
        }
        ReceivedRequest r;
        if (!ReceivedRequest::read(*reinterpret_cast<const COPYDATASTRUCT*>(m.LParam), r)) {
            got.push_back("refused");
            return;
        }
        // For example, code 3 with path /p/p.jpg and page 3 gives "3 /p/p.jpg page 3".
        std::string text = std::to_string(r.code) + " " + r.path.c_str();
        switch (r.code) {
        case CopyDataRequest::OpenWithAssistant:
            text += " page " + std::to_string(r.page);
            break;
        case CopyDataRequest::DvdLayoutAlpha:
            text += std::string(" | ") + r.second.c_str();
            break;
        case CopyDataRequest::DvdLayoutBackground:
            text += std::string(" | ") + r.second.c_str() + " | " + r.caption.c_str();
            break;
        case CopyDataRequest::TemplateEditorOpen: {
            char extra[96];
            // The host is printed as uppercase hex without leading zeros, so 0x1A2B becomes
            // "1A2B". The rect is printed as left, top, right, bottom. The longest possible text
            // is far below 96 bytes.
            std::snprintf(extra, sizeof extra, " host %X rect %d,%d,%d,%d", r.host, r.rect.Left, r.rect.Top,
                          r.rect.Right, r.rect.Bottom);
            text += extra;
            break;
        }
        default:
            break;
        }
        got.push_back(text);
        m.Result = 1;
    }
};

// A fresh form per call makes got start out empty. got is read as soon as forwardCommandLine
// returns, so each request must already have been delivered by then.
std::vector<std::string> forwarded(const std::vector<std::string>& arguments)
{
    RequestForm form;
    GStringVector a;
    for (const std::string& s : arguments)
        a.push_back(GString(s.c_str()));
    forwardCommandLine(form.Handle(), a);
    return form.got;
}

// The program's arguments are the paths as the system handed them over: quotes, blanks and
// letters beyond ASCII reach the running editor unchanged.
TEST(CommandLine, ProgramArgumentsReachTheRequestsUnchanged)
{
    // The paths cover a quote inside a name, a quoted name, single and double blanks, a trailing
    // blank, letters beyond ASCII, a multi-byte UTF-8 name and an empty argument.
    const std::vector<std::string> paths = {
        "/p/q\"uote.jpg", "/p/\"quoted\".jpg", "/p/a b.jpg", "/p/two  blanks .jpg", "/p/Größe Ærø.jpg",
        "/p/\xE5\x86\x99\xE7\x9C\x9F.jpg", "",
    };
    // argumentsOf skips this first entry, as the program path.
    std::vector<const char*> argv = {"/usr/bin/PictoMender"};
    for (const std::string& p : paths)
        argv.push_back(p.c_str());
    const GStringVector arguments = argumentsOf(int(argv.size()), argv.data());
    // Every path, the empty one included, must come out as exactly one argument.
    ASSERT_EQ(arguments.size(), paths.size());
    RequestForm form;
    forwardCommandLine(form.Handle(), arguments);
    std::vector<std::string> expected;
    // A plain path travels as code 1 with its bytes unchanged.
    for (const std::string& p : paths)
        expected.push_back("1 " + p);
    EXPECT_EQ(form.got, expected);
    // With only the program path, argumentsOf gives no arguments.
    EXPECT_TRUE(argumentsOf(1, argv.data()).empty());
}

TEST(CommandLine, EachSwitchSendsItsRequestsOrNothing)
{
    // p259 is 259 characters long and p260 is 260. Together with c256 and c256.substr(1), which is
    // 255 characters, they test the limits: 259 is sent and 260 is not, a 255-character caption is
    // sent and a 256-character one is not.
    const std::string p259 = "/" + std::string(258, 'p'), p260 = "/" + std::string(259, 'p'), c256(256, 'c');
    struct Row {
        std::vector<std::string> arguments;
        std::vector<std::string> requests;
    };
    // Per the rows: plain paths are sent as code 1, and -p or -P as code 2. A switch without
    // enough arguments sends nothing. For -assi the page is read from a leading number, so " -7x"
    // gives -7, while 0, a non-number or an overflowing value sends nothing. -templateeditor needs
    // a hex host and four numbers, and "10,20,5,5" arrives as left 5, top 5, right 10, bottom 20.
    // A path that is too long is skipped among plain paths, but it cancels a switch's request.
    const Row rows[] = {
        {{"/p/a.jpg", "/p/b.jpg"}, {"1 /p/a.jpg", "1 /p/b.jpg"}},
        {{"/p/a.jpg", ""}, {"1 /p/a.jpg", "1 "}},
        {{"-p", "/p/a.jpg", "/p/b.jpg"}, {"2 /p/a.jpg", "2 /p/b.jpg"}},
        {{"-P", "/p/a.jpg"}, {"2 /p/a.jpg"}},
        {{"-p"}, {}},
        {{"-assi", "3", "/p/p.jpg"}, {"3 /p/p.jpg page 3"}},
        {{"-assi", " -7x", "/p/p.jpg"}, {"3 /p/p.jpg page -7"}},
        {{"-assi", "0", "/p/p.jpg"}, {}},
        {{"-assi", "x", "/p/p.jpg"}, {}},
        {{"-assi", "3"}, {}},
        {{"-assi", "99999999999", "/p/p.jpg"}, {}},
        {{"-dvdlayout", "/p/a.png", "Menu"}, {"4 /p/a.png | Menu"}},
        {{"-dvdlayout", "/p/a.png"}, {}},
        {{"-dvdlayoutbackground", "/p/b.jpg", "/p/a.png", "Menu"}, {"5 /p/b.jpg | /p/a.png | Menu"}},
        {{"-dvdlayoutbackground", "/p/b.jpg", "/p/a.png"}, {}},
        {{"-skineditor", "/s/s.jpg", "/s/t.jpg"}, {"10 /s/s.jpg", "10 /s/t.jpg"}},
        {{"-templateeditor", "1a2b", "10,20,5,5", "/t/t.jpg"}, {"11 /t/t.jpg host 1A2B rect 5,5,10,20"}},
        {{"-templateeditor", "zz", "10,20,5,5", "/t/t.jpg"}, {}},
        {{"-templateeditor", "1a2b", "10,20,5", "/t/t.jpg"}, {}},
        {{p259}, {"1 " + p259}},
        {{p260, "/p/b.jpg"}, {"1 /p/b.jpg"}},
        {{"-assi", "2", p260}, {}},
        {{"-dvdlayout", "/p/a.png", c256}, {}},
        {{"-dvdlayout", "/p/a.png", c256.substr(1)}, {"4 /p/a.png | " + c256.substr(1)}},
    };
    // Each argument is cut to 20 characters in the failure label, so the long rows stay readable.
    for (const Row& r : rows) {
        std::string args;
        for (const std::string& s : r.arguments)
            args += "[" + s.substr(0, 20) + "]";
        EXPECT_EQ(forwarded(r.arguments), r.requests) << args;
    }
    EXPECT_TRUE(forwarded({}).empty());
    GStringVector one;
    one.push_back("/p/a.jpg");
    // With window handle 0, the call must return without sending anything and without crashing.
    forwardCommandLine(0, one);   // no window: nothing, and nothing breaks
}

// A path too long for a request is not sent and not dropped in silence: the start that was
// given it tells the user.
TEST(CommandLine, PathsTooLongForARequestAreReported)
{
    // reportPathsTooLong takes its message text from this table, so the table must be loaded
    // before the box text can match.
    ASSERT_TRUE(loadStringTable(pmtest::binPath("/strings.txt").c_str()));
    const std::string p259 = "/" + std::string(258, 'p'), p260 = "/" + std::string(259, 'p'), c256(256, 'c');
    struct Row {
        std::vector<std::string> arguments;
        std::vector<std::string> tooLong;
    };
    // forwardCommandLine returns the paths it refused for their length, whichever switch they came
    // with. A caption that is too long makes a request fail, but it is not listed, and a
    // 259-character path is not listed either.
    const Row rows[] = {
        {{p260, "/p/b.jpg", p259}, {p260}},
        {{"-p", "/p/a.jpg", p260}, {p260}},
        {{"-skineditor", p260}, {p260}},
        {{"-assi", "2", p260}, {p260}},
        {{"-dvdlayout", p260, "Menu"}, {p260}},
        {{"-dvdlayoutbackground", "/p/b.jpg", p260, "Menu"}, {p260}},
        {{"-templateeditor", "1a2b", "10,20,5,5", p260}, {p260}},
        {{"-dvdlayout", "/p/a.png", c256}, {}},   // a caption too long is no path
        {{p259}, {}},
    };
    for (const Row& r : rows) {
        RequestForm form;
        GStringVector a;
        for (const std::string& s : r.arguments)
            a.push_back(GString(s.c_str()));
        std::vector<std::string> refused;
        for (const GString& path : forwardCommandLine(form.Handle(), a))
            refused.push_back(path.c_str());
        EXPECT_EQ(refused, r.tooLong) << r.arguments.front().substr(0, 20);
    }
    // RecordedBoxes captures message boxes rather than showing them, so their text can be checked.
    pmtest::RecordedBoxes boxes;
    GStringVector tooLong;
    tooLong.push_back(GString(p260.c_str()));
    reportPathsTooLong(tooLong);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // A single path that is too long gives exactly one box, which quotes the path in full.
    EXPECT_EQ(boxes.boxes[0].text, "The path \"" + p260 + "\" is too long to be opened by the running program.");
}

// The running editor has a current folder of its own: relative paths travel made absolute from
// the start's, captions as they are.
TEST(CommandLine, RelativePathsAreSentAbsolute)
{
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    const std::string here = std::string(cwd) + "/";
    // A relative path is sent with the current folder and a slash in front of it. The caption
    // "Menu" is sent as it is.
    EXPECT_EQ(forwarded({"a.jpg", "sub/b.jpg"}), (std::vector<std::string>{"1 " + here + "a.jpg", "1 " + here + "sub/b.jpg"}));
    EXPECT_EQ(forwarded({"-dvdlayout", "a.png", "Menu"}), std::vector<std::string>{"4 " + here + "a.png | Menu"});
    EXPECT_EQ(forwarded({"-assi", "3", "p.jpg"}), std::vector<std::string>{"3 " + here + "p.jpg page 3"});
}

// The picture read ahead at the start is the one the first request opens: the first argument
// made absolute, and none for a switch's arguments or a path no request can carry.
TEST(CommandLine, TheFirstPictureToOpenIsTheFirstArgumentsRequest)
{
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    const std::string here = std::string(cwd) + "/";
    const std::string p259 = "/" + std::string(258, 'p'), p260 = "/" + std::string(259, 'p');
    struct Row {
        std::vector<std::string> arguments;
        std::string first;
    };
    // "-pictures.jpg" is not a known switch, so it counts as a picture and is made absolute.
    // Switch names match regardless of case, as "-P" and "-DVDLayoutBackground" show. Any switch,
    // an empty argument, no arguments at all or a first path that is too long gives an empty
    // result.
    const Row rows[] = {
        {{"/p/a.jpg", "/p/b.jpg"}, "/p/a.jpg"},
        {{"a.jpg"}, here + "a.jpg"},
        {{"-pictures.jpg"}, here + "-pictures.jpg"},
        {{p259}, p259},
        {{p260, "/p/b.jpg"}, ""},
        {{""}, ""},
        {{}, ""},
        {{"-p", "/p/a.jpg"}, ""},
        {{"-P", "/p/a.jpg"}, ""},
        {{"-assi", "3", "/p/p.jpg"}, ""},
        {{"-dvdlayout", "/p/a.png", "Menu"}, ""},
        {{"-DVDLayoutBackground", "/p/b.jpg", "/p/a.png", "Menu"}, ""},
        {{"-skineditor", "/s/s.jpg"}, ""},
        {{"-templateeditor", "1a2b", "10,20,5,5", "/t/t.jpg"}, ""},
    };
    for (const Row& r : rows) {
        GStringVector a;
        for (const std::string& s : r.arguments)
            a.push_back(GString(s.c_str()));
        EXPECT_EQ(std::string(firstPictureToOpen(a).c_str()), r.first)
            << (r.arguments.empty() ? "(none)" : r.arguments.front().substr(0, 20));
        // Whatever it names is what the first request asks to open.
        if (!r.first.empty()) {
            // Only a non-empty result is checked against the first request, because the other rows
            // send either no request or one of another code.
            EXPECT_EQ(forwarded(r.arguments).front(), "1 " + r.first);
        }
    }
}

// The record points into bytes without copying them, so bytes must outlive it. An empty vector
// gives a null lpData together with a cbData of 0.
COPYDATASTRUCT record(std::uintptr_t code, std::vector<unsigned char>& bytes)
{
    COPYDATASTRUCT r;
    r.dwData = code;
    r.cbData = std::uint32_t(bytes.size());
    r.lpData = bytes.empty() ? nullptr : bytes.data();
    return r;
}

// A record from outside is read only when its size is the one of its code and its texts end
// inside their fields; the bytes after a terminator mean nothing.
TEST(CommandLine, ReceivedRecordsAreCheckedBeforeTheyAreRead)
{
    // The path request for code 1 carries a 260-byte payload, as the 259-, 260- and 261-byte rows
    // below show from each side.
    auto path = *CopyDataRequest::path(CopyDataRequest::OpenFiles, "a.jpg");
    ReceivedRequest r;
    COPYDATASTRUCT good = record(1, path.payload);
    ASSERT_TRUE(ReceivedRequest::read(good, r));
    EXPECT_STREQ(r.path.c_str(), "a.jpg");

    std::vector<unsigned char> unterminated(260, 'x');
    std::vector<unsigned char> shortOne(259, 0);
    std::vector<unsigned char> longOne(261, 0);
    std::vector<unsigned char> empty;
    auto tmpl = *CopyDataRequest::templateEditor("t.jpg", 0x1A2B, TRect(1, 2, 3, 4));
    std::vector<unsigned char> captionOpen = CopyDataRequest::dvdLayoutAlpha("a.png", "Menu")->payload;
    // This overwrites all 256 caption bytes that follow the 260-byte path with 'c', so the caption
    // has no terminator anywhere in its field.
    std::memset(captionOpen.data() + 260, 'c', 256);
    struct Row {
        const char* what;
        COPYDATASTRUCT rec;
    };
    // Per the rows: a wrong size for the code, a missing terminator, an empty payload where one
    // belongs, unknown code 7, and code 100 sent with a payload are all refused.
    const Row refused[] = {
        {"a path without its terminator", record(1, unterminated)},
        {"a payload shorter than its code's", record(2, shortOne)},
        {"a payload longer than its code's", record(10, longOne)},
        {"the template editor's size for an open request", record(1, tmpl.payload)},
        {"a caption without its terminator", record(4, captionOpen)},
        {"no payload where one belongs", record(3, empty)},
        {"an unknown code", record(7, path.payload)},
        {"an answer with a payload", record(100, path.payload)},
    };
    for (const Row& row : refused)
        EXPECT_FALSE(ReceivedRequest::read(row.rec, r)) << row.what;
    // A non-zero cbData with a null lpData must be refused rather than read.
    COPYDATASTRUCT lying = good;
    lying.lpData = nullptr;
    EXPECT_FALSE(ReceivedRequest::read(lying, r)) << "a size without data";

    // Code 100 is accepted only with no payload at all.
    COPYDATASTRUCT ready = record(100, empty);
    ASSERT_TRUE(ReceivedRequest::read(ready, r));
    EXPECT_EQ(r.code, 100u);
    COPYDATASTRUCT t = record(11, tmpl.payload);
    ASSERT_TRUE(ReceivedRequest::read(t, r));
    EXPECT_EQ(r.host, 0x1A2Bu);
    EXPECT_EQ(r.rect, TRect(1, 2, 3, 4));
    // Little-endian, no padding: the host right after the 260-byte path, then left .. bottom.
    ASSERT_EQ(tmpl.payload.size(), 280u);
    // 0x1A2B in little-endian order is 2B 1A 00 00. After it come left 1 and top 2, each as four
    // bytes.
    const unsigned char hostBytes[] = {0x2B, 0x1A, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
    EXPECT_EQ(std::memcmp(tmpl.payload.data() + 260, hostBytes, sizeof hostBytes), 0);
}

} // namespace
