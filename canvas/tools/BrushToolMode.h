// BrushToolMode: base of the tools that work with a brush, with the tip outline under the pointer
// and the line of the line style.
#pragma once
#include "canvas/overlay/OverlayObject.h"
#include "canvas/tools/ToolMode.h"

#include "libs/GCL/GFunctor.h"
#include "toolpanels/PaintToolModeDlg.h"

#include <functional>

class BrushSrv;

namespace PM {
class Layer;
}

class BrushToolMode : public ToolMode {
public:
    BrushToolMode();
    ~BrushToolMode() override;

    bool usesBrush() const override { return true; }
    // Painting near the border must not scroll the picture under the stroke.
    bool autoScroll(bool) const override { return false; }
    void mouseLeaveWindow(PictureWindow*) override { outline_.setVisible(false); }
    // Names the brush in the template combo, watches it for edits and outlines it.
    void brushChanged() override;

    // The combo shows the template's name with "*": the brush differs from its template now.
    void onBrushEdited(PM::Brush* brush);
    // Takes a copy of the template of that name; nothing when there is none.
    void selectTemplate(const GString& name);

    BrushOutlineOvOb& outline() { return outline_; }
    LineOvOb& line() { return line_; }

    // One segment of a stroke between picture points through the picture's paintLine into its
    // current layer (mode: 0 paint, 1 erase, 2 add to and 3 subtract from the selection), which
    // renders the layer's effect where the dabs fell and records the points for the undo step;
    // the area then waits for a repaint.
    static void paintLine(PM::Picture& picture, PM::Brush& brush, GPoint from, GPoint to, int mode);

protected:
    // The panel with the template combo, made by the subclass; null for none. A panel made after
    // the tool took or edited its brush shows that brush's template as one made before would.
    void setTemplatePanel(PaintToolModeDlg* panel);
    // What the panel asks about the service's templates: their names, applying one, and its
    // listener for changes of the list, which the panel takes off when it goes.
    PaintToolModeDlg::BrushTemplates brushTemplates();
    // The picture window's 5 ms stroke refresh, which dabs again at the resting pointer by the
    // brush's flow rate while a button is held.
    static void setStrokeRefresh(PictureWindow* frame, bool on);
    // Starts with a copy of the service's template at the index; without a brush service the
    // tool has no brush and stays idle. An index beyond the templates raises std::out_of_range.
    void takeStartTemplate(int index);

    GPoint lastPoint_;

private:
    // The service changed its list: the panel lists it again.
    void templatesChanged(BrushSrv* service);
    void stopWatching();
    // The template text of the brush, kept for a panel made later.
    void showTemplateText(const GString& text);

    BrushOutlineOvOb outline_;
    LineOvOb line_;
    PaintToolModeDlg* templatePanel_ = nullptr;
    GString templateText_;
    bool templateTextSet_ = false;
    GFunctor1_void<BrushToolMode, BrushSrv*> templatesChanged_{this, &BrushToolMode::templatesChanged};
    std::function<void()> panelListener_;
    BrushSrv* watched_ = nullptr;
};
