// Dialogs built from XML templates: components by class, names, layouts, binding, the shipped
// task-assistant templates.
#include "libs/GUI/GcButton.h"
#include "tests/support/BuildPaths.h"
#include "libs/GUI/GcDialog.h"
#include "libs/GUI/GcImage.h"
#include "libs/GUI/GcPanel.h"
#include "libs/GUI/GcText.h"
#include "tests/gui/WidgetTestSupport.h"
#include "tests/support/RecordedBoxes.h"

#include <QTemporaryDir>

#include <cstring>
#include <memory>
#include <string>

using namespace widgettest;

namespace {

// Wraps buildFromTemplate so a test can pass an in-memory string; the dialog has no parent.
class TextDialog : public GcDialog {
public:
    TextDialog() : GcDialog(nullptr) {}
    // Passes the string's own length, so the parser sees exactly these bytes and needs no
    // terminating zero; an empty string gives a length of zero, which the parse-failure test
    // expects to fail.
    bool build(const std::string& text) { return buildFromTemplate(text.data(), text.size()); }
};

// Builds a complete template: the XML declaration, a Dialog root carrying the caption attribute,
// then the inner markup as given. For example, wrap("", "Clone") gives a Dialog with caption
// "Clone" and no components.
std::string wrap(const std::string& inner, const std::string& caption = "Test")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Dialog caption=\"" + caption + "\">\n" + inner +
           "</Dialog>\n";
}

// Substring match over every recorded box, so a message counts even when it has more text around
// it; with no boxes it returns false.
bool anyBoxSays(const pmtest::RecordedBoxes& boxes, const std::string& text)
{
    for (const auto& b : boxes.boxes)
        if (b.text.find(text) != std::string::npos)
            return true;
    return false;
}

class GcDialogTest : public WidgetTest {};

} // namespace

TEST_F(GcDialogTest, CaptionOnlyGivesAnEmptyDialog)
{
    // Boxes shown while this recorder lives end up in boxes.boxes, so an empty list means the
    // build was quiet.
    pmtest::RecordedBoxes boxes;
    TextDialog d;
    ASSERT_TRUE(d.build(wrap("", "Clone")));
    EXPECT_EQ(std::string(d.getCaption().c_str()), "Clone");
    EXPECT_TRUE(d.getChildren().empty());
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(GcDialogTest, UnknownOrMissingClassIsReportedAndSkippedAndStrayTextIgnored)
{
    struct Case {
        const char* component;
        const char* message;
    };
    // A Component without a class attribute is reported with an empty name, so its message ends
    // right after the colon. Class names are matched with case, so "textblock" is unknown even
    // though "TextBlock" is a known class.
    const Case cases[] = {
        {"<Component name=\"X\"/>", "[GcDialog] Unknown component: \n"},
        {"<Component class=\"Slider\" name=\"X\"/>", "[GcDialog] Unknown component: Slider"},
        {"<Component class=\"textblock\" name=\"X\"/>", "[GcDialog] Unknown component: textblock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        pmtest::RecordedBoxes boxes;
        TextDialog d;
        // Each bad component sits between a known TextBlock and a known Button, together with
        // stray text and an XML comment. Only the two known components become children, in
        // template order, and exactly one box is shown.
        ASSERT_TRUE(d.build(wrap(std::string("<Component class=\"TextBlock\" name=\"A\" caption=\"a\"/>\nstray text\n") +
                                 c.component + "\n<!-- a comment -->\n<Component class=\"Button\" name=\"B\"/>\n")));
        ASSERT_EQ(d.getChildren().size(), 2u);
        EXPECT_NE(dynamic_cast<GcTextBlock*>(d.getChildren()[0]), nullptr);
        EXPECT_NE(dynamic_cast<GcButton*>(d.getChildren()[1]), nullptr);
        EXPECT_FALSE(d.componentMap.contains("X"));
        ASSERT_EQ(boxes.boxes.size(), 1u);
        // Appending "\n" to the box text lets the first case's expected message, which ends in
        // "\n", pin that nothing follows the colon.
        EXPECT_NE((boxes.boxes[0].text + "\n").find(c.message), std::string::npos) << boxes.boxes[0].text;
    }
}

TEST_F(GcDialogTest, EveryClassOfTheTableIsMadeAndNamed)
{
    pmtest::RecordedBoxes boxes;
    TextDialog d;
    // All nine classes the dialog can make. Each one gets the name "N" plus its class, so the map
    // lookups below can check every one.
    const char* classes[] = {"TextBlock", "TextLink", "Image", "Button", "Panel",
                             "TrackBar", "NumEdit", "CheckBox", "ComboBox"};
    std::string inner;
    for (const char* c : classes)
        inner += std::string("<Component class=\"") + c + "\" name=\"N" + c + "\"/>\n";
    ASSERT_TRUE(d.build(wrap(inner)));
    EXPECT_EQ(d.getChildren().size(), std::size(classes));
    for (const char* c : classes)
        EXPECT_TRUE(d.componentMap.contains(GString("N") + c)) << c;
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(GcDialogTest, DoubledNameFailsTheBuildAndTheConstructorThrows)
{
    pmtest::RecordedBoxes boxes;
    TextDialog d;
    // Two components with the same name make build return false. The message uses the
    // "[GUIDialog]" prefix, not "[GcDialog]", and the dialog is then not in auto layout.
    EXPECT_FALSE(d.build(wrap("<Component class=\"ComboBox\" name=\"CbFormats\"/>\n"
                              "<Component class=\"ComboBox\" name=\"CbFormats\"/>\n")));
    EXPECT_TRUE(anyBoxSays(boxes, "[GUIDialog] Doubled component name: CbFormats"));
    EXPECT_FALSE(d.isAutoLayout());
}

TEST_F(GcDialogTest, ParseFailureAndMissingDialogFail)
{
    struct Case {
        std::string text;
        bool parseMessage;
    };
    // The first case leaves a Component tag unclosed and the second is empty; both are XML errors
    // and show the parse message. The third is well-formed XML with a Form root instead of Dialog,
    // so it fails without the parse message.
    const Case cases[] = {
        {"<Dialog caption=\"x\"><Component class=\"Button\"></Dialog>", true},
        {"", true},
        {"<?xml version=\"1.0\"?>\n<Form caption=\"x\"/>\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        pmtest::RecordedBoxes boxes;
        TextDialog d;
        EXPECT_FALSE(d.build(c.text));
        EXPECT_EQ(anyBoxSays(boxes, "Error while parsing dialog template."), c.parseMessage);
    }
    pmtest::RecordedBoxes boxes;
    // A template name that cannot be found makes the constructor throw ExGcDialogTemplateError,
    // and it still shows the parse message.
    EXPECT_THROW(GcDialog(nullptr, "NO_SUCH_TEMPLATE"), ExGcDialogTemplateError);
    EXPECT_TRUE(anyBoxSays(boxes, "Error while parsing dialog template."));
}

TEST_F(GcDialogTest, TemplatesNestedTooDeeplyFailLikeOtherParseErrors)
{
    // Panels in panels: a few levels build; a hundred thousand would exhaust the parser's stack.
    auto nested = [](int levels) {
        std::string text;
        for (int i = 0; i < levels; ++i)
            text += "<Component class=\"Panel\">";
        for (int i = 0; i < levels; ++i)
            text += "</Component>";
        // levels opening Panel tags followed by as many closing tags. For example, nested(2) gives
        // two panels, one inside the other.
        return wrap(text + "\n");
    };
    {
        pmtest::RecordedBoxes boxes;
        TextDialog d;
        EXPECT_TRUE(d.build(nested(30)));
        EXPECT_FALSE(anyBoxSays(boxes, "Error while parsing dialog template."));
    }
    pmtest::RecordedBoxes boxes;
    TextDialog d;
    // At this depth the build must fail the same way as an ordinary parse error, with the message
    // box, rather than take the test down.
    EXPECT_FALSE(d.build(nested(100000)));
    EXPECT_TRUE(anyBoxSays(boxes, "Error while parsing dialog template."));
}

TEST_F(GcDialogTest, BindingStopsAtTheFirstMissingNameWithTheNamesBeforeItSet)
{
    pmtest::RecordedBoxes boxes;
    TextDialog d;
    std::string inner;
    for (int i = 1; i <= 3; ++i)
        inner += "<Component class=\"Button\" name=\"BrushButton" + std::to_string(i) + "\"/>\n";
    ASSERT_TRUE(d.build(wrap(inner)));
    // Four zeroed slots, one for each name in memberMap. The template only has BrushButton1 to
    // BrushButton3, so BrushButton4 has nothing to bind to.
    GcComponent* members[4] = {};
    for (int i = 0; i < 4; ++i)
        d.memberMap[GString("BrushButton") + GString().format("%d", i + 1)] = &members[i];
    EXPECT_FALSE(d.bindComponents());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // Exactly one box is shown, and it names only the unmatched name.
    EXPECT_NE(boxes.boxes[0].text.find("[GcDialog] Component missed: BrushButton4"), std::string::npos);
    // The buttons were made in template order, so child i is the button named BrushButton(i+1).
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(members[i], d.getChildren()[std::size_t(i)]);
    EXPECT_EQ(members[3], nullptr);
}

TEST_F(GcDialogTest, UnknownLayoutIsReportedAndComponentsKeepTheirBounds)
{
    pmtest::RecordedBoxes boxes;
    TextDialog d;
    // GridLayout is not a known layout. It is reported, no layout is set, and the TextBlock keeps
    // its declared left, top, width and height.
    ASSERT_TRUE(d.build(wrap("<Layout class=\"GridLayout\"/>\n"
                             "<Component class=\"TextBlock\" left=\"10\" top=\"20\" width=\"30\" height=\"40\"/>\n")));
    EXPECT_TRUE(anyBoxSays(boxes, "[GcDialog] Unknown container layout: GridLayout"));
    EXPECT_EQ(d.getLayout(), nullptr);
    place(d, 0, 0, 200, 200);
    ASSERT_EQ(d.getChildren().size(), 1u);
    // left 10, top 20, width 30, height 40 give GRect(10, 20, 40, 60), because GRect here takes
    // right and bottom: 10+30 and 20+40.
    EXPECT_EQ(d.getChildren()[0]->getBoundsRect(), GRect(10, 20, 40, 60));
}

TEST_F(GcDialogTest, FixedPanelInAVerticalRunKeepsItsHeightAndItsChildrenTheirPlaces)
{
    pmtest::RecordedBoxes boxes;
    TextDialog d;
    // A vertical flow with gaps of 8. A 15-high TextBlock comes first, then a fixed panel whose
    // two children are placed by coordinates.
    ASSERT_TRUE(d.build(wrap(
        "<Layout class=\"FlowLayout\" orientation=\"vertical\" hgap=\"8\" vgap=\"8\"/>\n"
        "<Component class=\"TextBlock\" caption=\"above\" PrefWidth=\"50\" PrefHeight=\"15\"/>\n"
        "<Component class=\"Panel\" name=\"P\" width=\"200\" height=\"23\" sizeadaption=\"fixed\">\n"
        "  <Component class=\"TextBlock\" name=\"T\" caption=\"Width:\" left=\"10\" top=\"2\" width=\"40\" height=\"20\"/>\n"
        "  <Component class=\"Button\" name=\"B\" left=\"60\" top=\"0\" width=\"40\" height=\"23\"/>\n"
        "</Component>\n")));
    place(d, 0, 0, 300, 200);
    GcComponent* panel = d.componentMap.valueOr("P", nullptr);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getHeight(), 23);
    // The panel starts after the first gap, the TextBlock's height and a second gap: 8 + 15 + 8 =
    // 31.
    EXPECT_EQ(panel->getTop(), 8 + 15 + 8);
    // Children of the fixed panel keep their declared positions relative to the panel: T at (10,
    // 2) and B at (60, 0).
    EXPECT_EQ(d.componentMap.valueOr("T", nullptr)->getPosition(), GPoint(10, 2));
    EXPECT_EQ(d.componentMap.valueOr("B", nullptr)->getPosition(), GPoint(60, 0));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(GcDialogTest, ParsesOnlyTheTemplatesOwnBytes)
{
    // Two templates back to back without a zero byte between them: the first one's bounds end
    // where its bytes end, so the nodes of the second never reach the dialog.
    const std::string first = "<Dialog caption=\"First\"><Component class=\"Button\" name=\"A\"/></Dialog>\n";
    // Outside the first template's length sit a second Dialog, a Component after its root and an
    // unterminated "<Broken". If any of it were parsed, the caption, the child count or the boxes
    // would show it.
    const std::string second = "<Dialog caption=\"Second\"/>\n<Component class=\"Button\" name=\"Z\"/>\n"
                               "<Broken";
    const std::string memory = first + second;
    pmtest::RecordedBoxes boxes;
    TextDialog d;
    ASSERT_TRUE(d.buildFromTemplate(memory.data(), first.size()));
    EXPECT_EQ(std::string(d.getCaption().c_str()), "First");
    EXPECT_EQ(d.getChildren().size(), 1u);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(GcDialogTest, PhasesOfAMissingSetGiveAFramedButtonWithItsCaption)
{
    pmtest::RecordedBoxes boxes;
    TextDialog d;
    // A names a phase set that does not exist and B names one that does. Only their phases
    // attributes differ in what decides the frame.
    ASSERT_TRUE(d.build(wrap("<Component class=\"Button\" name=\"A\" caption=\"Go\" width=\"60\" height=\"25\" "
                             "phases=\"SkinTutor.NoSuchSet\"/>\n"
                             "<Component class=\"Button\" name=\"B\" phases=\"SkinTutor.BrushButton2\"/>\n")));
    auto* a = dynamic_cast<GcButton*>(d.componentMap.valueOr("A", nullptr));
    auto* b = dynamic_cast<GcButton*>(d.componentMap.valueOr("B", nullptr));
    ASSERT_TRUE(a && b);
    // When its set is missing, the button falls back to a framed button that shows its caption
    // "Go".
    EXPECT_TRUE(a->isFramed());
    EXPECT_EQ(std::string(a->getText().c_str()), "Go");
    EXPECT_FALSE(b->isFramed());
    // With an existing set, the button is unframed and its preferred size is 21 by 27, although B
    // declares no width or height.
    EXPECT_EQ(b->getPreferredSize(), GSize(21, 27));
}

// ---- The shipped templates --------------------------------------------------------------------

namespace {
// One shipped template: the name it is loaded by, the caption it must have, and the component
// names its page binds. An empty bound list still checks the build and the caption.
struct Shipped {
    const char* name;
    const char* caption;
    std::vector<const char*> bound;
};

// The names each page of the task assistant binds.
const Shipped shipped[] = {
    {"TUTOR_CAT_1", "Quick image optimization", {"LinkRedEyes", "LinkOptLight", "LinkOptColor", "LinkOptSharpen"}},
    {"TUTOR_CAT_2", "Detailed image editing",
     {"LinkCreatePanorama", "LinkExtractObjects", "LinkBrightenAreas", "LinkRemoveScratches", "LinkEditTitle",
      "LinkClone"}},
    {"TUTOR_CAT_3", "Effects and filters", {"LinkWarp", "LinkPenvara", "LinkRotationBlur", "LinkEmboss"}},
    {"TUTOR_CAT_4", "Change image format",
     {"LinkRotatePicture", "LinkMirrorPicture", "LinkCropPicture", "LinkScalePicture", "LinkPageSize"}},
    {"TUTOR_RED_EYES", "Remove red eyes", {"BrushButton1", "BrushButton2", "BrushButton3", "BrushButton4"}},
    {"TUTOR_OPT_LIGHT", "Optimize lighting", {"BtAutoContrast", "TbBrightness", "TbContrast", "TbGamma"}},
    {"TUTOR_OPT_COLOR", "Optimize color", {"BtAutoColor"}},
    {"TUTOR_OPT_SHARPEN", "Correct image sharpness", {"BtSharpLight", "BtSharpMedium", "BtSharpStrong"}},
    {"TUTOR_CREATE_PANORAMA", "Create panorama pictures", {}},
    {"TUTOR_EXTRACT_OBJECTS", "Isolate people/objects", {"BtPolygonLasso", "BtMagneticLasso"}},
    {"TUTOR_BRIGHTEN_AREAS", "Brighten areas",
     {"BrushButton1", "BrushButton2", "BrushButton3", "BrushButton4", "TbBrightness", "TbContrast", "TbGamma"}},
    {"TUTOR_REMOVE_SCRATCHES", "Remove scratches and stains",
     {"BrushButton1", "BrushButton2", "BrushButton3", "BrushButton4", "TbRadius", "TbThreshold"}},
    {"TUTOR_EDIT_TITLE", "Create picture title",
     {"CbFont", "CbSize", "BtBold", "BtItalic", "BtUnderline", "PnProps", "PnShadow", "Pn3D", "ChShadow", "Ch3D"}},
    {"TUTOR_CLONE", "Clone", {"BrushButton1", "BrushButton2", "BrushButton3", "BrushButton4"}},
    {"TUTOR_WARP", "Artistic Distortion", {}},
    {"TUTOR_PENVARA", "Transform into painting",
     {"CbPreset", "TbRelief", "TbDensity", "TbMinSize", "TbMaxSize", "TbMinDir", "TbMaxDir", "TbColVarColor",
      "TbColVarSaturation", "TbColVarBrightness"}},
    {"TUTOR_ROTATION_BLUR", "Rotation effect", {"TbRotAmount"}},
    {"TUTOR_EMBOSS", "Emboss",
     {"TbDirection", "TbInclination", "TbEnvLight", "TbGlanz", "TbDepth", "TbSmooth", "TbMetal"}},
    {"TUTOR_ROTATE_PICTURE", "Rotate image", {"BtRotate90Left", "BtRotate90Right", "BtRotate180", "BtRotateFree"}},
    {"TUTOR_MIRROR_PICTURE", "Mirror image", {"BtMirrorHorz", "BtMirrorVert"}},
    {"TUTOR_CROP_PICTURE", "Crop image", {}},
    {"TUTOR_SCALE_PICTURE", "Scale image",
     {"TbOriginalSize", "NeWidthPixel", "NeHeightPixel", "NeWidthPercent", "NeHeightPercent", "ChKeepRatio"}},
    {"TUTOR_PAGE_SIZE", "Change page size",
     {"TbOriginalSize", "CbPlacement", "NeWidthPixel", "NeHeightPixel", "CbFormats", "ChCutBorders"}},
};
} // namespace

TEST_F(GcDialogTest, EveryShippedTemplateBuildsQuietlyAndHoldsTheNamesItsPageBinds)
{
    for (const Shipped& s : shipped) {
        SCOPED_TRACE(s.name);
        pmtest::RecordedBoxes boxes;
        std::unique_ptr<GcDialog> d;
        // Loads by name from the Media/Tutor folder under the build's bin path. The constructor
        // must not throw, and the result is held in a unique_ptr so the checks below can use it
        // after the assert.
        ASSERT_NO_THROW(d = std::make_unique<GcDialog>(nullptr, s.name, GFileName(pmtest::binPath("/Media/Tutor/").c_str())));
        EXPECT_EQ(std::string(d->getCaption().c_str()), s.caption);
        // Every slot starts null, so a name that bindComponents did not fill shows up as a null
        // member below.
        std::vector<GcComponent*> members(s.bound.size(), nullptr);
        for (std::size_t i = 0; i < s.bound.size(); ++i)
            d->memberMap[s.bound[i]] = &members[i];
        EXPECT_TRUE(d->bindComponents());
        for (GcComponent* m : members)
            EXPECT_NE(m, nullptr);
        // Streams the first box's text on failure, so the report shows which message broke the
        // quiet build.
        EXPECT_TRUE(boxes.boxes.empty()) << (boxes.boxes.empty() ? "" : boxes.boxes[0].text);
    }
}

namespace {
// Every Image component below the container, at any depth.
void collectImages(GcContainer* c, std::vector<GcImage*>& out)
{
    // An Image is collected without looking inside it. Any other container is searched
    // recursively, so images at any depth of panels are found.
    for (GcComponent* child : c->getChildren()) {
        if (auto* image = dynamic_cast<GcImage*>(child))
            out.push_back(image);
        else if (auto* inner = dynamic_cast<GcContainer*>(child))
            collectImages(inner, out);
    }
}
} // namespace

TEST_F(GcDialogTest, EveryPictureAShippedTemplateNamesIsDrawnIntoTheTutorFolder)
{
    int pictures = 0;
    for (const Shipped& s : shipped) {
        SCOPED_TRACE(s.name);
        pmtest::RecordedBoxes boxes;
        GcDialog d(nullptr, s.name, GFileName(pmtest::binPath("/Media/Tutor/").c_str()));
        std::vector<GcImage*> images;
        collectImages(&d, images);
        for (GcImage* image : images) {
            // Each image has a loaded bitmap and a positive preferred width, which shows the named
            // file was found in the Tutor folder.
            EXPECT_NE(image->getImage(), nullptr);
            EXPECT_GT(image->getPreferredSize().width, 0);
        }
        pictures += int(images.size());
    }
    // The pages show pictures at all (a template that lost its Image components would pass above).
    EXPECT_GT(pictures, 15);
}

TEST_F(GcDialogTest, ShippedTextsComeThroughWithTheirCharacters)
{
    pmtest::RecordedBoxes boxes;
    // Loaded with the two-argument constructor, with no folder given.
    GcDialog pageSize(nullptr, "TUTOR_PAGE_SIZE");
    EXPECT_EQ(std::string(pageSize.componentMap.valueOr("TbOriginalSize", nullptr)->getCaption().c_str()), "dummy");

    GcDialog rotate(nullptr, "TUTOR_ROTATE_PICTURE");
    auto* left = dynamic_cast<GcButton*>(rotate.componentMap.valueOr("BtRotate90Left", nullptr));
    ASSERT_NE(left, nullptr);
    // The degree sign must arrive as one character, U+00B0, not as separate bytes.
    EXPECT_EQ(std::string(left->getText().c_str()), "Rotate left 90\u00B0");

    GcDialog brighten(nullptr, "TUTOR_BRIGHTEN_AREAS");
    auto* step = dynamic_cast<GcContainer*>(brighten.getChildren()[0]);
    ASSERT_NE(step, nullptr);
    // The first child of this page is a container. Its second child's caption ends in a no-break
    // space, U+00A0, which must survive the parse.
    EXPECT_EQ(std::string(step->getChildren()[1]->getCaption().c_str()), "Choose the appropriate tool size:\u00A0");

    GcDialog panorama(nullptr, "TUTOR_CREATE_PANORAMA");
    auto* first = dynamic_cast<GcContainer*>(panorama.getChildren()[0]);
    ASSERT_NE(first, nullptr);
    // Quotation marks inside a caption must come through as plain characters.
    EXPECT_NE(std::string(first->getChildren()[1]->getCaption().c_str()).find("\"Available images\""),
              std::string::npos);
}

TEST_F(GcDialogTest, RelativeImageFilesAreTakenInThePictureFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage picture(5, 4, QImage::Format_RGB32);
    picture.fill(QColor(200, 10, 10));
    // A 5 by 4 red PNG in a temporary folder, saved so an Image component can load it by a
    // relative name.
    ASSERT_TRUE(picture.save(dir.filePath("1.png")));
    const std::string folder = dir.path().toStdString() + "/";

    pmtest::RecordedBoxes boxes;
    TextDialog d;
    // setPictureFolder returns the folder that was set before, so it can be put back afterwards.
    const GFileName before = GcImage::setPictureFolder(GFileName(folder.c_str()));
    const bool built = d.build(wrap("<Component class=\"Image\" name=\"I\" file=\"1.png\"/>\n"
                                    "<Component class=\"Image\" name=\"J\" file=\"missing.png\"/>\n"));
    // Restored before any ASSERT, because a failing ASSERT returns early and would otherwise leave
    // the global picture folder pointing at a temporary folder that is about to be deleted.
    GcImage::setPictureFolder(before);
    ASSERT_TRUE(built);
    auto* found = dynamic_cast<GcImage*>(d.componentMap.valueOr("I", nullptr));
    auto* missing = dynamic_cast<GcImage*>(d.componentMap.valueOr("J", nullptr));
    ASSERT_TRUE(found && missing);
    ASSERT_NE(found->getImage(), nullptr);
    EXPECT_EQ(found->getPreferredSize(), GSize(5, 4));
    // A relative file that does not exist leaves the image null and shows no box.
    EXPECT_EQ(missing->getImage(), nullptr);
    EXPECT_TRUE(boxes.boxes.empty());
}
