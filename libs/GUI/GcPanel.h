// Plain panels, a container hosting one window control (GcForm) and the collapsible snap panel.
#pragma once
#include "libs/GUI/GcContainer.h"

// A container whose preferred size is its layout manager's.
class GcPanel : public GcContainer {
public:
    // Takes ownership of layout (may be null).
    GcPanel(GcComponent* owner, GLayoutManager* layout = nullptr);
};

// Hosts one window control (in practice a form) and keeps it filling the container.
class GcForm : public GcContainer {
public:
    // Takes ownership of form; its present size becomes the preferred size.
    GcForm(GcComponent* owner, TWinControl* form);
    ~GcForm() override;
    void doLayout() override;
    // Shows the form and sets its bounds through a size one pixel smaller, so that a form just
    // shown realigns its own controls even when the container's size has not changed.
    void refreshLayout();
    TWinControl* getForm() const { return form; }
    // Gives the form back to the caller, who owns it from then on; the container is empty.
    TWinControl* releaseForm();

private:
    TWinControl* form;
};

class GcSnapPanel;

// The header line of a snap panel; a click on it opens or closes the panel.
class GcSnapPanelHeader : public GcComponent {
public:
    GcSnapPanelHeader(GcComponent* owner, GcSnapPanel* panel);
    void paint(TCanvas* canvas) override;
    void mouseDown(TShiftState shift, const GPoint& p) override;
    void mouseUp(TShiftState shift, const GPoint& p) override;
    void mouseEnter() override;
    void mouseLeave() override;

private:
    GcSnapPanel* panel;
};

// A collapsible section: a header and one content component under it. Created closed.
class GcSnapPanel : public GcContainer {
public:
    // content stays its owner's.
    GcSnapPanel(GcComponent* owner, GcComponent* content);
    ~GcSnapPanel() override;
    void open();
    void close();
    bool isCollapsed() const { return collapsed; }
    GcSnapPanelHeader* getHeader() const { return header; }
    GcComponent* getContent() const { return content; }

private:
    bool collapsed = true;
    GcSnapPanelHeader* header;
    GcComponent* content;
};
