// The slider page of the colour dialog.
#include "ui/controls/HSBRGBPanel.h"

#include "libs/GCL/GStringTable.h"
#include "libs/GCL/StringIds.h"
#include "model/pixels/ColorConversion.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "ui/controls/ColorBar.h"
#include "ui/controls/ColorPickerPaint.h"

// Hue is in degrees and saturation and brightness are fractions 0..1, as every caller below passes
// them; the result has the same 0x00BBGGRR layout as FColor.
std::uint32_t packedHsb(float h, float s, float b)
{
    float r, g, bl;
    hsvToRgb(h, s, b, r, g, bl);
    return packRgb(r, g, bl);
}

THSBRGBPanel::THSBRGBPanel()
{
    SetBevelOuter(bvNone);
    SetBevelInner(bvNone);
    FRGBBox = new TGroupBox;
    FHSBBox = new TGroupBox;
    FRGBBox->SetText(LoadRStrG(StrId::kColorGroupRgb).c_str());
    FHSBBox->SetText(LoadRStrG(StrId::kColorGroupHsb).c_str());
    FRGBBox->SetBounds(0, 0, 92, 140);
    FHSBBox->SetBounds(100, 0, 92, 140);
    FRGBBox->SetParent(this);
    FHSBBox->SetParent(this);
    // The bar pointers are filled through this table; the six lefts place red, green and blue
    // inside the RGB box's span from 0 to 92, and the other three inside the HSB box from 100.
    TColorBar** bars[] = {&FRedBar, &FGreenBar, &FBlueBar, &FHueBar, &FSatBar, &FBrightBar};
    const int lefts[] = {6, 35, 64, 106, 135, 164};
    for (int i = 0; i < 6; ++i) {
        TColorBar* bar = new TColorBar;
        bar->SetBounds(lefts[i], 12, 24, 124);
        bar->SetParent(this);
        *bars[i] = bar;
    }
    // The shifts 0, 8 and 16 pick the red, green and blue byte of FColor's 0x00BBGGRR layout.
    FRedBar->OnChange = [this](TWinControl*) { rgbBarChanged(0, FRedBar); };
    FGreenBar->OnChange = [this](TWinControl*) { rgbBarChanged(8, FGreenBar); };
    FBlueBar->OnChange = [this](TWinControl*) { rgbBarChanged(16, FBlueBar); };
    FHueBar->OnChange = [this](TWinControl*) {
        // Bar positions 0..255 map to hue 0..360: position 255 gives 360, and position 128 gives
        // about 180.7.
        FHue = float(FHueBar->Position() * 360) / 255;
        hsbBarChanged();
    };
    FSatBar->OnChange = [this](TWinControl*) {
        FSaturation = float(FSatBar->Position()) / 255;
        hsbBarChanged();
    };
    FBrightBar->OnChange = [this](TWinControl*) {
        FBrightness = float(FBrightBar->Position()) / 255;
        hsbBarChanged();
    };
    // Fills the positions and gradients from the initial FColor before any gamma tables are set.
    UpdateBars();
}

THSBRGBPanel::~THSBRGBPanel()
{
    // Each bar and box is detached from its parent before it is deleted.
    for (TWinControl* c : {static_cast<TWinControl*>(FRedBar), static_cast<TWinControl*>(FGreenBar),
                           static_cast<TWinControl*>(FBlueBar), static_cast<TWinControl*>(FHueBar),
                           static_cast<TWinControl*>(FSatBar), static_cast<TWinControl*>(FBrightBar),
                           static_cast<TWinControl*>(FRGBBox), static_cast<TWinControl*>(FHSBBox)}) {
        c->SetParent(nullptr);
        delete c;
    }
}

void THSBRGBPanel::SetHSB(float h, float s, float b)
{
    storeHSB(h, s, b);
    // FColor follows the new triple so that the RGB bars agree with the HSB ones.
    FColor = packedHsb(h, s, b);
    UpdateBars();
    RepaintGradients();
}

void THSBRGBPanel::SetGammaTables(const GammaTables* tables)
{
    FGammaTables = tables;
    // The gradients are rebuilt with the new tables but are not repainted here.
    UpdateBars();
}

void THSBRGBPanel::UpdateBars()
{
    FRedBar->SetPosition(int(FColor & 0xFF));
    FGreenBar->SetPosition(int((FColor >> 8) & 0xFF));
    FBlueBar->SetPosition(int((FColor >> 16) & 0xFF));
    FHueBar->SetPosition(huePosition());
    FSatBar->SetPosition(int(FSaturation * 255));
    FBrightBar->SetPosition(int(FBrightness * 255));
    const GammaTables* t = FGammaTables;
    float h = 0, s = 0, b = 0;
    // Each bar's 256 entries show the colour with that bar's own component swept from its low end
    // to its high end and the other components held; for FColor 0x0000FF the green bar runs from
    // 0x0000FF at entry 0 to 0x00FFFF at entry 255.
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t u = std::uint32_t(i);
        FRedBar->FColors[i] = TColor(colorpick::mapBgr((FColor & 0xFFFF00) | u, t));
        FGreenBar->FColors[i] = TColor(colorpick::mapBgr((FColor & 0xFF00FF) | u << 8, t));
        FBlueBar->FColors[i] = TColor(colorpick::mapBgr((FColor & 0x00FFFF) | u << 16, t));
        FHueBar->FColors[i] = TColor(colorpick::mapBgr(packedHsb(h, FSaturation, FBrightness), t));
        FSatBar->FColors[i] = TColor(colorpick::mapBgr(packedHsb(FHue, s, FBrightness), t));
        FBrightBar->FColors[i] = TColor(colorpick::mapBgr(packedHsb(FHue, FSaturation, b), t));
        // The hue steps by 359/255, so it runs 0..359 over the entries; saturation and brightness
        // step by 1/255 and reach 1 at entry 255.
        h += 1.4078431f;
        s += 0.003921569f;
        b += 0.003921569f;
    }
}

void THSBRGBPanel::RepaintGradients()
{
    for (TColorBar* bar : {FRedBar, FGreenBar, FBlueBar, FHueBar, FSatBar, FBrightBar})
        bar->RepaintGradient();
}

void THSBRGBPanel::rgbBarChanged(int shift, TColorBar* bar)
{
    // Clears the bar's byte and puts its position there: green at 0x80 into 0x0000FF gives
    // 0x0080FF.
    FColor = (FColor & ~(0xFFu << shift)) | std::uint32_t(bar->Position()) << shift;
    if (FColor == 0xFFFFFF) {
        // White has no hue of its own: the one chosen before stays.
        FSaturation = 0;
        FBrightness = 1;
    } else {
        float r, g, b;
        unpackRgb(FColor, r, g, b);
        // Hue, saturation and brightness are all recomputed from the new RGB, so the HSB bars
        // follow.
        rgbToHsv(r, g, b, FHue, FSaturation, FBrightness);
    }
    UpdateBars();
    RepaintGradients();
    if (OnChange)
        OnChange(this);
}

void THSBRGBPanel::hsbBarChanged()
{
    FColor = packedHsb(FHue, FSaturation, FBrightness);
    UpdateBars();
    RepaintGradients();
    if (OnChange)
        OnChange(this);
}

void THSBRGBPanel::Paint()
{
    TCustomPanel::Paint();
    // Paint only re-syncs the bar positions, and only when one of them disagrees with the stored
    // triple; the gradients are left as they are.
    const std::uint32_t v = hsvToRgbPacked(FHue, FSaturation, FBrightness);
    if (FRedBar->Position() != int(v & 0xFF) || FGreenBar->Position() != int((v >> 8) & 0xFF) ||
        FBlueBar->Position() != int((v >> 16) & 0xFF) || FHueBar->Position() != huePosition() ||
        FSatBar->Position() != int(FSaturation * 255) || FBrightBar->Position() != int(FBrightness * 255))
        UpdateBars();
}
