// The fast preview window.
#include "effects/framework/TPreviewBoxDlg.h"

#include "effects/framework/EffectProvider.h"
#include "effects/framework/InternEffect.h"
#include "effects/framework/InternEffectPanel.h"
#include "effects/framework/TEffectParameterDlg.h"
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GCanvas.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GuiContext.h"
#include "model/picture/Layer.h"
#include "platform/vcl/NonClient.h"
#include "ui/controls/PreviewBox.h"

#include <algorithm>

namespace {
constexpr int kCaptionId = 49988;
constexpr int kOkTextId = 49860;
constexpr int kCancelTextId = 49185;
constexpr int kButtonWidth = 73;
constexpr int kButtonHeight = 25;
constexpr int kEscape = 27;
} // namespace

// Nothing here frees the copy by hand. effect_ owns it from the initializer list on. If a later
// step throws, the members already built are destroyed, and that deletes the copy.
TPreviewBoxDlg::TPreviewBoxDlg(TForm* owner, TEffectParameterDlg* requester, PM::Effect* effectCopy, PM::Layer* layer)
    : ResizeSkinForm(owner, true), requester_(requester), object_(layer), effect_(effectCopy)
{
    SetFormStyle(fsStayOnTop);
    // The box is created before anything else refers to it: both the write lock below and
    // SetupForEffect use it.
    previewBox_ = std::make_unique<TPreviewBoxEx3>(this);
    SetCaption(LoadRStrG(kCaptionId));
    effect_->disableProgress();
    // The copy's own parameter panel is moved into this window. FormResize then places it to the
    // right of the box.
    InternEffectPanel* panel = effect_->panel();
    if (panel) {
        panel->SetParent(this);
        panel->SetVisible(true);
    }
    // The provider wraps the copy and is handed to the box in SetupForEffect.
    provider_ = std::make_unique<EffectProvider>(effect_.get());
    // The panel writes the copy's parameters while the box's thread applies it.
    if (auto* intern = dynamic_cast<InternEffect*>(effect_.get())) {
        TPreviewBoxEx3* box = previewBox_.get();
        // The lambda holds a raw pointer to the box and returns the box's own LockMaps().
        intern->setParamWriteLock([box] { return box->LockMaps(); });
    }

    okButton_ = std::make_unique<GcButton>(nullptr);
    okButton_->setCaption(LoadRStrG(kOkTextId));
    // These bounds hold only until FormResize at the end of the constructor moves both buttons
    // below the panel.
    okButton_->setBounds(46, 256, kButtonWidth, kButtonHeight);
    okButton_->setOnClick(new GFunctor1_void<TPreviewBoxDlg, GcButton*>(this, &TPreviewBoxDlg::okClicked));
    okButton_->setParentWindow(this);
    cancelButton_ = std::make_unique<GcButton>(nullptr);
    cancelButton_->setCaption(LoadRStrG(kCancelTextId));
    cancelButton_->setBounds(138, 256, kButtonWidth, kButtonHeight);
    // Pressing the key code bound here clicks Cancel.
    cancelButton_->setKeyCode(kEscape);
    cancelButton_->setOnClick(new GFunctor1_void<TPreviewBoxDlg, GcButton*>(this, &TPreviewBoxDlg::cancelClicked));
    cancelButton_->setParentWindow(this);

    OnClose = [this](TWinControl*, TCloseAction& action) { FormClose(action); };
    // A key already marked handled is left alone. Otherwise Escape ends the preview unaccepted,
    // just as Cancel does.
    OnShortCut = [this](TMessage& msg, bool& handled) {
        if (!handled && msg.Msg == WM_KEYDOWN && msg.WParam == kEscape) {
            handled = true;
            end(false);
        }
    };

    // The designed size, held to the size limits; the box is set up at the size the layout
    // gives it, so that its first render is not thrown away by a resize.
    SetFormSize(GSize(739, 312));
    // With no panel the box takes the whole client width.
    const int panelWidth = panel ? panel->Width() : 0;
    // The view width is the client width less the panel width, clamped at 0. For example, a client
    // area 720 wide with a panel 200 wide gives a box 520 wide.
    previewBox_->SetupForEffect(GRect(0, 0, layer->width() - 1, layer->height() - 1), layer->pixMap(true),
                                layer->effectMask(), layer->fxMixTransparency(), int8_t(layer->fxMixOp()),
                                provider_.get(), std::max(0, GetSkinClientWidth() - panelWidth),
                                GetSkinClientHeight(), 0, 0);
    // The box already has the size FormResize computes, so this call only places the panel and the
    // buttons.
    FormResize();
    // It opens over the main window, where the picture being worked on is.
    PlaceOnMainWindow();
}

TPreviewBoxDlg::~TPreviewBoxDlg()
{
    // Both handlers capture this, so they are dropped before any member is destroyed.
    OnClose = nullptr;
    OnShortCut = nullptr;
    // The provider and the copy the box renders with are still alive while the box is deleted.
    previewBox_.reset();
    provider_.reset();
    effect_.reset();
    okButton_.reset();
    cancelButton_.reset();
}

void TPreviewBoxDlg::RequestRender()
{
    previewBox_->RequestRender();
}

// FormResize dereferences both buttons unchecked. It must not run from a resize that comes during
// construction, before cancelButton_ exists.
void TPreviewBoxDlg::Resize()
{
    ResizeSkinForm::Resize();
    if (cancelButton_)   // made last: the window is built
        FormResize();
}

void TPreviewBoxDlg::FormResize()
{
    const int clientWidth = GetSkinClientWidth();
    const int clientHeight = GetSkinClientHeight();
    // If the copy is already gone, the layout proceeds as if there were no panel.
    InternEffectPanel* panel = effect_ ? effect_->panel() : nullptr;
    const int w = panel ? panel->Width() : 0;
    const int h = panel ? panel->Height() : 0;
    // A panel wider than the client area leaves a box 0 wide rather than a negative width.
    const int boxWidth = std::max(0, clientWidth - w);
    // SetViewSize is called only when the box's size actually differs from the computed one.
    if (previewBox_->Width() != boxWidth || previewBox_->Height() != clientHeight)
        previewBox_->SetViewSize(boxWidth, clientHeight);
    // Example: client height 312, panel height 220, buttons 25 high give panelTop (312 + 5 - 220 -
    // 25) / 2 = 36. The buttons then sit at 36 + 220 + 5 = 261.
    const int panelTop = (clientHeight + 5 - h - okButton_->getHeight()) / 2;
    if (panel)
        panel->SetBounds(boxWidth, panelTop, w, h);
    // Example: client width 739, panel 200 wide, so the box is 539 wide. OK goes at 539 + (200 -
    // 151) / 2 = 563, and Cancel at 563 + 73 + 5 = 641.
    const int okLeft = boxWidth + (w - (okButton_->getWidth() + cancelButton_->getWidth() + 5)) / 2;
    okButton_->setPosition(okLeft, panelTop + h + 5);
    cancelButton_->setPosition(okLeft + okButton_->getWidth() + 5, panelTop + h + 5);
}

void TPreviewBoxDlg::Dispose()
{
    // disposing_ must be set before Close(), so that FormClose answers caFree instead of caNone.
    disposing_ = true;
    requester_ = nullptr;
    Close();
}

// The maximum is never below the minimum. A 640 x 480 work area yields limits of exactly 700 x
// 500.
GSizeConstraints TPreviewBoxDlg::GetSizeLimits()
{
    const TRect screen = GetWorkArea();
    return GSizeConstraints(kMinWidth, kMinHeight, std::max(kMinWidth, int(screen.Width())),
                            std::max(kMinHeight, int(screen.Height())));
}

// The whole client rectangle is filled with the panel colour; the fill's result is ignored.
void TPreviewBoxDlg::PaintClient(GCanvas* canvas)
{
    (void)canvas->fillRect(GetSkinClientRect(), guiContext().panelColor);
}

void TPreviewBoxDlg::FormClose(TCloseAction& action)
{
    if (disposing_) {
        // Freed after the message that ended it, never under its own handlers.
        action = caFree;
        return;
    }
    // The close box cancels; the requester then disposes of the window.
    action = caNone;
    end(false);
}

void TPreviewBoxDlg::okClicked(GcButton*)
{
    end(true);
}

void TPreviewBoxDlg::cancelClicked(GcButton*)
{
    end(false);
}

void TPreviewBoxDlg::end(bool accept)
{
    // The window never closes itself here. What happens next is up to endPreviewBox. After
    // Dispose, requester_ is null and this does nothing.
    if (requester_)
        requester_->endPreviewBox(accept);
}
