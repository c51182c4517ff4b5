// The panel of the gradient map.
#include "effects/colour/TFxColorGradientDlg.h"

#include "effects/colour/FxColorGradient.h"

#include "libs/GCL/GStringTable.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"

// Builds two caption rows and the reverse check box through build(), then adds the gradient button
// and the mode list by hand, so their handlers below are the only ones this panel sets itself.
TFxColorGradientDlg::TFxColorGradientDlg(TForm* owner, FxColorGradient* fx) : InternEffectPanel(owner, fx), fx_(fx)
{
    build(208, 103,
          {
              PanelRow::label({16, 8}, 49486),
              PanelRow::label({8, 80}, 49434),
              PanelRow::checkBox({16, 56, 113, 17}, fx->reverse, 50135),
          });
    // Both captions stand as their texts are.
    Label(0)->SetCaption(LoadRStrG(49486).c_str());
    Label(1)->SetCaption(LoadRStrG(49434).c_str());

    gradientButton_ = std::make_unique<TBitBtn>();
    gradientButton_->SetParent(this);
    gradientButton_->SetBounds(8, 24, 140, 25);
    // PickGradient works on a signed table, so the map is copied into one and copied back entry by
    // entry after the chooser returns, whether it changed or not; the stored map is then redrawn
    // on the button and a new preview is asked for.
    gradientButton_->OnClick = [this](TWinControl*) {
        std::array<uint32_t, 256> m = fx_->map();
        int32_t table[256];
        for (size_t i = 0; i < 256; ++i)
            table[i] = int32_t(m[i]);
        PickGradient(table);
        for (size_t i = 0; i < 256; ++i)
            m[i] = uint32_t(table[i]);
        fx_->setMap(m);
        drawGradient();
        ParamsChanged();
    };

    modeBox_ = std::make_unique<TComboBox>();
    modeBox_->SetParent(this);
    modeBox_->SetBounds(96, 76, 105, 21);
    // As a drop-down list, the box can only take one of its listed entries, so ItemIndex is the
    // mode number stored below.
    modeBox_->SetStyle(csDropDownList);
    modeBox_->Items().SetText(LoadRStrG(49559).c_str());
    modeBox_->OnChange = [this](TWinControl*) {
        // Set while UpdateControls writes the stored mode into the box, so that a change made by
        // code is not stored back and asks for no preview.
        if (updating_)
            return;
        fx_->mode = modeBox_->ItemIndex();
        ParamsChanged();
    };
}

// Clearing the handler stops a change raised while the controls are torn down from reaching this
// half-destroyed panel.
TFxColorGradientDlg::~TFxColorGradientDlg()
{
    if (modeBox_)
        modeBox_->OnChange = nullptr;
}

// The base rows are refreshed first; then the swatch is redrawn from the current map and the mode
// is shown under the updating_ guard.
void TFxColorGradientDlg::UpdateControls()
{
    InternEffectPanel::UpdateControls();
    drawGradient();
    updating_ = true;
    modeBox_->SetItemIndex(fx_->mode);
    updating_ = false;
}

// Every second entry, one column each; transparent entries show over an 8 x 8 checkerboard.
void TFxColorGradientDlg::drawGradient()
{
    const std::array<uint32_t, 256> m = fx_->map();
    // 128 columns take the even entries 0, 2, …, 254, so the odd entries are never drawn.
    for (int i = 0; i < 128; ++i) {
        const uint32_t e = m[size_t(2 * i)];
        const uint32_t a = e >> 24;
        // Bytes 0 and 2 of the entry change places before DisplayColor, giving the 0x00RRGGBB
        // order of Swatch(); the top byte is kept apart as a.
        const uint32_t c = DisplayColor((e & 0xFF) << 16 | (e & 0xFF00) | ((e >> 16) & 0xFF));
        for (int y = 0; y < 16; ++y) {
            // Bit 3 of the column flips every 8 columns and y >= 8 flips the lower half; their XOR
            // gives 8 x 8 squares, e.g. column 8, row 0 is light.
            const bool light = ((i & 8) != 0) != (y >= 8);
            const uint32_t k = light ? 255 : 136;
            uint32_t out = 0;
            for (int shift : {0, 8, 16})
                out |= (((255 - a) * ((c >> shift) & 0xFF) + a * k) / 255) << shift;
            swatch_[y * 128 + i] = out;
        }
    }
    swatch_[15 * 128] = 0xF0F0F0u;
    TBitmap glyph;
    glyph.SetPixelFormat(pf24bit);
    glyph.SetSize(128, 16);
    for (int y = 0; y < 16; ++y) {
        auto* row = static_cast<uint8_t*>(glyph.ScanLine(y));
        for (int x = 0; x < 128; ++x) {
            const uint32_t c = swatch_[y * 128 + x];
            // A 24-bit scan line holds blue, green, red in that order, so the low byte of
            // 0x00RRGGBB goes first.
            row[3 * x] = uint8_t(c);
            row[3 * x + 1] = uint8_t(c >> 8);
            row[3 * x + 2] = uint8_t(c >> 16);
        }
    }
    gradientButton_->SetGlyph(glyph);
}
