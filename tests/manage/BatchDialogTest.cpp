// The batch converter offscreen: the action tree from a test Effects menu, the action list and its
// buttons, scripts through the dialog, and runs on the test clock into scratch folders with a
// recording usage log, answering the overwrite question from a list.
#include "imageio/service/FileDlgFilter.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GIniFile.h"
#include "libs/GCL/GUsageLog.h"
#include "libs/GUI/GuiContext.h"
#include "manage/batch/BatchDialog.h"
#include "manage/batch/BatchScript.h"
#include "canvas/Shell.h"
#include "model/picture/EffectHooks.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/TreeView.h"
#include "platform/win32/MessageBox.h"
#include "tests/manage/BatchTestSupport.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestSupport.h"
#include "ui/MainWindowServices.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using pmwin32::MessageBoxRequest;

// Tags of the test menu's effect items; the dialog hands them on as effect ids, as the check of
// actions()[2].effectId() shows.
constexpr int kNegative = 0;
constexpr int kBrightContrast = 6;
constexpr int kGaussBlur = 33;

// Counts usage events.
class RecordingUsage : public GUsageLog {
public:
    // operator[] starts a missing name at 0, so the first event gives 1.
    void count(const GString& name) override { ++counts[name.c_str()]; }
    std::map<std::string, int> counts;
};

// Answers message boxes from a list (IDOK when it runs out) and records their texts.
class Answers {
public:
    // The hook is installed for the object's lifetime and the one before it is restored by the
    // destructor, so each case's Answers covers just the dialogs shown in its scope.
    explicit Answers(std::deque<int> answers = {}) : answers_(std::move(answers))
    {
        // The hook refers to this object, which must stay where it is until the destructor removes
        // the hook.
        previous_ = pmwin32::setMessageBoxHook([this](const MessageBoxRequest& r) {
            texts.push_back(r.text);
            flags.push_back(r.flags);
            if (answers_.empty())
                return int(pmwin32::IDOK);
            const int a = answers_.front();
            answers_.pop_front();
            return a;
        });
    }
    ~Answers() { pmwin32::setMessageBoxHook(previous_); }
    std::vector<std::string> texts;
    std::vector<unsigned> flags;

private:
    std::deque<int> answers_;
    pmwin32::MessageBoxHook previous_;
};

// Counts the effects made, passing each request on.
class CountingHooks : public PM::EffectHooks {
public:
    // Installs itself in front of the current hooks and reinstates them when destroyed; every
    // request still reaches inner_, so effects behave as without it.
    explicit CountingHooks(PM::EffectHooks* inner) : inner_(inner) { PM::setEffectHooks(this); }
    ~CountingHooks() override { PM::setEffectHooks(inner_); }
    PM::Effect* createEffect(int id, int preset) override
    {
        ++made;
        return inner_->createEffect(id, preset);
    }
    bool hasEffectSession() const override { return false; }
    int made = 0;

private:
    PM::EffectHooks* inner_;
};

// 0 when stat fails; the tests take a changed inode as a file that was written anew rather than
// left alone.
ino_t inodeOf(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The default tag -1 marks groups and separators, whose captions carry no effect; "-" is the
// separator caption.
TMenuItem* item(TMenuItem* parent, const std::string& caption, int tag = -1)
{
    auto* i = new TMenuItem;
    i->Caption = caption;
    i->Tag = tag;
    parent->Add(i);
    return i;
}

class BatchDialogTest : public batchtest::BatchTest {
protected:
    // The user ini goes into the scratch folder and the effects menu and usage log point at this
    // fixture's members; TearDown resets all three so no later test reaches them after they are
    // gone.
    void SetUp() override
    {
        guiContext().userIniPath = GFileName(dir.file("user.ini").c_str());
        mainWindowServices().effectsMenu = [this] { return &menu; };
        shellHooks().usageLog = [this] { return &usage; };
        // The Effects menu: a repeat item, groups (one nested, one of effects without blocks),
        // separators, and a group after the third separator.
        item(&menu, "&Repeat", 0);
        item(&menu, "-");
        TMenuItem* colour = item(&menu, "&Colour && light");
        item(colour, "&Negative", kNegative);
        item(colour, "Bright&ness", kBrightContrast);
        TMenuItem* blur = item(&menu, "Blur");
        item(item(blur, "More"), "Gauss", kGaussBlur);
        TMenuItem* none = item(&menu, "Nothing");
        item(none, "No effect", 250);
        item(&menu, "-");
        item(&menu, "-");
        item(item(&menu, "Plug-ins"), "Negative again", kNegative);
    }
    void TearDown() override
    {
        mainWindowServices().effectsMenu = nullptr;
        shellHooks().usageLog = nullptr;
        guiContext().userIniPath = GFileName("");
    }

    // Lists two levels only, children indented by two spaces; the dialog's own tree must already
    // have lifted deeper effects such as Gauss under their top group.
    static std::vector<std::string> tree(TCustomTreeView& view)
    {
        std::vector<std::string> rows;
        for (int i = 0; i < view.TopCount(); ++i) {
            TTreeNode* top = view.TopItem(i);
            rows.push_back(top->Text);
            for (int k = 0; k < top->Count(); ++k)
                rows.push_back("  " + top->Item(k)->Text);
        }
        return rows;
    }
    static std::vector<std::string> lines(TStrings& items)
    {
        std::vector<std::string> out;
        for (int i = 0; i < items.Count(); ++i)
            out.push_back(items.Get(i));
        return out;
    }
    static std::vector<std::string> logLines(TBatchStatusDialog& status)
    {
        std::vector<std::string> out;
        for (int i = 0; i < status.Log()->LineCount(); ++i)
            out.push_back(status.Log()->Line(i));
        return out;
    }
    static bool hasLine(const std::vector<std::string>& log, const std::string& line)
    {
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    // A picture file written by our own writer.
    std::string picture(const std::string& name, int layers = 1, GImageFormat format = GFormat::JPG)
    {
        // Makes the parent folders, so names like "in/photo.jpg" or "one/p.jpg" work.
        fs::create_directories(fs::path(dir.file(name)).parent_path());
        PM::Picture p(GSize(8, 6));
        p.layer(0)->pixMap()->fill(0xFF000000u);
        for (int i = 1; i < layers; ++i) {
            // Each extra layer is a 4 by 3 white object at the corner over the 8 by 6 black
            // background.
            auto* object = new PM::Object(GPoint(0, 0), GSize(4, 3), &p);
            object->pixMap()->fill(0xFFFFFFFFu);
            EXPECT_TRUE(p.insertLayer(object, i));
        }
        const std::string path = dir.file(name);
        EXPECT_EQ(loaderSrv().save(path.c_str(), p, format, nullptr), kLoadDone) << name;
        return path;
    }
    // The tests use this index as the TypeCombo index of the format.
    static int formatIndex(TBatchDialog& d, GImageFormat format)
    {
        SaveFileDlgFilter filter(loaderSrv());
        return filter.indexOf(format);
    }
    // Runs the status dialog on the batch dialog's settings; f acts inside its loop.
    static void runStatus(TBatchDialog& d, std::function<void(TBatchStatusDialog&)> f)
    {
        // Built on the batch dialog's settings and target format; f runs once it is modal, and
        // closer ends it if f leaves it open.
        TBatchStatusDialog status(&d, d.targetFormat());
        status.batchDialog = &d;
        whenModal([&] { f(status); }, closer(status));
        status.ShowModal();
    }
    // Lets the run's timer convert every file and finish.
    static void runToEnd(pmtest::TestClock& clock, TBatchStatusDialog& status, int files)
    {
        // One tick of 100 per file plus one to finish, e.g. 3 files give 4 ticks; an enabled OK
        // button marks the end of the run.
        for (int i = 0; i <= files; ++i)
            clock.advance(100);
        EXPECT_TRUE(status.OkButton()->isEnabled());
    }

    pmtest::ScratchDir dir;
    TMenuItem menu;
    RecordingUsage usage;
};

TEST_F(BatchDialogTest, TheActionTreeTakesEffectsWithBlocksUpToTheThirdSeparator)
{
    TBatchDialog d(nullptr);
    // Image comes first with its own actions; Repeat, the separators, the group without blocks and
    // the Plug-ins group after the third separator are left out, "&" accelerators are dropped and
    // "&&" becomes "&".
    EXPECT_EQ(tree(*d.ActionTree()),
              (std::vector<std::string>{"Image", "  Scale", "  Rotate", "  Change page size", "  Horizontal mirroring",
                                        "  Vertical mirroring", "Colour & light", "  Negative", "  Brightness", "Blur",
                                        "  Gauss"}));
    // With no action in the list yet, Start, saving a script and settings are all off.
    ASSERT_NE(d.ActionTree()->Selected(), nullptr);
    EXPECT_EQ(d.ActionTree()->Selected()->Text, "Scale");
    EXPECT_TRUE(d.AddActionButton()->isEnabled());
    EXPECT_FALSE(d.StartButton()->isEnabled());
    EXPECT_FALSE(d.SaveScriptButton()->isEnabled());
    EXPECT_FALSE(d.ParamsButton()->isEnabled());

    // A group node is no action.
    d.ActionTree()->SetSelected(d.ActionTree()->TopItem(1));
    EXPECT_FALSE(d.AddActionButton()->isEnabled());
    d.AddAction(d.ActionTree()->TopItem(1));
    EXPECT_TRUE(d.actions().empty());
}

TEST_F(BatchDialogTest, TheActionListFollowsItsButtons)
{
    TBatchDialog d(nullptr);
    TTreeNode* image = d.ActionTree()->TopItem(0);
    d.AddAction(image->Item(0));                          // Scale
    d.AddAction(image->Item(4));                          // Vertical mirroring
    d.AddAction(d.ActionTree()->TopItem(1)->Item(1));     // Brightness
    EXPECT_EQ(lines(d.ActionListBox()->Items()),
              (std::vector<std::string>{"Scale", "Vertical mirroring", "Brightness"}));
    EXPECT_EQ(d.actions()[2].effectId(), kBrightContrast);
    EXPECT_TRUE(d.SaveScriptButton()->isEnabled());
    EXPECT_TRUE(d.ParamsButton()->isEnabled()) << "an effect has settings";
    // An added action becomes the selection; as the last of three, it can move up but not down.
    EXPECT_FALSE(d.DownButton()->Enabled());
    EXPECT_TRUE(d.UpButton()->Enabled());

    // The mirroring, selected, has no settings; moving it up takes its record along.
    d.ActionListBox()->SetItemIndex(1);
    d.UpdateActionButtons();
    EXPECT_FALSE(d.ParamsButton()->isEnabled());
    // Moving up swaps both the list text and the action record, and the selection follows to index
    // 0.
    d.UpButtonClick();
    EXPECT_EQ(lines(d.ActionListBox()->Items()),
              (std::vector<std::string>{"Vertical mirroring", "Scale", "Brightness"}));
    EXPECT_EQ(d.actions()[0].kind(), int32_t(BatchActionKind::MirrorVertical));
    EXPECT_EQ(d.ActionListBox()->ItemIndex(), 0);
    EXPECT_FALSE(d.UpButton()->Enabled());

    // Removes the selected entry, the mirroring at index 0, with its record.
    click(d.RemoveActionButton());
    EXPECT_EQ(lines(d.ActionListBox()->Items()), (std::vector<std::string>{"Scale", "Brightness"}));
    ASSERT_EQ(d.actions().size(), 2u);
    EXPECT_EQ(d.actions()[0].kind(), int32_t(BatchActionKind::Scale));
}

TEST_F(BatchDialogTest, StartWaitsForAnInputAndAFolderText)
{
    TBatchDialog d(nullptr);
    whenModal([&] {
        EXPECT_FALSE(d.StartButton()->isEnabled());
        // a.jpg is never written: Start looks only at the input list, not at whether the files
        // exist.
        d.AddImages({dir.file("a.jpg")});
        EXPECT_FALSE(d.StartButton()->isEnabled());
        click(*d.DestDirBox());
        type(*d.DestDirBox(), "out");
        EXPECT_EQ(d.targetFolderText(), "out");
        EXPECT_TRUE(d.StartButton()->isEnabled()) << "the folder need not exist";
        // Emptying the input list turns Start off again although the folder text remains.
        d.RemoveAllImagesClick();
        EXPECT_FALSE(d.StartButton()->isEnabled());
        d.SetModalResult(mrCancel);
    }, closer(d));
    d.ShowModal();
}

TEST_F(BatchDialogTest, ScriptsLoadThroughTheDialogWithTheirMessages)
{
    TBatchDialog d(nullptr);
    // Rotate and Negative, the order the first case expects back.
    d.AddAction(d.ActionTree()->TopItem(0)->Item(1));
    d.AddAction(d.ActionTree()->TopItem(1)->Item(0));
    ASSERT_TRUE(d.SaveScript(GFileName(dir.file("two.script").c_str())));
    const std::string saved = dir.file("two.pvs");
    ASSERT_TRUE(fs::exists(saved)) << "the extension becomes pvs";

    // Eight bytes each, kept whole by the length argument since they hold zero bytes; the first
    // case that uses "empty" shows it is taken as a script without actions.
    const std::string empty = dir.write("empty.pvs", std::string("PVS \0\0\0\0", 8));
    const std::string other = dir.write("other.pvs", std::string("PVS!\0\0\0\0", 8));
    const std::string whole = pmtest::ScratchDir::read(saved);
    const std::string cut = dir.write("cut.pvs", whole.substr(0, whole.size() - 3));
    // The cases run in order on one dialog: a rejected header keeps the list, the empty script
    // clears it, the cut script, loaded over the two saved actions, leaves only Rotate, and the
    // missing file then leaves that Rotate as it was.
    struct Case {
        std::string path;
        std::vector<std::string> message;
        std::vector<std::string> list;
    } cases[] = {
        {saved, {}, {"Rotate", "Negative"}},
        {other, {"No PictoMender script"}, {"Rotate", "Negative"}},
        {empty, {}, {}},
        {saved, {}, {"Rotate", "Negative"}},
        {cut, {"Error while reading"}, {"Rotate"}},
        {dir.file("missing.pvs"), {"Error while reading"}, {"Rotate"}},
    };
    for (const Case& c : cases) {
        Answers boxes;
        d.LoadScript(GFileName(c.path.c_str()));
        EXPECT_EQ(boxes.texts, c.message) << c.path;
        EXPECT_EQ(lines(d.ActionListBox()->Items()), c.list) << c.path;
        EXPECT_EQ(d.actions().size(), c.list.size()) << c.path;
        EXPECT_EQ(d.SaveScriptButton()->isEnabled(), !c.list.empty()) << c.path;
        // The last loaded action is selected, -1 when the list is empty.
        EXPECT_EQ(d.ActionListBox()->ItemIndex(), int(c.list.size()) - 1) << c.path;
    }
}

TEST_F(BatchDialogTest, OutputNamesKeepAllButTheLastExtension)
{
    struct Case {
        const char* input;
        const char* output;
    } cases[] = {
        {"/in/photo.jpg", "photo.png"},   {"/in/archive.tar.gz", "archive.tar.png"},
        {"/in/.hidden", ".hidden.png"},   {"/in/name.", "name.png"},
        {"/in/noext", "noext.png"},       {"/in.d/noext", "noext.png"},
    };
    // Only the last extension is replaced: "archive.tar.gz" gives "archive.tar.png", a name of
    // only a leading dot keeps it all, a trailing dot goes, and a dot in the folder is ignored.
    for (const Case& c : cases)
        EXPECT_EQ(TBatchStatusDialog::OutputName(c.input, "png"), c.output) << c.input;
}

TEST_F(BatchDialogTest, TargetFoldersAreAbsoluteAndNormalWithOneTrailingSlash)
{
    const std::string here = std::filesystem::current_path().string();
    struct Case {
        std::string text;
        std::string folder;
    } cases[] = {
        {"", ""},           {"/", "/"},           {"/out", "/out/"},       {"/out///", "/out/"},
        {"//out//x", "/out/x/"}, {"/a/./b/../c", "/a/c/"}, {"/..", "/"},     {"rel/dir", here + "/rel/dir/"},
    };
    // Slashes are collapsed, "." and ".." resolved with ".." stopping at the root, relative text
    // is made absolute from the working folder, and empty text stays empty.
    for (const Case& c : cases)
        EXPECT_EQ(TBatchStatusDialog::TargetFolder(c.text), c.folder) << c.text;
}

TEST_F(BatchDialogTest, ARunConvertsLogsCountsAndRemembersTheFolder)
{
    pmtest::TestClock clock;
    {
        std::unique_ptr<GIniFile> ini(guiContext().openUserIni());
        ASSERT_TRUE(ini->writeString("BatchConverter", "DestDir1", "/old/one"));
        ASSERT_TRUE(ini->writeString("BatchConverter", "DestDir2", dir.file("out").c_str()));
        ASSERT_TRUE(ini->writeString("BatchConverter", "DestDir3", "/old/three"));
    }
    const std::string photo = picture("in/photo.jpg");
    const std::string text = dir.write("in/notes.txt", "no picture");
    TBatchDialog d(nullptr);
    EXPECT_EQ(d.DestDirBox()->GetText(), "/old/one");
    // A real picture, a missing file and a text file: only the first converts, the other two each
    // leave their own log line.
    d.AddImages({photo, dir.file("in/missing.jpg"), text});
    d.TypeCombo()->SetItemIndex(formatIndex(d, GFormat::PNG));
    d.DestDirBox()->SetText(dir.file("out"));
    d.AddAction(d.ActionTree()->TopItem(0)->Item(4)); // vertical mirroring

    // Start runs the status dialog; OK ends it and the batch dialog with it.
    std::vector<std::string> log;
    // The outer callback runs once the batch dialog is modal and presses Start; the inner one runs
    // once the status dialog Start opened is modal.
    whenModal([&] {
        whenModal([&] {
            TBatchStatusDialog* s = d.RunningStatus();
            ASSERT_NE(s, nullptr);
            EXPECT_FALSE(d.Visible()) << "the batch dialog hides during the run";
            EXPECT_FALSE(s->OkButton()->isEnabled());
            // 3 inputs, so 4 ticks.
            runToEnd(clock, *s, 3);
            log = logLines(*s);
            EXPECT_EQ(s->converted(), 1);
            click(s->OkButton());
        });
        click(d.StartButton());
    }, closer(d));
    // OK on the status dialog also ends the batch dialog, with mrOk.
    EXPECT_EQ(d.ShowModal(), mrOk);
    EXPECT_TRUE(fs::exists(dir.file("out/photo.png")));
    EXPECT_TRUE(hasLine(log, "Convert image no. 1"));
    EXPECT_TRUE(hasLine(log, "   Read: '" + photo + "'"));
    EXPECT_TRUE(hasLine(log, "   Process image..."));
    EXPECT_TRUE(hasLine(log, "   Write: '" + dir.file("out/photo.png") + "'"));
    EXPECT_TRUE(hasLine(log, "   File " + dir.file("in/missing.jpg") + " not found!"));
    EXPECT_TRUE(hasLine(log, "   Format unknown: '" + text + "' !"));
    ASSERT_GE(log.size(), 2u);
    // The last two lines are the summary; note "1 Image" here and "0 Images" in the next test.
    EXPECT_EQ(log[log.size() - 2], "Conversion completed!");
    EXPECT_EQ(log.back(), "1 Image successfully converted.");
    EXPECT_EQ(usage.counts["BatchRuns"], 1);

    std::unique_ptr<GIniFile> ini(guiContext().openUserIni());
    // The used folder, formerly DestDir2, moves to the front, the old first moves down and
    // DestDir3 stays, so it occurs once.
    EXPECT_EQ(std::string(ini->readString("BatchConverter", "DestDir1", "").c_str()), dir.file("out"));
    EXPECT_EQ(std::string(ini->readString("BatchConverter", "DestDir2", "").c_str()), "/old/one");
    EXPECT_EQ(std::string(ini->readString("BatchConverter", "DestDir3", "").c_str()), "/old/three");
}

TEST_F(BatchDialogTest, AFolderThatCannotBeMadeEndsTheRunAtOnce)
{
    pmtest::TestClock clock;
    TBatchDialog d(nullptr);
    d.AddImages({picture("a.jpg")});
    // Two missing parent levels under the scratch folder.
    const std::string target = dir.file("no/such/folder");
    d.DestDirBox()->SetText(target);
    std::vector<std::string> log;
    runStatus(d, [&](TBatchStatusDialog& s) {
        log = logLines(s);
        // The run ends before any tick: OK is already on and Cancel off.
        EXPECT_TRUE(s.OkButton()->isEnabled());
        EXPECT_FALSE(s.CancelButton()->isEnabled());
        click(s.OkButton());
    });
    EXPECT_EQ(log, (std::vector<std::string>{"Cannot create directory" + target + "!", "Conversion completed!",
                                              "0 Images successfully converted."}));
    // A run that ended at once still logs its summary and counts as a run.
    EXPECT_EQ(usage.counts["BatchRuns"], 1);
}

TEST_F(BatchDialogTest, CancelStopsBeforeTheNextFileWithoutASummary)
{
    pmtest::TestClock clock;
    TBatchDialog d(nullptr);
    d.AddImages({picture("a.jpg"), picture("b.jpg"), picture("c.jpg")});
    d.TypeCombo()->SetItemIndex(formatIndex(d, GFormat::JPG));
    d.DestDirBox()->SetText(dir.file("out"));
    std::vector<std::string> log;
    runStatus(d, [&](TBatchStatusDialog& s) {
        // One tick converts a.jpg before Cancel; the further 1000 convert nothing more.
        clock.advance(100);
        click(s.CancelButton());
        clock.advance(1000);
        log = logLines(s);
    });
    EXPECT_TRUE(fs::exists(dir.file("out/a.jpg")));
    EXPECT_FALSE(fs::exists(dir.file("out/b.jpg")));
    EXPECT_FALSE(hasLine(log, "Conversion completed!"));
    // count() rather than [], so looking does not insert a zero; a cancelled run is not counted.
    EXPECT_EQ(usage.counts.count("BatchRuns"), 0u);
}

TEST_F(BatchDialogTest, TwoInputsOfOneNameAskBeforeTheSecondWriteAndCountOnce)
{
    pmtest::TestClock clock;
    // Both inputs are named p.jpg, so both outputs go to p.jpg in the target folder.
    const std::vector<std::string> inputs = {picture("one/p.jpg"), picture("two/p.jpg")};
    for (int answer : {int(pmwin32::IDNO), int(pmwin32::IDYES)}) {
        TBatchDialog d(nullptr);
        d.AddImages(inputs);
        // A folder for each answer, so the No run leaves no p.jpg for the Yes run to find.
        const std::string target = dir.file(answer == pmwin32::IDNO ? "no" : "yes");
        d.DestDirBox()->SetText(target);
        d.TypeCombo()->SetItemIndex(formatIndex(d, GFormat::JPG));
        // The overwrite setting is off, so the question comes from the clash alone.
        ASSERT_FALSE(d.overwritePrompt());
        Answers boxes({answer});
        int converted = -1;
        runStatus(d, [&](TBatchStatusDialog& s) {
            runToEnd(clock, s, 2);
            converted = s.converted();
            click(s.OkButton());
        });
        ASSERT_EQ(boxes.texts.size(), 1u) << "asked once, for the second input";
        EXPECT_EQ(boxes.texts[0], target + "/p.jpg is already present.\n Replace existing file?");
        // Yes and No both leave one converted file.
        EXPECT_EQ(converted, 1) << "one file was written";
    }
}

// An output that is one of the run's own inputs, read already or still waiting, is asked about
// before it is written, whatever the overwrite setting says: No keeps it, Cancel ends the run.
TEST_F(BatchDialogTest, AnOutputThatIsAnInputIsAskedAboutFirst)
{
    pmtest::TestClock clock;
    struct Case {
        const char* what;
        std::vector<const char*> inputs;
        std::deque<int> answers;
        std::vector<bool> replaced; // per input, whether its file was written over
        int questions, converted;
    } cases[] = {
        {"No, then Yes", {"a.jpg", "b.jpg"}, {pmwin32::IDNO, pmwin32::IDYES}, {false, true}, 2, 1},
        {"Cancel ends the run", {"a.jpg", "b.jpg"}, {pmwin32::IDCANCEL}, {false, false}, 1, 0},
        {"an input not read yet", {"c.png", "c.jpg"}, {pmwin32::IDNO, pmwin32::IDNO}, {false, false}, 2, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder of its own for each case, so outputs of earlier cases are no clashes.
        const std::string folder = "same" + std::to_string(n++);
        std::vector<std::string> inputs;
        std::vector<ino_t> inodes;
        for (const char* name : c.inputs) {
            // The extension picks the written format, so c.png is really a PNG and converts to a
            // JPEG name.
            const GImageFormat f = fs::path(name).extension() == ".png" ? GFormat::PNG : GFormat::JPG;
            inputs.push_back(picture(folder + "/" + name, 1, f));
            inodes.push_back(inodeOf(inputs.back()));
        }
        TBatchDialog d(nullptr);
        d.AddImages(inputs);
        d.DestDirBox()->SetText(dir.file(folder));
        d.TypeCombo()->SetItemIndex(formatIndex(d, GFormat::JPG));
        ASSERT_FALSE(d.overwritePrompt());
        Answers boxes(c.answers);
        int converted = -1;
        bool finished = false;
        runStatus(d, [&](TBatchStatusDialog& s) {
            // Ticks until OK turns on, at most inputs plus one; Cancel must end the run early and
            // still enable OK.
            for (std::size_t i = 0; i <= inputs.size() && !s.OkButton()->isEnabled(); ++i)
                clock.advance(100);
            finished = s.OkButton()->isEnabled();
            converted = s.converted();
            click(s.OkButton());
        });
        EXPECT_EQ(int(boxes.texts.size()), c.questions);
        EXPECT_EQ(boxes.flags.size(), boxes.texts.size());
        for (unsigned flags : boxes.flags)
            EXPECT_EQ(flags & 0xF, unsigned(pmwin32::MB_YESNOCANCEL));
        if (!boxes.texts.empty()) {
            // The first question names the output of the first input, its stem with ".jpg".
            EXPECT_EQ(boxes.texts[0], dir.file(folder) + "/" + fs::path(c.inputs[0]).stem().string() +
                                          ".jpg is already present.\n Replace existing file?");
        }
        for (std::size_t i = 0; i < inputs.size(); ++i)
            EXPECT_EQ(inodeOf(inputs[i]) != inodes[i], c.replaced[i]) << inputs[i];
        EXPECT_EQ(converted, c.converted);
        EXPECT_TRUE(finished) << "the run came to its end";
    }
}

TEST_F(BatchDialogTest, LayersAreFlattenedBeforeEffectsOnlyForFormatsWithoutLayers)
{
    pmtest::TestClock clock;
    SaveFileDlgFilter filter(loaderSrv());
    // The last format of the save list that keeps layers; the test needs at least one.
    GImageFormat layered = GFormat::None;
    for (GImageFormat f : filter.formats())
        if (loaderSrv().supportsLayers(f))
            layered = f;
    ASSERT_NE(layered, GFormat::None);
    const std::string input = picture("layers.in", 2, layered);
    struct Case {
        GImageFormat format;
        int effectsMade; // one per layer the effect ran on
    } cases[] = {{GFormat::JPG, 1}, {layered, 2}};
    for (const Case& c : cases) {
        TBatchDialog d(nullptr);
        d.AddImages({input});
        d.TypeCombo()->SetItemIndex(formatIndex(d, c.format));
        // A folder for each format number, so the two outputs do not clash.
        d.DestDirBox()->SetText(dir.file("out" + std::to_string(c.format)));
        d.AddAction(d.ActionTree()->TopItem(1)->Item(0)); // Negative
        // Wraps the hooks in place for this run only; the destructor restores them at the end of
        // each case.
        CountingHooks counting(PM::effectHooks());
        runStatus(d, [&](TBatchStatusDialog& s) {
            runToEnd(clock, s, 1);
            EXPECT_EQ(s.converted(), 1);
            click(s.OkButton());
        });
        EXPECT_EQ(counting.made, c.effectsMade) << int(c.format);
    }
    // Every layer of the layered output was inverted.
    PM::Picture* out = nullptr;
    const std::string written = dir.file("out" + std::to_string(layered) + "/layers." +
                                         loaderSrv().defaultExtension(layered).c_str());
    ASSERT_EQ(loaderSrv().load(written.c_str(), out, 0, false, false, nullptr), kLoadDone);
    std::unique_ptr<PM::Picture> result(out);
    ASSERT_EQ(result->layerCount(), 2);
    // Pixel (7, 5) lies outside the 4 by 3 object, so the black background became white; the white
    // object's corner became black, alpha being masked out.
    EXPECT_EQ(result->layer(0)->pixMap()->row(5)[7] & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(result->layer(1)->pixMap()->row(0)[0] & 0xFFFFFFu, 0u);
}

} // namespace
