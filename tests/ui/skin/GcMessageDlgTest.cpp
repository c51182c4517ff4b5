// The skinned message box: its layout from the buttons, icon and box, the answers of its buttons
// and close button, and the answers it remembers in the user's settings file.
#include "libs/GCL/GIniFile.h"
#include "libs/GUI/GBitmap.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcCheckBox.h"
#include "libs/GUI/GcImage.h"
#include "libs/GUI/GcText.h"
#include "libs/GUI/SkinModel.h"
#include "tests/ui/skin/ModalDialogSupport.h"
#include "ui/skin/GcMessageDlg.h"

#include <algorithm>
#include <memory>

using namespace skinformtest;

namespace {

// Each id indexes the caption table, so ids must lie in 0..4. Entry 0 is an empty caption, and 1
// to 4 are OK, Cancel, Yes and No.
MsgDlgButtons buttonsOf(std::initializer_list<int> ids)
{
    static const char* const names[] = {"", "OK", "Cancel", "Yes", "No"};
    MsgDlgButtons result;
    for (int id : ids)
        result.push_back(MsgDlgButton{id, names[id]});
    return result;
}

const MsgDlgButtons kYesNo = buttonsOf({mdYes, mdNo});
const MsgDlgButtons kAllFour = buttonsOf({mdOk, mdCancel, mdYes, mdNo});

// Client size is the outer size minus the non-client parts, as in the edit dialog test.
GSize clientOf(const GcMessageDlg& d)
{
    return GSize(d.GetWidth() - d.GetNcWidth(false), d.GetHeight() - d.GetNcHeight(false));
}

// Runs the box, ticking its box first when asked, and clicks the button with the id (0: the
// close button); the answer.
int answer(GcMessageDlg& d, int id, bool tick = false)
{
    ModalDriver driver;
    driver.whenModal(d, [&] {
        // Ticking needs a box, and only a nonzero dialog id has one (see the layout test's id 0
        // case).
        if (tick)
            pmtest::mouseClick(*d.GetDontShowBox()->getBox(), TPoint(6, 11));
        if (id == 0) {
            clickCloseButton(d);
            return;
        }
        // Clicks every button whose tag matches the id. If none matches, nothing is clicked.
        for (GcButton* b : d.GetButtons())
            if (b->tag == id)
                pmtest::mouseClick(*b->getHost(), TPoint(50, 12));
    });
    return d.Execute();
}

// Runs the box expecting no dialog: a box that shows anyway is ended at once (answering 0) and
// reported.
int answerUnseen(GcMessageDlg& d, bool& shown)
{
    ModalDriver driver;
    // The empty input clicks nothing. driver.ran then tells whether the box reached its modal run
    // at all.
    driver.whenModal(d, [] {});
    const int result = d.Execute();
    shown = driver.ran;
    return result;
}

} // namespace

TEST_F(SkinDialogs, MessageBoxLaysOutItsRowIconTextAndBox)
{
    struct Case {
        const char* what;
        MsgDlgButtons buttons;
        int iconKind;
        std::uint8_t id;
        int width;
        int firstX;
    };
    // Buttons are 100 wide and spaced every 120. Two centre in 350 at (350 - 220) / 2 = 65, and
    // one at (350 - 100) / 2 = 125. Five need 100 + 4 * 120 = 580, plus 20 on each side, giving
    // 620 with the row starting at 20.
    const Case cases[] = {
        {"two buttons centre in the minimum width", kYesNo, 0, 0, 350, 65},
        {"one button", buttonsOf({mdOk}), 2, 0, 350, 125},
        {"five buttons widen the box", buttonsOf({mdOk, mdCancel, mdYes, mdNo, mdOk}), 1, 7, 620, 20},
    };
    const GBitmap* exclamation = service->controlsSkin->getSnippet("IconExclamation");
    ASSERT_NE(exclamation, nullptr);
    const GSize icon = exclamation->getSize();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only iconKind 1 shows an icon; kinds 0 and 2 leave none. Only the nonzero id 7 adds the
        // box.
        GcMessageDlg d(nullptr, "A question that needs an answer.", c.id, c.iconKind, c.buttons);
        const GSize client = clientOf(d);
        EXPECT_EQ(client.width, c.width);
        EXPECT_EQ(d.GetCaption(), guiContext().productTitle(true, true));

        // The text beside the icon (or alone), as wide as the box leaves it.
        const GcTextBlock* text = d.GetTextBlock();
        const int textHeight = text->getHeight();
        EXPECT_GT(textHeight, 0);
        if (c.iconKind == 1) {
            ASSERT_NE(d.GetIconImage(), nullptr);
            // The icon sits at (20, 10). The text starts 20 pixels right of it and ends 20 pixels
            // from the right edge.
            EXPECT_EQ(d.GetIconImage()->getBoundsRect(), GRect(20, 10, 20 + icon.width, 10 + icon.height));
            EXPECT_EQ(text->getBoundsRect(), GRect(20 + icon.width + 20, 10, c.width - 20, 10 + textHeight));
        } else {
            EXPECT_EQ(d.GetIconImage(), nullptr);
            EXPECT_EQ(text->getBoundsRect(), GRect(20, 10, c.width - 20, 10 + textHeight));
        }

        // The height: text or icon, three gaps, the box's row when there is one, the buttons.
        const int content = std::max(textHeight, c.iconKind == 1 ? icon.height + 10 : 0);
        // Adds three 10-pixel gaps, the box row (23 tall plus a 10 gap) and the 25-pixel buttons,
        // with a floor of 50. For example, a 16-pixel text with no icon or box gives 16 + 30 + 25
        // = 71.
        const int expectedHeight = std::max(50, content + 30 + (c.id ? 23 + 10 : 0) + 25);
        EXPECT_EQ(client.height, expectedHeight);
        // The button row ends 10 pixels above the client bottom.
        const int rowY = expectedHeight - 10 - 25;

        ASSERT_EQ(d.GetButtons().size(), c.buttons.size());
        for (std::size_t i = 0; i < c.buttons.size(); ++i) {
            const GcButton* b = d.GetButtons()[i];
            EXPECT_EQ(b->getBoundsRect(), GRect(c.firstX + int(i) * 120, rowY, c.firstX + int(i) * 120 + 100, rowY + 25));
            EXPECT_EQ(b->tag, c.buttons[i].id);
            EXPECT_EQ(b->getText(), c.buttons[i].caption);
        }
        if (c.id) {
            ASSERT_NE(d.GetDontShowBox(), nullptr);
            // The box is 23 tall and ends 10 above the button row, so it spans rowY - 33 to rowY -
            // 10.
            EXPECT_EQ(d.GetDontShowBox()->getBoundsRect(), GRect(20, rowY - 33, c.width - 20, rowY - 10));
            EXPECT_EQ(d.GetDontShowBox()->getCaption(), GString("Do not display message again"));
        } else {
            EXPECT_EQ(d.GetDontShowBox(), nullptr) << "id 0 has no box";
        }
    }
}

TEST_F(SkinDialogs, MessageBoxShowsTheIconAndTextOnThePanelColour)
{
    GcMessageDlg d(nullptr, "Replace the file?", 0, 1, kYesNo);
    d.Show();
    const QImage shown = grab(d);
    d.Hide();
    const GRect insets = d.GetInsets();
    const GBitmap* icon = service->controlsSkin->getSnippet("IconExclamation");
    const GSize size = icon->getSize();
    // Every pixel of the icon where the icon's image puts it.
    int differing = 0;
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            // Bitmap bits are row-major and read as 0x00RRGGBB, the reverse byte order of the
            // panel's colour value.
            const std::uint32_t p = icon->getBits()[std::size_t(y) * size.width + x];
            const QRgb s = shown.pixel(insets.left + 20 + x, insets.top + 10 + y);
            differing += qRed(s) != int((p >> 16) & 0xFF) || qGreen(s) != int((p >> 8) & 0xFF) || qBlue(s) != int(p & 0xFF);
        }
    EXPECT_EQ(differing, 0);
    // Right of the text's words, the block shows the panel colour.
    const GRect text = d.GetTextBlock()->getBoundsRect();
    // Two pixels in from the block's top-right corner, where this short text puts no glyphs.
    const QRgb background = shown.pixel(insets.left + text.right - 2, insets.top + text.top + 2);
    const auto panel = guiContext().panelColor.toColorRef();
    EXPECT_EQ(qRgb(qRed(background), qGreen(background), qBlue(background)),
              qRgb(panel & 0xFF, (panel >> 8) & 0xFF, (panel >> 16) & 0xFF));
}

TEST_F(SkinDialogs, EachButtonAnswersItsIdAndTheCloseButtonCancels)
{
    // Ids 1 to 4 answer themselves. Id 0, the close button, answers Cancel.
    for (int id : {int(mdOk), int(mdCancel), int(mdYes), int(mdNo), 0}) {
        SCOPED_TRACE(id);
        GcMessageDlg d(nullptr, "Which one?", 9, 0, kAllFour);
        EXPECT_EQ(answer(d, id), id == 0 ? mdCancel : id);
        EXPECT_FALSE(d.Showing());
    }
    // Id 9's box was never ticked, so nothing was stored under it.
    EXPECT_EQ(GcMessageDlg::GetStoredResult(9), mdNone) << "an unticked box remembers nothing";
}

TEST_F(SkinDialogs, TickedAnswerIsRememberedForTheIdAndGivenUnseen)
{
    {
        GcMessageDlg d(nullptr, "Save the changes?", 12, 1, kYesNo);
        EXPECT_EQ(answer(d, mdYes, true), mdYes);
    }
    // The answer is stored in section MessageDlgResult under the decimal id, with Yes as 3. The -1
    // default tells a missing key apart from a stored value.
    EXPECT_EQ(GIniFile(iniPath.c_str()).readInt("MessageDlgResult", "12", -1), 3);
    EXPECT_EQ(GcMessageDlg::GetStoredResult(12), mdYes);
    EXPECT_EQ(GcMessageDlg::GetStoredResult(13), mdNone);

    // Any later box of that id answers at once; another id still asks.
    bool shown = true;
    GcMessageDlg again(nullptr, "Save the changes?", 12, 1, kYesNo);
    // Id 12 now answers Yes without going modal.
    EXPECT_EQ(answerUnseen(again, shown), mdYes);
    EXPECT_FALSE(shown);
    GcMessageDlg other(nullptr, "Something else?", 13, 0, kYesNo);
    EXPECT_EQ(answer(other, mdNo), mdNo);

    // SetStoredResult feeds the same place.
    GcMessageDlg::SetStoredResult(13, mdNo);
    GcMessageDlg third(nullptr, "Something else?", 13, 0, kYesNo);
    EXPECT_EQ(answerUnseen(third, shown), mdNo);
    EXPECT_FALSE(shown);
}

TEST_F(SkinDialogs, OnlyAnAnswerTheBoxOffersIsTakenFromTheSettings)
{
    // A remembered Cancel that a Yes/No question cannot answer, a hand-edited value and a
    // remembered 0 count as none, and key 0 answers nothing.
    GIniFile ini(iniPath.c_str());
    // The stored values are Cancel, which a Yes/No box does not offer, an unknown 99, a stored 0
    // and a Yes under key 0.
    ini.writeInt("MessageDlgResult", "20", mdCancel);
    ini.writeInt("MessageDlgResult", "21", 99);
    ini.writeInt("MessageDlgResult", "22", 0);
    ini.writeInt("MessageDlgResult", "0", mdYes);
    // GetStoredResult itself turns the unknown value 99 into mdNone. The Cancel under 20 is
    // rejected only when a Yes/No box runs.
    EXPECT_EQ(GcMessageDlg::GetStoredResult(21), mdNone);
    for (std::uint8_t id : {20, 21, 22, 0}) {
        SCOPED_TRACE(int(id));
        GcMessageDlg d(nullptr, "Keep it?", id, 0, kYesNo);
        EXPECT_EQ(answer(d, mdNo), mdNo) << "the question was asked";
    }
    // The value under key 0 was written directly and is still Yes. Answering the id 0 box wrote
    // nothing there.
    EXPECT_EQ(ini.readInt("MessageDlgResult", "0", -1), mdYes) << "nothing is written under id 0";
}

TEST_F(SkinDialogs, WithoutASettingsFileNothingIsRemembered)
{
    // An empty settings path makes both SetStoredResult and a ticked answer store nothing.
    guiContext().userIniPath = GFileName();
    GcMessageDlg::SetStoredResult(30, mdYes);
    EXPECT_EQ(GcMessageDlg::GetStoredResult(30), mdNone);
    for (int round = 0; round < 2; ++round) {
        GcMessageDlg d(nullptr, "Again?", 30, 0, kYesNo);
        EXPECT_EQ(answer(d, mdYes, true), mdYes) << "asked every time";
    }
}

TEST_F(SkinDialogs, EscapeAnswersAsClosingDoesAndEnterChoosesTheDefaultButton)
{
    struct Case {
        const char* what;
        MsgDlgButtons buttons;
        Qt::Key key;
        int focused;   // index of the button given the focus first, -1 for none
        int expected;
    };
    const Case cases[] = {
        {"Escape with a Cancel button", kAllFour, Qt::Key_Escape, -1, mdCancel},
        {"Escape with one button", buttonsOf({mdOk}), Qt::Key_Escape, -1, mdOk},
        {"Escape without Cancel", kYesNo, Qt::Key_Escape, -1, mdCancel},
        {"Enter chooses the first button", kYesNo, Qt::Key_Return, -1, mdYes},
        {"Enter chooses the focused button", kYesNo, Qt::Key_Return, 1, mdNo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GcMessageDlg d(nullptr, "Which one?", 40, 0, c.buttons);
        ModalDriver driver;
        driver.whenModal(d, [&] {
            // Every case ticks the box, so the settings check below shows which keys count as a
            // remembered answer.
            pmtest::mouseClick(*d.GetDontShowBox()->getBox(), TPoint(6, 11));
            if (c.focused >= 0)
                d.GetButtons()[std::size_t(c.focused)]->setFocus();
            pmtest::keyClick(d, c.key);
        });
        EXPECT_EQ(d.Execute(), c.expected);
        // Enter answers by a button and is remembered with the ticked box; Escape is a close.
        EXPECT_EQ(GIniFile(iniPath.c_str()).readInt("MessageDlgResult", "40", -1),
                  c.key == Qt::Key_Return ? c.expected : -1);
        (void)GIniFile(iniPath.c_str()).deleteKey("MessageDlgResult", "40");
    }
}

TEST_F(SkinDialogs, ClosingWithTheBoxTickedRemembersNothing)
{
    // The title bar's Close answers as Escape does; remembering it would silently answer every
    // later question of the id with Cancel.
    for (const MsgDlgButtons& buttons : {kYesNo, buttonsOf({mdOk, mdCancel}), buttonsOf({mdOk})}) {
        GcMessageDlg d(nullptr, "Overwrite the file?", 41, 0, buttons);
        // With the box ticked, a lone OK button makes closing answer OK, and otherwise closing
        // answers Cancel. Neither answer is stored.
        EXPECT_EQ(answer(d, 0, true), buttons.size() == 1 ? mdOk : mdCancel);
        EXPECT_EQ(GIniFile(iniPath.c_str()).readInt("MessageDlgResult", "41", -1), -1);
        EXPECT_EQ(GcMessageDlg::GetStoredResult(41), mdNone);
    }
    GcMessageDlg asked(nullptr, "Overwrite the file?", 41, 0, kYesNo);
    // Id 41 was never stored, so this box is asked and answers Yes.
    EXPECT_EQ(answer(asked, mdYes), mdYes) << "the next box asks";
}

TEST_F(SkinDialogs, ATallTextLeavesTheButtonsOnTheScreen)
{
    std::string text;
    // 300 repetitions make a text far taller than any work area.
    for (int i = 0; i < 300; ++i)
        text += "A long line of a message that goes on. ";
    GcMessageDlg d(nullptr, GString(text.c_str()), 42, 1, kYesNo);
    const TRect work = GetWorkAreaOf(0);
    EXPECT_LE(d.GetHeight(), work.Height()) << "the whole box fits the screen";
    const GSize client = clientOf(d);
    const GcButton* last = d.GetButtons()[1];
    // The second button, No, keeps its 10-pixel bottom margin inside the shortened box.
    EXPECT_LE(last->getBoundsRect().bottom, client.height - 10);
    EXPECT_LE(d.GetTextBlock()->getBoundsRect().bottom, d.GetDontShowBox()->getBoundsRect().top);
    // A height below what heightForWidth asks for at the block's own width shows that the text
    // block was shortened.
    EXPECT_LT(d.GetTextBlock()->getHeight(), d.GetTextBlock()->heightForWidth(d.GetTextBlock()->getWidth()))
        << "the text is cut";
    ModalDriver driver;
    driver.whenModal(d, [&] {
        // The box's position is checked while it is showing.
        EXPECT_GE(d.GetTop(), work.Top);
        EXPECT_LE(d.GetTop() + d.GetHeight(), work.Bottom);
        pmtest::mouseClick(*d.GetButtons()[1]->getHost(), TPoint(50, 12));
    });
    EXPECT_EQ(d.Execute(), mdNo) << "the buttons are there to click";
}
