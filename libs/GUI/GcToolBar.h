// Skinned tool bars and the panels of the main window that hold them.
#pragma once
#include "libs/GUI/GcPanel.h"

class GSkin;

// A row or column of picture buttons between end pieces, over a gradient, with dividers between
// the buttons. Vertical when its parent lies in the West or East region of a border layout.
class GcToolBar : public GcContainer {
public:
    // skin stays the caller's.
    GcToolBar(GcComponent* owner, GSkin* skin);
    bool isHorizontal() const;
    GSize getPreferredSize() override;
    void paintOverlay(GCanvas* canvas) override;
    // Places the children along the bar; sizes nothing.
    void doLayout() override;

    // A child whose tag has this bit gets no divider before it.
    static constexpr int NoDividerTag = 2;

private:
    // The snippet's width or height, 0 when the skin lacks it.
    int snippetWidth(const char* name) const;
    int snippetHeight(const char* name) const;

    GSkin* skin;
};

// Children in a row.
class GcToolBarPanel : public GcPanel {
public:
    explicit GcToolBarPanel(GcComponent* owner);
};

// Children in a column.
class GcToolWinPanel : public GcPanel {
public:
    explicit GcToolWinPanel(GcComponent* owner);
};

// The row of main tool bars, with one extra component kept at the right end.
class GcMainToolBarPanel : public GcToolBarPanel {
public:
    explicit GcMainToolBarPanel(GcComponent* owner) : GcToolBarPanel(owner) {}
    // The component (already a child of the panel) placed 91 pixels from the right edge, never
    // over the bars before it; null for none.
    void setNewsPanel(GcComponent* panel);
    GSize getPreferredSize() override;
    void doLayout() override;

private:
    GcComponent* newsPanel = nullptr;
};
