// SelLassoToolMode: selects along a free, polygon or magnetic lasso path.
#include "canvas/tools/SelLassoToolMode.h"

#include "canvas/PictureWindow.h"
#include "canvas/Shell.h"
#include "canvas/frame/PicFrame.h"
#include "canvas/session/ModalSessions.h"
#include "model/picture/Picture.h"
#include "toolpanels/AreaToolPanels.h"

namespace {

// Forwards mouse and key input to a lasso modal session that the first left press opens on the
// picture. session_ and sessionPicture_ mark the running lasso; clearSession resets both. Every
// point is snapped to a pixel corner before the session sees it. Double-click or Enter end the
// session with mode 1, Escape with mode 2, and moves or releases over another picture's window are
// not passed on.
constexpr uint8_t lassoSessionKind = 9;
constexpr uint8_t leftHeld = 8;
constexpr int keyBackspace = 8;
constexpr int keyEnter = 13;
constexpr int keyEscape = 27;
constexpr int keyDelete = 46;

} // namespace

SelLassoToolMode::SelLassoToolMode()
    : panel_([this] { return std::make_unique<SelLassoToolModeDlg>([this](bool magnetic) { setMagnetic(magnetic); }); })
{
    // The path overlay is shown from the start; the preview overlay keeps its own default.
    path_.setVisible(true);
    ownOverlays().push_back(&path_);
    ownOverlays().push_back(&preview_);
}

SelLassoToolMode::~SelLassoToolMode()
{
    // A lasso still running ends with its picture; it must not call back into this tool.
    if (sessionPicture_ && session_ && sessionPicture_->findModalSession(lassoSessionKind) == session_)
        sessionPicture_->endModalSession(2);
}

ToolParamsDlg* SelLassoToolMode::optionPanel()
{
    return panel_.get();
}

int SelLassoToolMode::selectionMode() const
{
    return panel_->selectionMode();
}

bool SelLassoToolMode::autoScroll(bool leftButtonDown) const
{
    if (leftButtonDown)
        return false;
    const PictureWindow* window = Shell::activeWindow();
    const PM::Picture* picture = window ? window->picture() : nullptr;
    return picture && picture->findModalSession(lassoSessionKind) != nullptr;
}

void SelLassoToolMode::clearSession()
{
    session_ = nullptr;
    sessionPicture_ = nullptr;
}

void SelLassoToolMode::setMagnetic(bool magnetic)
{
    // Setting the same value does nothing, so the panel is not latched again.
    if (magnetic == magnetic_)
        return;
    magnetic_ = magnetic;
    panel_->latchVariant(magnetic);
    // A running session is switched as well.
    if (session_)
        session_->setMagnetic(magnetic);
}

void SelLassoToolMode::mouseDown(PictureWindow* frame, const GPoint& w, const GPoint& p, uint8_t, int button)
{
    PM::Picture* picture = frame ? frame->picture() : nullptr;
    if (button != 0 || !picture)
        return;
    // Snapping happens before the branch, so both the starting point and every added point lie on
    // pixel corners.
    const GPoint snapped = snapToPixelCorner(*frame, w, p);
    // While a lasso runs, each left press adds one more point, even over an object.
    if (session_) {
        session_->addPoint(frame, snapped);
        return;
    }
    if (pickObject(picture, p)) {
        endStroke();
        return;
    }
    // The session is recorded before the start call; if the picture refuses it, clearSession
    // forgets it and begin is never called.
    auto* session = new PM::LassoToolModalSession(frame, picture);
    session_ = session;
    sessionPicture_ = picture;
    if (!picture->startModalSession(session)) {
        clearSession();
        return;
    }
    session->begin(this, snapped, magnetic_);
}

void SelLassoToolMode::mouseMove(PictureWindow* frame, const GPoint& w, const GPoint& p, uint8_t shift)
{
    showStatus(positionText(p));
    // Moves reach the session only on its own picture; other windows just get the area cursor.
    if (session_ && frame && frame->picture() == sessionPicture_) {
        showCursor(-3);
        session_->moveTo(frame, snapToPixelCorner(*frame, w, p), (shift & leftHeld) != 0);
    } else {
        showAreaCursor(frame ? frame->picture() : nullptr, p);
    }
}

void SelLassoToolMode::mouseUp(PictureWindow* frame, const GPoint& w, const GPoint& p, uint8_t, int button)
{
    if (button == 1) {
        if (auto* picFrame = dynamic_cast<TPicFrame*>(frame))
            picFrame->ShowObjectPopup(w, false);
        return;
    }
    if (button == 0 && session_ && frame && frame->picture() == sessionPicture_)
        session_->release(frame, snapToPixelCorner(*frame, w, p));
}

void SelLassoToolMode::dblClick(PictureWindow*, const GPoint&, const GPoint&)
{
    // A double-click applies the lasso the same way Enter does.
    if (session_ && sessionPicture_)
        sessionPicture_->endModalSession(1);
}

bool SelLassoToolMode::keyDown(PictureWindow* frame, const ToolKey& key)
{
    if (!session_ || !sessionPicture_)
        return false;
    switch (key.code) {
    case keyBackspace:
    case keyDelete:
        session_->removeLastAnchor(frame);
        return true;
    case keyEnter:
        sessionPicture_->endModalSession(1);
        // Enter also repaints the whole window so the applied selection shows.
        if (frame)
            frame->invalidateAll();
        return true;
    case keyEscape:
        sessionPicture_->endModalSession(2);
        return true;
    default:
        return false;
    }
}

bool SelLassoToolMode::keyUp(PictureWindow*, const ToolKey&)
{
    // Any key release lets the session resume; false leaves the key to other handlers.
    if (session_)
        session_->resumeSearch();
    return false;
}
