// The pages of the task assistant: a dialog per job built from its template, whose buttons send
// command numbers and whose sliders send parameter numbers to the main window through the panel.
#pragma once
#include "libs/GUI/GcDialog.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

class GcButton;
class GcButtonGroup;
class GcPanel;
class GcTrackBar;
class TColorWheel;
class TCustomPanel;
class Tutor;

class TutorPageDlg : public GcDialog {
public:
    // Builds from the template with the panel's picture folder; throws ExGcDialogTemplateError.
    TutorPageDlg(GcComponent* parent, const char* templateName, Tutor* owner);
    virtual std::uint8_t pageId() const = 0;

    // Every position of a slider goes out with its tag, while dragging too.
    void onTrackBarChange(GcTrackBar* bar, bool tracking);
    void onButtonClick(GcButton* button);
    Tutor* tutor() const { return owner; }

protected:
    // One named control of the template and the member it goes to; a name the template lacks
    // (or names a control of another class) makes the page unbuildable.
    struct Want {
        const char* name;
        std::function<bool(GcComponent*)> take;
    };
    template <class T>
    static Want want(const char* name, T*& member)
    {
        return {name, [&member](GcComponent* c) {
                    member = dynamic_cast<T*>(c);
                    return member != nullptr;
                }};
    }
    // Binds every wished control (the toolkit reports the first missing one), else throws.
    void bindOrThrow(std::initializer_list<Want> wants);
    // Tags and hands the controls to the common handlers.
    void sendsKey(GcTrackBar* bar, int key);
    void sendsCommand(GcButton* button, int command);
    // The buttons become one exclusive group with first latched (nothing is sent).
    void exclusive(std::initializer_list<GcButton*> buttons, GcButton* latched);

    Tutor* owner;
};

// A page that starts with the brush-size buttons; pressing one sets brush 3 + k of the brush list
// on the page's tool. The second is pressed when the page is built.
class BrushSelectTutorPageDlg : public TutorPageDlg {
public:
    BrushSelectTutorPageDlg(GcComponent* parent, const char* templateName, Tutor* owner);
    GcButton* BrushButton1 = nullptr;
    GcButton* BrushButton2 = nullptr;
    GcButton* BrushButton3 = nullptr;
    GcButton* BrushButton4 = nullptr;

private:
    void onBrushButton(GcButton* button);
};

class RedEyesDlg : public BrushSelectTutorPageDlg {
public:
    RedEyesDlg(GcComponent* parent, Tutor* owner);
    std::uint8_t pageId() const override { return 1; }
};

class OptLightDlg : public TutorPageDlg {
public:
    OptLightDlg(GcComponent* parent, Tutor* owner);
    std::uint8_t pageId() const override { return 2; }
    GcButton* BtAutoContrast = nullptr;
    GcTrackBar* TbBrightness = nullptr;
    GcTrackBar* TbContrast = nullptr;
    GcTrackBar* TbGamma = nullptr;
};

// The colour wheel's colour goes into the current effect's "Red", "Green" and "Blue".
class OptColorDlg : public TutorPageDlg {
public:
    OptColorDlg(GcComponent* parent, Tutor* owner);
    ~OptColorDlg() override;
    std::uint8_t pageId() const override { return 3; }
    void onWheelChange();
    GcButton* BtAutoColor = nullptr;
    TColorWheel* wheel() const { return wheel_; }

private:
    GcPanel* wheelHolder_ = nullptr;
    TCustomPanel* wheelPanel_ = nullptr;
    TColorWheel* wheel_ = nullptr;
};

class OptSharpenDlg : public TutorPageDlg {
public:
    OptSharpenDlg(GcComponent* parent, Tutor* owner);
    std::uint8_t pageId() const override { return 4; }
    GcButton* BtSharpLight = nullptr;
    GcButton* BtSharpMedium = nullptr;
    GcButton* BtSharpStrong = nullptr;
};

class CreatePanoramaDlg : public TutorPageDlg {
public:
    CreatePanoramaDlg(GcComponent* parent, Tutor* owner);
    std::uint8_t pageId() const override { return 5; }
};

class ExtractObjectsDlg : public TutorPageDlg {
public:
    ExtractObjectsDlg(GcComponent* parent, Tutor* owner);
    std::uint8_t pageId() const override { return 6; }
    GcButton* BtPolygonLasso = nullptr;
    GcButton* BtMagneticLasso = nullptr;
};

// The sliders set the brightness and contrast effect's own "Brightness", "Contrast" and "Gamma"
// (the slider in hundredths), the way the colour page sets its colour.
class BrightenAreasDlg : public BrushSelectTutorPageDlg {
public:
    BrightenAreasDlg(GcComponent* parent, Tutor* owner);
    std::uint8_t pageId() const override { return 7; }
    GcTrackBar* TbBrightness = nullptr;
    GcTrackBar* TbContrast = nullptr;
    GcTrackBar* TbGamma = nullptr;

private:
    void onSlider(GcTrackBar* bar, bool tracking);
};

class RemoveScratchesDlg : public BrushSelectTutorPageDlg {
public:
    RemoveScratchesDlg(GcComponent* parent, Tutor* owner);
    std::uint8_t pageId() const override { return 8; }
    GcTrackBar* TbRadius = nullptr;
    GcTrackBar* TbThreshold = nullptr;
};

class CloneDlg : public BrushSelectTutorPageDlg {
public:
    CloneDlg(GcComponent* parent, Tutor* owner);
    std::uint8_t pageId() const override { return 10; }
};

class WarpDlg : public TutorPageDlg {
public:
    WarpDlg(GcComponent* parent, Tutor* owner);
    std::uint8_t pageId() const override { return 11; }
};

class RotationBlurDlg : public TutorPageDlg {
public:
    RotationBlurDlg(GcComponent* parent, Tutor* owner);
    std::uint8_t pageId() const override { return 13; }
    GcTrackBar* TbRotAmount = nullptr;
};

class EmbossDlg : public TutorPageDlg {
public:
    EmbossDlg(GcComponent* parent, Tutor* owner);
    std::uint8_t pageId() const override { return 14; }
    GcTrackBar* TbDirection = nullptr;
    GcTrackBar* TbInclination = nullptr;
    GcTrackBar* TbEnvLight = nullptr;
    GcTrackBar* TbDepth = nullptr;
    GcTrackBar* TbGlanz = nullptr;
    GcTrackBar* TbSmooth = nullptr;
    GcTrackBar* TbMetal = nullptr;
};

class RotatePictureDlg : public TutorPageDlg {
public:
    RotatePictureDlg(GcComponent* parent, Tutor* owner);
    std::uint8_t pageId() const override { return 15; }
    GcButton* BtRotate90Left = nullptr;
    GcButton* BtRotate90Right = nullptr;
    GcButton* BtRotate180 = nullptr;
    GcButton* BtRotateFree = nullptr;
};

class MirrorPictureDlg : public TutorPageDlg {
public:
    MirrorPictureDlg(GcComponent* parent, Tutor* owner);
    std::uint8_t pageId() const override { return 16; }
    GcButton* BtMirrorHorz = nullptr;
    GcButton* BtMirrorVert = nullptr;
};

class CropPictureDlg : public TutorPageDlg {
public:
    CropPictureDlg(GcComponent* parent, Tutor* owner);
    std::uint8_t pageId() const override { return 17; }
};

// The template of page 1 to 19 ("TUTOR_RED_EYES" ...); null for any other number.
const char* tutorPageTemplate(std::uint8_t page);
// Builds page 1 to 19 (throws ExGcDialogTemplateError); null for any other number.
TutorPageDlg* createTutorPage(std::uint8_t page, Tutor* owner);

class GParamSet;
namespace PM {
class Effect;
}
// Stores the effect's parameters into a set, lets change edit it, loads it back and tells the
// effect its parameters changed (its panel and preview follow). False without an effect.
bool changeEffectParams(PM::Effect* effect, const std::function<void(GParamSet&)>& change);
