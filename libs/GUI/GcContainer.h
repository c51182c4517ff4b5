// GcContainer: a component that holds child components and plain window controls and lets a
// layout manager place them; BorderLayout and FlowLayout.
#pragma once
#include "libs/GCL/GVector.h"
#include "libs/GUI/GcComponent.h"

class GcContainer;

using GcComponentVector = GVector<GcComponent*>;
using WinControlVector = GVector<TWinControl*>;

// Computes a container's preferred size and places its visible children. Managers read only the
// child list and each visible child's preferred size, constraints and height-for-width answers,
// and place children with setBounds; invisible children take no part.
class GLayoutManager {
public:
    GLayoutManager() = default;
    virtual ~GLayoutManager() = default;
    GLayoutManager(const GLayoutManager&) = delete;
    GLayoutManager& operator=(const GLayoutManager&) = delete;

    virtual GSize preferredLayoutSize(GcContainer* container) = 0;
    virtual int widthForHeight(GcContainer* container, int height) = 0;
    virtual int heightForWidth(GcContainer* container, int width) = 0;
    virtual void layoutContainer(GcContainer* container) = 0;
    virtual bool saveToXml() { return true; }
    // Reads the manager's attributes from its Layout element.
    virtual bool loadFromXml(const TiXmlElement*) { return true; }
};

// Five regions by each child's border region: 0 West, 1 North, 2 East, 3 South, 4 Center. Of two
// visible children in one region the later one takes it. No gaps.
class BorderLayout : public GLayoutManager {
public:
    GSize preferredLayoutSize(GcContainer* container) override;
    int widthForHeight(GcContainer* container, int height) override;
    // Not supported: reported, and 0.
    int heightForWidth(GcContainer* container, int width) override;
    void layoutContainer(GcContainer* container) override;
};

// One row (orientation 0) or one column (1) of the visible children in child order, without
// wrapping, with gaps before, between and after them along the run and on both sides across it.
// Each child keeps its own length along the run and is stretched across it within its limits.
class FlowLayout : public GLayoutManager {
public:
    enum : std::int8_t { Horizontal = 0, Vertical = 1 };
    enum : std::int8_t { Start = 0, End = 1, Centre = 2 };

    FlowLayout(std::int8_t orientation = Horizontal, std::int8_t horizontalAlignment = Start,
               std::int8_t verticalAlignment = Start, int hgap = 0, int vgap = 0);
    GSize preferredLayoutSize(GcContainer* container) override;
    int widthForHeight(GcContainer* container, int height) override;
    int heightForWidth(GcContainer* container, int width) override;
    void layoutContainer(GcContainer* container) override;
    // "orientation" ("horizontal" or "vertical"; other text is reported and ignored), "hgap"
    // and "vgap" (read as C atol reads them).
    bool loadFromXml(const TiXmlElement* element) override;

    std::int8_t getOrientation() const { return orientation; }
    int getHgap() const { return hgap; }
    int getVgap() const { return vgap; }

private:
    enum class Mode { Preferred, WidthForHeight, HeightForWidth };
    GSize measure(GcContainer* container, Mode mode, int given);

    std::int8_t orientation;
    std::int8_t horizontalAlignment;
    std::int8_t verticalAlignment;
    int hgap;
    int vgap;
};

class GcContainer : public GcComponent {
public:
    // Takes ownership of layout (may be null).
    GcContainer(GcComponent* owner, GLayoutManager* layout);
    // Detaches the children's and controls' windows first, so that they do not go with this
    // container's window; the children are deleted by their owner.
    ~GcContainer() override;

    // False for the container itself or a child already present; relays out for a visible child.
    bool add(GcComponent* child);
    // As add, at the given place among the children (at the end when past it).
    bool insert(std::size_t index, GcComponent* child);
    // False when not a child; hides it, detaches it and relays out when it was visible.
    bool remove(GcComponent* child);
    bool addControl(TWinControl* control);
    bool removeControl(TWinControl* control);
    const GcComponentVector& getChildren() const { return children; }
    const WinControlVector& getControls() const { return controls; }

    GLayoutManager* getLayout() const { return layout; }
    void setLayout(GLayoutManager* manager);
    void setAutoLayout(bool on);
    void setSizeFixed(bool fixed);
    bool isAutoLayout() const { return autoLayout; }
    bool isSizeFixed() const { return sizeFixed; }
    // Automatic layout is on here and in every container above, and the top one sits on a window.
    bool isLayoutActive() const;
    virtual void doLayout();

    GSize getPreferredSize() override;
    void setPreferredSize(const GSize& size) override;
    bool hasHeightForWidth() override;
    int widthForHeight(int height) override;
    int heightForWidth(int width) override;
    void setFixedSize(const GSize& size) override;
    void layoutChanged() override;
    void resized() override;
    void enabledChanged() override;
    // The common attributes, then "sizeadaption" ("fixed": the current size becomes the fixed
    // preferred size) and the first Layout child element ("BorderLayout" or "FlowLayout").
    [[nodiscard]] bool loadFromXml(const TiXmlElement* element, GDlgCompPtrMap& names) override;

protected:
    friend class GcComponent;
    GLayoutManager* layout;
    GcComponentVector children;
    WinControlVector controls;
    bool sizeFixed = true;
    bool autoLayout = true;
};
