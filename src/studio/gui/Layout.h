#pragma once
// The container widget: places its child widgets by one of four layout types (absolute,
// vertical column, horizontal row, relative to the layout or to named siblings), draws an
// optional background (solid colour, two-colour gradient, image or nine-slice image) and can
// clip its children to its rectangle with the stencil buffer or the scissor test.
//
// A layout's node content size equals its widget size, so its origin is its lower-left corner
// whatever the anchor. Placement happens in the draw pass (the node visit sorts the children
// first) and only when something changed. Main thread only.

#include "engine/GXGeometry.h"
#include "studio/gui/Widget.h"

#include <string>

namespace gx {
class GXDrawNode;
class GXLayerColor;
class GXLayerGradient;
}  // namespace gx

namespace gx::ui {

// Values read from files may lie outside the named ones; they are ints underneath.
enum LayoutBackGroundColorType : int {
    LAYOUT_COLOR_NONE = 0,
    LAYOUT_COLOR_SOLID = 1,
    LAYOUT_COLOR_GRADIENT = 2,
};

enum LayoutType : int {
    LAYOUT_ABSOLUTE = 0,
    LAYOUT_LINEAR_VERTICAL = 1,
    LAYOUT_LINEAR_HORIZONTAL = 2,
    LAYOUT_RELATIVE = 3,
};

enum LayoutClippingType : int {
    LAYOUT_CLIPPING_STENCIL = 0,
    LAYOUT_CLIPPING_SCISSOR = 1,
};

class Layout : public Widget {
public:
    Layout();
    ~Layout() override;

    // Autoreleased new layout; null when init fails.
    static Layout* create();
    // Custom size (0, 0), anchor (0, 0).
    bool init() override;

    void onEnter() override;
    void onExit() override;

    using Widget::addChild;
    // Gives the child the parameter the layout type needs when it has none, and marks the
    // layout for placement.
    void addChild(GXNode* child, int zOrder, int tag) override;
    using Widget::removeChild;
    void removeChild(GXNode* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    // The widget's sort, then the placement when the layout is dirty.
    void sortAllChildren() override;
    void visit() override;

    // The point (world space) lies in (0, 0, width, height) in node space, edges included.
    bool hitTest(const GXPoint& point) override;
    void onSizeChanged() override;
    std::string getDescription() const override;

    virtual void setClippingEnabled(bool enabled);
    virtual bool isClippingEnabled() const { return m_bClippingEnabled; }
    virtual void setLayoutType(LayoutType type);
    virtual LayoutType getLayoutType() const { return m_eLayoutType; }
    // Places the children when the layout is dirty, then clears the flag.
    virtual void doLayout();

    // ---- Background colour ----
    // Nothing when unchanged; otherwise the old layer goes and the new type's layer comes at
    // z order −2. Types other than 0, 1 and 2 make no layer.
    void setBackGroundColorType(LayoutBackGroundColorType type);
    LayoutBackGroundColorType getBackGroundColorType() const { return m_colorType; }
    void setBackGroundColor(const _gxColorRGB& color);
    const _gxColorRGB& getBackGroundColor() const { return m_cColor; }
    void setBackGroundGradientColors(const _gxColorRGB& start, const _gxColorRGB& end);
    const _gxColorRGB& getBackGroundStartColor() const { return m_gStartColor; }
    const _gxColorRGB& getBackGroundEndColor() const { return m_gEndColor; }
    void setBackGroundColorOpacity(unsigned char opacity);
    unsigned char getBackGroundColorOpacity() const { return m_cOpacity; }
    void setBackGroundColorVector(const GXPoint& vector);
    const GXPoint& getBackGroundColorVector() const { return m_alongVector; }
    // The current colour layers (null when the type has none).
    GXLayerColor* getColorRenderer() const { return m_pColorRender; }
    GXLayerGradient* getGradientRenderer() const { return m_pGradientRender; }

    // ---- Background image ----
    // Type 0: an image file; 1: a sprite-frame name; others load nothing. Always centred.
    void setBackGroundImage(const char* fileName, int texType = 0);
    void setBackGroundImageScale9Enabled(bool enabled);
    bool isBackGroundImageScale9Enabled() const { return m_bBackGroundScale9Enabled; }
    void setBackGroundImageCapInsets(const GXRect& capInsets);
    const GXRect& getBackGroundImageCapInsets() const { return m_backGroundImageCapInsets; }
    void setBackGroundImageColor(const _gxColorRGB& color);
    void setBackGroundImageOpacity(unsigned char opacity);
    void removeBackGroundImage();
    const GXSize& getBackGroundImageTextureSize() const { return m_backGroundImageTextureSize; }
    // A plain sprite or a nine-slice sprite; null before an image was set.
    GXNode* getBackGroundImageNode() const { return m_pBackGroundImage; }
    const char* getBackGroundImageFileName() const { return m_strBackGroundImageFileName.c_str(); }

    // ---- Clipping ----
    void setClippingType(LayoutClippingType type);
    LayoutClippingType getClippingType() const { return m_eClippingType; }
    // The layout's world rectangle cut to its clipping layout ancestors, never of negative
    // size; recomputed after enter and size changes.
    const GXRect& getClippingRect();
    // The stencil shape node while stencil clipping is on, else null.
    GXDrawNode* getClippingStencil() const { return m_pClippingStencil; }
    bool isLayoutDirty() const { return m_bDoLayoutDirty; }
    // The children are placed again in the next draw pass.
    void requestDoLayout() { m_bDoLayoutDirty = true; }

    // The stencil bits of the GL surface, queried when stencil clipping is first switched on
    // (−1 before).
    static int stencilBits();

    Widget* newCloneInstance() override;
    // Background, layout type and clipping from a layout model (the background image's own
    // colour and opacity stay); a model that is not a layout gives nothing.
    void copyOwnProperties(Widget* model) override;

protected:
    void supplyMissingLayoutParameter(Widget* child);
    void addBackGroundImage();
    void setStencilClippingSize();
    void stencilClippingVisit();
    // The nearest enclosing clipping layout; whether this one handles the scissor test itself.
    void findClippingParent();
    void scissorClippingVisit();

    void doLinearVertical();
    void doLinearHorizontal();
    void doRelative();
    // Where a child with a relative parameter goes: against the layout, or beside its partner.
    GXPoint relativePosition(Widget* child, const RelativeLayoutParameter* parameter, Widget* partner) const;

    bool m_bClippingEnabled = false;
    bool m_bBackGroundScale9Enabled = false;
    GXNode* m_pBackGroundImage = nullptr;
    std::string m_strBackGroundImageFileName;
    GXRect m_backGroundImageCapInsets;
    LayoutBackGroundColorType m_colorType = LAYOUT_COLOR_NONE;
    int m_eBGImageTexType = 0;
    GXLayerColor* m_pColorRender = nullptr;
    GXLayerGradient* m_pGradientRender = nullptr;
    _gxColorRGB m_cColor = gxWHITE;
    _gxColorRGB m_gStartColor = gxWHITE;
    _gxColorRGB m_gEndColor = gxWHITE;
    GXPoint m_alongVector{0.0f, -1.0f};
    unsigned char m_cOpacity = 255;
    GXSize m_backGroundImageTextureSize;
    LayoutType m_eLayoutType = LAYOUT_ABSOLUTE;
    LayoutClippingType m_eClippingType = LAYOUT_CLIPPING_STENCIL;
    GXDrawNode* m_pClippingStencil = nullptr;
    bool m_bHandleScissor = false;
    GXRect m_clippingRect;
    Layout* m_pClippingParent = nullptr;
    bool m_bDoLayoutDirty = true;
    bool m_bClippingRectDirty = true;
    _gxColorRGB m_backGroundImageColor = gxWHITE;
    unsigned char m_backGroundImageOpacity = 255;
};

}  // namespace gx::ui
