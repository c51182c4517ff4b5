// The lasso session: builds the lasso's outline in the tool's two overlays and selects it.
#include "canvas/session/ControlRules.h"
#include "canvas/session/ModalSessions.h"

#include "canvas/PictureWindow.h"
#include "canvas/frame/PicFrame.h"
#include "canvas/overlay/OverlayObject.h"
#include "canvas/tools/SelLassoToolMode.h"
#include "model/picture/Picture.h"
#include "model/pixels/Selection.h"
#include "model/undo/actions/ActnSelection.h"

#include "libs/GCL/GPolygon.h"
#include "libs/GCL/GStringTable.h"

#include <new>

namespace PM {

namespace {

// Compares coordinates only: merge measures how far a search result agrees with the preview, and
// commit drops runs that end where they began.
bool samePoint(const GPoint& a, const GPoint& b)
{
    return a.x == b.x && a.y == b.y;
}

} // namespace

LassoToolModalSession::LassoToolModalSession(PictureWindow* frame, Picture* picture)
    : ToolModalSession(LoadRStrG(49669)), frame_(frame), picture_(picture)
{
}

LassoToolModalSession::~LassoToolModalSession() = default;

// Only a TPicFrame window captures the mouse; finish releases it under the same test.
bool LassoToolModalSession::start()
{
    if (auto* frame = dynamic_cast<TPicFrame*>(frame_))
        (void)frame->BeginMouseCapture();
    return true;
}

bool LassoToolModalSession::disablesControl(ControlID id) const
{
    return !inControls(id, {{32, 33}, {57, 57}, {98, 103}, {125, 125}});
}

// Without a tool both overlays stay null and the input methods find no path. Each anchor is the
// path index of a fixed corner, so anchor 0 is the first point.
void LassoToolModalSession::begin(SelLassoToolMode* tool, const GPoint& p, bool magnetic)
{
    tool_ = tool;
    path_ = tool ? &tool->pathOverlay() : nullptr;
    preview_ = tool ? &tool->previewOverlay() : nullptr;
    if (!path_ || !preview_)
        return;
    path_->setFrame(frame_);
    preview_->setFrame(frame_);
    magnetic_ = magnetic;
    anchors_.assign(1, 0);
    path_->assign({p});
    preview_->clear();
    // A picture the search cannot map leaves the lasso to clicked points.
    useWire_ = magnetic_ && wire_.init(picture_);
}

// The first point is taken to repeat the path's end, so only the rest is appended and the new end
// becomes an anchor: path [A] and points [A,B,C] give path [A,B,C] and anchor 2.
void LassoToolModalSession::commit(const std::vector<GPoint>& points)
{
    if (points.size() < 2 || samePoint(points.front(), points.back()))
        return;
    path_->appendPoints(points.data() + 1, points.data() + points.size());
    anchors_.push_back(path_->count() - 1);
}

void LassoToolModalSession::commitPreview()
{
    const std::vector<GPoint> points = preview_->points();
    commit(points);
    preview_->clear();
}

// Splices a search result into the preview at the last point both share: preview [P0,P1,P2,P3] and
// result [P0,P1,Q2] give i = 2, a = b = 1 and [P0,P1,Q2]; with nothing shared the result replaces
// the preview.
void LassoToolModalSession::merge(std::unique_ptr<LiveWirePath> result)
{
    if (!result || result->path.empty() || !preview_)
        return;
    const std::vector<GPoint>& rs = result->path;
    const std::vector<GPoint> pv = preview_->points();
    size_t i = 0;
    while (i < pv.size() && i < rs.size() && samePoint(pv[i], rs[i]))
        ++i;
    // The join is the last point both share.
    const size_t a = i > 0 ? i - 1 : 0;
    const size_t b = i > 0 ? i - 1 : 0;
    // A fixed result goes into the path at once; the preview restarts as a search from the new end
    // to the pointer, or as that end alone when the search gives nothing.
    if (result->fixed) {
        const GPoint pointer = pv.empty() ? rs.back() : pv.back();
        commit(rs);
        std::unique_ptr<LiveWirePath> rest = wire_.pathBetween(path_->last(), pointer);
        preview_->assign(rest ? rest->path : std::vector<GPoint>{path_->last()});
        return;
    }
    std::vector<GPoint> merged(pv.begin(), pv.begin() + std::ptrdiff_t(std::min(a, pv.size())));
    merged.insert(merged.end(), rs.begin() + std::ptrdiff_t(b), rs.end());
    preview_->assign(merged);
}

void LassoToolModalSession::addPoint(PictureWindow* frame, const GPoint& p)
{
    if (!path_ || path_->count() == 0)
        return;
    // The close box is about ten window pixels expressed in picture pixels, half-open on each
    // axis: zoom 1 gives h = 11 and zoom 4 gives int(3.5) = 3. No window, or a zoom of zero or
    // less, counts as 1.
    const double zoom = frame && frame->zoom() > 0 ? frame->zoom() : 1.0;
    const int h = int(10.0 / zoom + 1.0);
    const GPoint first = path_->first();
    if (p.x >= first.x - h && p.x < first.x + h && p.y >= first.y - h && p.y < first.y + h) {
        // Ending deletes this session: nothing may follow.
        picture_->endModalSession(1);
        return;
    }
    if (useWire_)
        merge(wire_.finish());
    commitPreview();
}

void LassoToolModalSession::moveTo(PictureWindow*, const GPoint& p, bool leftDown)
{
    if (!path_ || path_->count() == 0)
        return;
    // Dragging seeds the preview with the path's end, then records every position. Without the
    // button the rubber band is the path's end and the pointer, and after that only its last point
    // moves.
    if (leftDown) {
        if (preview_->count() == 0)
            preview_->append(path_->last());
        preview_->append(p);
    } else if (useWire_) {
        merge(wire_.pathTo(p));
        merge(wire_.resume());
    } else if (preview_->count() < 2) {
        preview_->assign({path_->last(), p});
    } else {
        preview_->setLast(p);
    }
}

void LassoToolModalSession::release(PictureWindow*, const GPoint& p)
{
    if (!path_)
        return;
    // The non-magnetic preview restarts as two copies of p, so the next move shifts only the
    // second.
    commitPreview();
    if (useWire_) {
        wire_.setSeed(p);
    } else {
        preview_->append(p);
        preview_->append(p);
    }
}

void LassoToolModalSession::removeLastAnchor(PictureWindow*)
{
    if (!path_ || anchors_.size() < 2) {
        picture_->endModalSession(2);
        return;
    }
    const GPoint former = preview_->count() > 0 ? preview_->last() : path_->last();
    anchors_.pop_back();
    // Anchors are indexes, so +1 keeps the new last corner itself: anchors [0,3,7] become [0,3]
    // and the path keeps points 0 to 3.
    path_->truncate(anchors_.back() + 1);
    if (useWire_) {
        std::unique_ptr<LiveWirePath> back = wire_.pathBetween(path_->last(), former);
        preview_->assign(back ? back->path : std::vector<GPoint>{path_->last(), former});
    } else {
        preview_->assign({path_->last(), former});
    }
}

void LassoToolModalSession::resumeSearch()
{
    if (useWire_)
        merge(wire_.resume());
}

void LassoToolModalSession::setMagnetic(bool magnetic)
{
    // A change of variant ends the session with mode 2, as removeLastAnchor does when nothing is
    // left.
    if (magnetic == magnetic_)
        return;
    magnetic_ = magnetic;
    picture_->endModalSession(2);
}

PictureAction* LassoToolModalSession::finish(bool apply, bool recordUndo)
{
    PictureAction* result = nullptr;
    if (tool_)
        tool_->clearSession();
    if (apply && path_ && path_->count() > 0) {
        // Magnetic, the outline closes along edges: the finished search is fixed, then a path from
        // the end back to the first point is fixed. A plain lasso adds only the preview's end.
        if (useWire_) {
            merge(wire_.finish());
            commitPreview();
            merge(wire_.pathBetween(path_->last(), path_->first()));
            commitPreview();
        } else if (preview_->count() > 0) {
            path_->append(preview_->last());
        }
        GPolygon polygon;
        for (const GPoint& q : path_->points())
            polygon.push_back(q);
        if (picture_ && polygon.size() >= 3) {
            // The step joins the list below this session, which files the result as it stands:
            // the action runs here, while the outline it points to still lives.
            auto* action = new (std::nothrow)
                ActnSelectionPolygon(picture_, uint8_t(tool_ ? tool_->selectionMode() : 0), &polygon);
            const bool done = action && action->prepare() && (recordUndo ? action->toggle() : action->run(false));
            // Only a recorded step is returned; otherwise the action is freed here and the result
            // stays null.
            if (!done || !recordUndo) {
                delete action;
                action = nullptr;
            }
            if (done && frame_)
                frame_->invalidateAll();
            result = action;
        }
    }
    // Clean-up runs whether applied or not, ending the search, the outline and the mouse capture.
    wire_.reset();
    useWire_ = false;
    if (path_)
        path_->clear();
    if (preview_)
        preview_->clear();
    anchors_.clear();
    if (auto* frame = dynamic_cast<TPicFrame*>(frame_))
        (void)frame->EndMouseCapture();
    return result;
}

} // namespace PM
