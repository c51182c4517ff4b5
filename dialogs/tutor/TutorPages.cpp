// The task assistant's pages: binding, tags and handlers of the controls of each template.
#include "dialogs/tutor/TutorPages.h"

#include "dialogs/tutor/EditTitleDlg.h"
#include "dialogs/tutor/PenvaraDlg.h"
#include "dialogs/tutor/SizePages.h"
#include "dialogs/tutor/Tutor.h"

#include "libs/GCL/GParamSet.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcTrackBar.h"
#include "model/picture/Effect.h"
#include "model/pixels/ColorConversion.h"
#include "platform/vcl/ExtCtrls.h"
#include "ui/Config.h"
#include "ui/controls/ColorWheel.h"

#include <vector>

bool changeEffectParams(PM::Effect* effect, const std::function<void(GParamSet&)>& change)
{
    // Without an effect, the change function is never called.
    if (!effect)
        return false;
    GParamSet set;
    // The set is filled from the effect first, so change edits its present values. Keys that
    // change leaves alone are loaded back as they were stored.
    effect->storeParams(set);
    change(set);
    effect->loadParams(set);
    effect->paramsChanged();
    return true;
}

// ---- TutorPageDlg -----------------------------------------------------------------------------

TutorPageDlg::TutorPageDlg(GcComponent* parent, const char* templateName, Tutor* owner)
    : GcDialog(parent, templateName, owner->pictureFolder()), owner(owner)
{
}

void TutorPageDlg::bindOrThrow(std::initializer_list<Want> wants)
{
    // This is the same binding scheme as CategoryDlg: one slot per wish, filled by bindComponents
    // through memberMap, and the map is cleared before the local vector goes. Each take then casts
    // its slot into the member it captured by reference, and any false makes the page throw.
    std::vector<GcComponent*> found(wants.size(), nullptr);
    std::size_t i = 0;
    for (const Want& w : wants)
        memberMap[w.name] = &found[i++];
    const bool bound = bindComponents();
    memberMap.clear();
    if (!bound)
        throw ExGcDialogTemplateError();
    i = 0;
    for (const Want& w : wants)
        if (!w.take(found[i++]))
            throw ExGcDialogTemplateError();
}

void TutorPageDlg::sendsKey(GcTrackBar* bar, int key)
{
    // The tag is the parameter number that onTrackBarChange sends with every position.
    bar->tag = key;
    bar->setOnChange(new GFunctor2_void<TutorPageDlg, GcTrackBar*, bool>(this, &TutorPageDlg::onTrackBarChange));
}

void TutorPageDlg::sendsCommand(GcButton* button, int command)
{
    button->tag = command;
    button->setOnClick(new GFunctor1_void<TutorPageDlg, GcButton*>(this, &TutorPageDlg::onButtonClick));
}

void TutorPageDlg::exclusive(std::initializer_list<GcButton*> buttons, GcButton* latched)
{
    // The group is shared through setGroup by all the listed buttons. Setting the latched button
    // down does not click it, so no command goes out.
    auto* group = new GcButtonGroup;
    for (GcButton* b : buttons)
        b->setGroup(group);
    latched->setDown(true);
}

void TutorPageDlg::onTrackBarChange(GcTrackBar* bar, bool)
{
    // For example, a slider tagged 17 at position 40 gives setEffectParam(17, 40).
    owner->setEffectParam(std::uint8_t(bar->tag), bar->getPosition());
}

void TutorPageDlg::onButtonClick(GcButton* button)
{
    owner->runCommand(std::int8_t(button->tag));
}

// ---- BrushSelectTutorPageDlg ------------------------------------------------------------------

BrushSelectTutorPageDlg::BrushSelectTutorPageDlg(GcComponent* parent, const char* templateName, Tutor* owner)
    : TutorPageDlg(parent, templateName, owner)
{
    // This binds only the four brush buttons. Derived pages bind their own controls with a second
    // bindOrThrow after this constructor returns.
    bindOrThrow({want("BrushButton1", BrushButton1), want("BrushButton2", BrushButton2),
                 want("BrushButton3", BrushButton3), want("BrushButton4", BrushButton4)});
    auto* group = new GcButtonGroup;
    int k = 0;
    // The tags 0 to 3 are the command numbers sent on a click; pressing BrushButton3 sends
    // runCommand(2). The other pages use commands from 4 upward.
    for (GcButton* b : {BrushButton1, BrushButton2, BrushButton3, BrushButton4}) {
        b->tag = k++;
        b->setOnClick(new GFunctor1_void<BrushSelectTutorPageDlg, GcButton*>(this, &BrushSelectTutorPageDlg::onBrushButton));
        b->setGroup(group);
    }
    // The page's tool gets the second size at once.
    BrushButton2->press();
}

void BrushSelectTutorPageDlg::onBrushButton(GcButton* button)
{
    owner->runCommand(std::int8_t(button->tag));
}

// ---- The pages --------------------------------------------------------------------------------

RedEyesDlg::RedEyesDlg(GcComponent* parent, Tutor* owner) : BrushSelectTutorPageDlg(parent, "TUTOR_RED_EYES", owner) {}

OptLightDlg::OptLightDlg(GcComponent* parent, Tutor* owner) : TutorPageDlg(parent, "TUTOR_OPT_LIGHT", owner)
{
    bindOrThrow({want("BtAutoContrast", BtAutoContrast), want("TbBrightness", TbBrightness),
                 want("TbContrast", TbContrast), want("TbGamma", TbGamma)});
    // Command 4 is auto contrast, and the three sliders carry parameter numbers 0, 1 and 2.
    sendsCommand(BtAutoContrast, 4);
    sendsKey(TbBrightness, 0);
    sendsKey(TbContrast, 1);
    sendsKey(TbGamma, 2);
}

OptColorDlg::OptColorDlg(GcComponent* parent, Tutor* owner) : TutorPageDlg(parent, "TUTOR_OPT_COLOR", owner)
{
    bindOrThrow({want("BtAutoColor", BtAutoColor)});
    sendsCommand(BtAutoColor, 5);
    // The wheel is a native control inside a native panel, hosted by a GcPanel that the dialog
    // adds to itself. The page owns all three, and its destructor frees them.
    wheelPanel_ = new TCustomPanel;
    wheelPanel_->SetBevelOuter(bvNone);
    wheelPanel_->SetBounds(0, 0, 129, 129);
    wheel_ = new TColorWheel;
    wheel_->SetBounds(0, 0, 129, 129);
    wheel_->SetBackgroundColor(theConfig.panelColor.toRGB());
    wheel_->SetParent(wheelPanel_);
    // Every change of the wheel pushes its colour into the current effect at once.
    wheel_->OnChange = [this](TWinControl*) { onWheelChange(); };
    wheelHolder_ = new GcPanel(nullptr, nullptr);
    wheelHolder_->setSizeFixed(true);
    wheelHolder_->setPreferredSize(GSize(129, 129));
    wheelHolder_->addControl(wheelPanel_);
    add(wheelHolder_);
}

OptColorDlg::~OptColorDlg()
{
    // The holder is taken out of the dialog, and the native panel is detached from it before it is
    // deleted. The wheel, a child of that panel, is deleted before the panel.
    remove(wheelHolder_);
    wheelHolder_->removeControl(wheelPanel_);
    delete wheelHolder_;
    delete wheel_;
    delete wheelPanel_;
}

void OptColorDlg::onWheelChange()
{
    float h = 0, s = 0, v = 0, r = 0, g = 0, b = 0;
    wheel_->GetHSB(h, s, v);
    // The wheel gives hue, saturation and brightness. These are converted to the red, green and
    // blue floats written below.
    hsvToRgb(h, s, v, r, g, b);
    // Without a current effect, nothing changes and the false result is dropped.
    changeEffectParams(owner->currentEffect(), [&](GParamSet& set) {
        set.setFloat("Red", r);
        set.setFloat("Green", g);
        set.setFloat("Blue", b);
    });
}

OptSharpenDlg::OptSharpenDlg(GcComponent* parent, Tutor* owner) : TutorPageDlg(parent, "TUTOR_OPT_SHARPEN", owner)
{
    bindOrThrow({want("BtSharpLight", BtSharpLight), want("BtSharpMedium", BtSharpMedium),
                 want("BtSharpStrong", BtSharpStrong)});
    sendsCommand(BtSharpLight, 6);
    sendsCommand(BtSharpMedium, 7);
    sendsCommand(BtSharpStrong, 8);
    // Strong starts latched, but no command is sent until a button is clicked.
    exclusive({BtSharpLight, BtSharpMedium, BtSharpStrong}, BtSharpStrong);
}

CreatePanoramaDlg::CreatePanoramaDlg(GcComponent* parent, Tutor* owner)
    : TutorPageDlg(parent, "TUTOR_CREATE_PANORAMA", owner)
{
}

ExtractObjectsDlg::ExtractObjectsDlg(GcComponent* parent, Tutor* owner)
    : TutorPageDlg(parent, "TUTOR_EXTRACT_OBJECTS", owner)
{
    bindOrThrow({want("BtPolygonLasso", BtPolygonLasso), want("BtMagneticLasso", BtMagneticLasso)});
    sendsCommand(BtPolygonLasso, 9);
    sendsCommand(BtMagneticLasso, 10);
    // The polygon lasso starts latched, again without sending command 9.
    exclusive({BtPolygonLasso, BtMagneticLasso}, BtPolygonLasso);
}

BrightenAreasDlg::BrightenAreasDlg(GcComponent* parent, Tutor* owner)
    : BrushSelectTutorPageDlg(parent, "TUTOR_BRIGHTEN_AREAS", owner)
{
    // This second bind comes after the base class bound the brush buttons.
    bindOrThrow({want("TbBrightness", TbBrightness), want("TbContrast", TbContrast), want("TbGamma", TbGamma)});
    // These sliders do not use sendsKey. They write the effect's parameters directly through
    // onSlider.
    for (GcTrackBar* bar : {TbBrightness, TbContrast, TbGamma})
        bar->setOnChange(new GFunctor2_void<BrightenAreasDlg, GcTrackBar*, bool>(this, &BrightenAreasDlg::onSlider));
}

void BrightenAreasDlg::onSlider(GcTrackBar*, bool)
{
    changeEffectParams(owner->currentEffect(), [&](GParamSet& set) {
        set.setInt("Brightness", TbBrightness->getPosition());
        set.setInt("Contrast", TbContrast->getPosition());
        // The gamma slider counts in hundredths: a position of 150 becomes Gamma 1.5.
        set.setFloat("Gamma", float(TbGamma->getPosition()) * 0.01f);
    });
}

RemoveScratchesDlg::RemoveScratchesDlg(GcComponent* parent, Tutor* owner)
    : BrushSelectTutorPageDlg(parent, "TUTOR_REMOVE_SCRATCHES", owner)
{
    bindOrThrow({want("TbRadius", TbRadius), want("TbThreshold", TbThreshold)});
    // These sliders send parameter numbers 6 and 7.
    sendsKey(TbRadius, 6);
    sendsKey(TbThreshold, 7);
}

CloneDlg::CloneDlg(GcComponent* parent, Tutor* owner) : BrushSelectTutorPageDlg(parent, "TUTOR_CLONE", owner) {}

WarpDlg::WarpDlg(GcComponent* parent, Tutor* owner) : TutorPageDlg(parent, "TUTOR_WARP", owner) {}

RotationBlurDlg::RotationBlurDlg(GcComponent* parent, Tutor* owner) : TutorPageDlg(parent, "TUTOR_ROTATION_BLUR", owner)
{
    bindOrThrow({want("TbRotAmount", TbRotAmount)});
    // This slider sends parameter number 17.
    sendsKey(TbRotAmount, 17);
}

EmbossDlg::EmbossDlg(GcComponent* parent, Tutor* owner) : TutorPageDlg(parent, "TUTOR_EMBOSS", owner)
{
    bindOrThrow({want("TbDirection", TbDirection), want("TbInclination", TbInclination), want("TbEnvLight", TbEnvLight),
                 want("TbDepth", TbDepth), want("TbGlanz", TbGlanz), want("TbSmooth", TbSmooth),
                 want("TbMetal", TbMetal)});
    // In list order, the sliders send numbers 18 to 24: TbDirection 18 and TbMetal 24.
    int key = 18;
    for (GcTrackBar* bar : {TbDirection, TbInclination, TbEnvLight, TbDepth, TbGlanz, TbSmooth, TbMetal})
        sendsKey(bar, key++);
}

RotatePictureDlg::RotatePictureDlg(GcComponent* parent, Tutor* owner)
    : TutorPageDlg(parent, "TUTOR_ROTATE_PICTURE", owner)
{
    bindOrThrow({want("BtRotate90Left", BtRotate90Left), want("BtRotate90Right", BtRotate90Right),
                 want("BtRotate180", BtRotate180), want("BtRotateFree", BtRotateFree)});
    // In order, the buttons send commands 11 to 14, so BtRotateFree sends 14. The mirror page
    // continues with 15 and 16.
    int command = 11;
    for (GcButton* b : {BtRotate90Left, BtRotate90Right, BtRotate180, BtRotateFree})
        sendsCommand(b, command++);
}

MirrorPictureDlg::MirrorPictureDlg(GcComponent* parent, Tutor* owner)
    : TutorPageDlg(parent, "TUTOR_MIRROR_PICTURE", owner)
{
    bindOrThrow({want("BtMirrorHorz", BtMirrorHorz), want("BtMirrorVert", BtMirrorVert)});
    sendsCommand(BtMirrorHorz, 15);
    sendsCommand(BtMirrorVert, 16);
}

// This page binds no controls; it shows only its template.
CropPictureDlg::CropPictureDlg(GcComponent* parent, Tutor* owner) : TutorPageDlg(parent, "TUTOR_CROP_PICTURE", owner) {}

// ---- Page table -------------------------------------------------------------------------------

namespace {

template <class Page>
TutorPageDlg* make(Tutor* owner)
{
    // The panel is both the page's parent component and the owner it reports to.
    return new Page(owner, owner);
}

struct PageRow {
    const char* templateName;
    TutorPageDlg* (*create)(Tutor* owner);
};

// Row n - 1 holds page n, matching each class's pageId; for example, row 8 is page 9,
// EditTitleDlg. This order must follow the link numbers in Tutor.cpp.
const PageRow pageRows[19] = {
    {"TUTOR_RED_EYES", &make<RedEyesDlg>},
    {"TUTOR_OPT_LIGHT", &make<OptLightDlg>},
    {"TUTOR_OPT_COLOR", &make<OptColorDlg>},
    {"TUTOR_OPT_SHARPEN", &make<OptSharpenDlg>},
    {"TUTOR_CREATE_PANORAMA", &make<CreatePanoramaDlg>},
    {"TUTOR_EXTRACT_OBJECTS", &make<ExtractObjectsDlg>},
    {"TUTOR_BRIGHTEN_AREAS", &make<BrightenAreasDlg>},
    {"TUTOR_REMOVE_SCRATCHES", &make<RemoveScratchesDlg>},
    {"TUTOR_EDIT_TITLE", &make<EditTitleDlg>},
    {"TUTOR_CLONE", &make<CloneDlg>},
    {"TUTOR_WARP", &make<WarpDlg>},
    {"TUTOR_PENVARA", &make<PenvaraDlg>},
    {"TUTOR_ROTATION_BLUR", &make<RotationBlurDlg>},
    {"TUTOR_EMBOSS", &make<EmbossDlg>},
    {"TUTOR_ROTATE_PICTURE", &make<RotatePictureDlg>},
    {"TUTOR_MIRROR_PICTURE", &make<MirrorPictureDlg>},
    {"TUTOR_CROP_PICTURE", &make<CropPictureDlg>},
    {"TUTOR_SCALE_PICTURE", &make<ScalePictureDlg>},
    {"TUTOR_PAGE_SIZE", &make<PageSizeDlg>},
};

} // namespace

const char* tutorPageTemplate(std::uint8_t page)
{
    // 0 and numbers above 19 give null. showPage uses this name in its message when a build fails.
    return page >= 1 && page <= 19 ? pageRows[page - 1].templateName : nullptr;
}

TutorPageDlg* createTutorPage(std::uint8_t page, Tutor* owner)
{
    // This uses the same row as tutorPageTemplate, so a logged template is the one whose page
    // failed to build.
    return page >= 1 && page <= 19 ? pageRows[page - 1].create(owner) : nullptr;
}
