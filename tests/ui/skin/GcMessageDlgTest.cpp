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
        if (tick)
            pmtest::mouseClick(*d.GetDontShowBox()->getBox(), TPoint(6, 11));
        if (id == 0) {
            clickCloseButton(d);
            return;
        }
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
            EXPECT_EQ(d.GetIconImage()->getBoundsRect(), GRect(20, 10, 20 + icon.width, 10 + icon.height));
            EXPECT_EQ(text->getBoundsRect(), GRect(20 + icon.width + 20, 10, c.width - 20, 10 + textHeight));
        } else {
            EXPECT_EQ(d.GetIconImage(), nullptr);
            EXPECT_EQ(text->getBoundsRect(), GRect(20, 10, c.width - 20, 10 + textHeight));
        }

        // The height: text or icon, three gaps, the box's row when there is one, the buttons.
        const int content = std::max(textHeight, c.iconKind == 1 ? icon.height + 10 : 0);
        const int expectedHeight = std::max(50, content + 30 + (c.id ? 23 + 10 : 0) + 25);
        EXPECT_EQ(client.height, expectedHeight);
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
            const std::uint32_t p = icon->getBits()[std::size_t(y) * size.width + x];
            const QRgb s = shown.pixel(insets.left + 20 + x, insets.top + 10 + y);
            differing += qRed(s) != int((p >> 16) & 0xFF) || qGreen(s) != int((p >> 8) & 0xFF) || qBlue(s) != int(p & 0xFF);
        }
    EXPECT_EQ(differing, 0);
    // Right of the text's words, the block shows the panel colour.
    const GRect text = d.GetTextBlock()->getBoundsRect();
    const QRgb background = shown.pixel(insets.left + text.right - 2, insets.top + text.top + 2);
    const auto panel = guiContext().panelColor.toColorRef();
    EXPECT_EQ(qRgb(qRed(background), qGreen(background), qBlue(background)),
              qRgb(panel & 0xFF, (panel >> 8) & 0xFF, (panel >> 16) & 0xFF));
}

TEST_F(SkinDialogs, EachButtonAnswersItsIdAndTheCloseButtonCancels)
{
    for (int id : {int(mdOk), int(mdCancel), int(mdYes), int(mdNo), 0}) {
        SCOPED_TRACE(id);
        GcMessageDlg d(nullptr, "Which one?", 9, 0, kAllFour);
        EXPECT_EQ(answer(d, id), id == 0 ? mdCancel : id);
        EXPECT_FALSE(d.Showing());
    }
    EXPECT_EQ(GcMessageDlg::GetStoredResult(9), mdNone) << "an unticked box remembers nothing";
}

TEST_F(SkinDialogs, TickedAnswerIsRememberedForTheIdAndGivenUnseen)
{
    {
        GcMessageDlg d(nullptr, "Save the changes?", 12, 1, kYesNo);
        EXPECT_EQ(answer(d, mdYes, true), mdYes);
    }
    EXPECT_EQ(GIniFile(iniPath.c_str()).readInt("MessageDlgResult", "12", -1), 3);
    EXPECT_EQ(GcMessageDlg::GetStoredResult(12), mdYes);
    EXPECT_EQ(GcMessageDlg::GetStoredResult(13), mdNone);

    // Any later box of that id answers at once; another id still asks.
    bool shown = true;
    GcMessageDlg again(nullptr, "Save the changes?", 12, 1, kYesNo);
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
    // Closed with the box ticked, a Yes/No question remembers Cancel, which it cannot answer;
    // a hand-edited value and a remembered 0 count as none too, and key 0 answers nothing.
    GcMessageDlg closed(nullptr, "Keep it?", 20, 0, kYesNo);
    EXPECT_EQ(answer(closed, 0, true), mdCancel);
    EXPECT_EQ(GIniFile(iniPath.c_str()).readInt("MessageDlgResult", "20", -1), 2);
    GIniFile ini(iniPath.c_str());
    ini.writeInt("MessageDlgResult", "21", 99);
    ini.writeInt("MessageDlgResult", "22", 0);
    ini.writeInt("MessageDlgResult", "0", mdYes);
    EXPECT_EQ(GcMessageDlg::GetStoredResult(21), mdNone);
    for (std::uint8_t id : {20, 21, 22, 0}) {
        SCOPED_TRACE(int(id));
        GcMessageDlg d(nullptr, "Keep it?", id, 0, kYesNo);
        EXPECT_EQ(answer(d, mdNo), mdNo) << "the question was asked";
    }
    EXPECT_EQ(ini.readInt("MessageDlgResult", "0", -1), mdYes) << "nothing is written under id 0";
}

TEST_F(SkinDialogs, WithoutASettingsFileNothingIsRemembered)
{
    guiContext().userIniPath = GFileName();
    GcMessageDlg::SetStoredResult(30, mdYes);
    EXPECT_EQ(GcMessageDlg::GetStoredResult(30), mdNone);
    for (int round = 0; round < 2; ++round) {
        GcMessageDlg d(nullptr, "Again?", 30, 0, kYesNo);
        EXPECT_EQ(answer(d, mdYes, true), mdYes) << "asked every time";
    }
}
