/*
 * Turns a container's size, its children's sizes and their layout parameters into child positions,
 * and draws the result with an optional background and clip. Changes to the children, the type or
 * the size raise a dirty flag, and sortAllChildren runs doLayout, which places the children and
 * lowers it. Backgrounds are ordinary child nodes with negative z orders, added past the widget
 * child handling, while the stencil shape is no child and has to be entered, exited, transformed
 * and drawn by hand. visit picks plain, stencil or scissor drawing; nested stencil layouts share
 * one static layer counter, and nested scissor layouts cut their rectangles to that of the
 * enclosing clipping layout.
 */
#include "studio/gui/Layout.h"

#include "engine/GXArray.h"
#include "engine/GXDirector.h"
#include "engine/GXMacros.h"
#include "engine/draw/GXDrawNode.h"
#include "engine/draw/gxDrawingPrimitives.h"
#include "engine/layers_scenes/GXLayerColor.h"
#include "engine/layers_scenes/GXLayerGradient.h"
#include "engine/math/mxMatrixStack.h"
#include "engine/platform/GXEGLView.h"
#include "engine/platform/GXGL.h"
#include "engine/sprites/GXSprite.h"
#include "studio/gui/GXScale9Sprite.h"

#include <string_view>
#include <unordered_map>

namespace gx::ui {

using gx::extension::GXScale9Sprite;

namespace {

// Shared by every layout: the stencil bits of the surface (queried when stencil clipping is
// first switched on) and the stencil layer the innermost drawing stencil layout uses.
int s_stencilBits = -1;
// It is −1 while no stencil layout is drawing. stencilClippingVisit raises it before the children
// and lowers it afterwards, so the nesting depth is also the index of the stencil bit in use.
int s_stencilLayer = -1;

// The cast is unchecked, so the array must hold nothing but widgets, and the index must be below
// its count.
Widget* widgetAt(GXArray* array, unsigned int index) { return static_cast<Widget*>(array->objectAtIndex(index)); }

}  // namespace

int Layout::stencilBits() { return s_stencilBits; }

Layout::Layout() { m_eWidgetType = WidgetTypeContainer; }

// This balances the retain in setClippingEnabled. The colour layers and the background image are
// held through the child list and need no release here.
Layout::~Layout() { GX_SAFE_RELEASE(m_pClippingStencil); }

Layout* Layout::create() {
    return gxCreateWith(new Layout(), [](Layout* layout) { return layout->init(); });
}

bool Layout::init() {
    if (!initContainersAndRenderer()) return false;
    setBright(true);
    setIgnoreSize(false);
    setSize(GXSizeZero);
    setAnchorPoint(GXPointZero);
    return true;
}

std::string Layout::getDescription() const { return "Layout"; }

// ---- Running state ----

void Layout::onEnter() {
    Widget::onEnter();
    // The stencil shape is not in the child list, so the base class does not reach it and the
    // running state is passed on here.
    if (m_pClippingStencil != nullptr) m_pClippingStencil->onEnter();
    m_bDoLayoutDirty = true;
    // The rectangle is in world space and cut to the ancestors, both of which may differ under a
    // new parent.
    m_bClippingRectDirty = true;
}

void Layout::onExit() {
    Widget::onExit();
    if (m_pClippingStencil != nullptr) m_pClippingStencil->onExit();
}

// ---- Children ----

void Layout::addChild(GXNode* child, int zOrder, int tag) {
    if (child == nullptr) return;
    // A linear or relative placement skips children without a matching parameter, so one is
    // supplied before the child joins. Nodes that are not widgets get none.
    if (auto* widget = dynamic_cast<Widget*>(child)) supplyMissingLayoutParameter(widget);
    Widget::addChild(child, zOrder, tag);
    m_bDoLayoutDirty = true;
}

void Layout::removeChild(GXNode* child, bool cleanup) {
    Widget::removeChild(child, cleanup);
    m_bDoLayoutDirty = true;
}

void Layout::removeAllChildrenWithCleanup(bool cleanup) {
    Widget::removeAllChildrenWithCleanup(cleanup);
    m_bDoLayoutDirty = true;
}

// A parameter the child already has for the current type is kept with its margins and alignment.
// Absolute layouts and unknown types supply nothing.
void Layout::supplyMissingLayoutParameter(Widget* child) {
    switch (m_eLayoutType) {
        case LAYOUT_RELATIVE:
            if (child->getLayoutParameter(LAYOUT_PARAMETER_RELATIVE) == nullptr) {
                child->setLayoutParameter(RelativeLayoutParameter::create());
            }
            break;
        case LAYOUT_LINEAR_VERTICAL:
        case LAYOUT_LINEAR_HORIZONTAL:
            if (child->getLayoutParameter(LAYOUT_PARAMETER_LINEAR) == nullptr) {
                child->setLayoutParameter(LinearLayoutParameter::create());
            }
            break;
        default: break;
    }
}

void Layout::setLayoutType(LayoutType type) {
    // The type is stored first because supplyMissingLayoutParameter reads it to choose what the
    // children lack.
    m_eLayoutType = type;
    for (unsigned int i = 0; i < m_widgetChildren->count(); ++i)
        supplyMissingLayoutParameter(widgetAt(m_widgetChildren, i));
    m_bDoLayoutDirty = true;
}

void Layout::sortAllChildren() {
    Widget::sortAllChildren();
    doLayout();
}

// ---- Placement ----

void Layout::doLayout() {
    if (!m_bDoLayoutDirty) return;
    switch (m_eLayoutType) {
        case LAYOUT_LINEAR_VERTICAL: doLinearVertical(); break;
        case LAYOUT_LINEAR_HORIZONTAL: doLinearHorizontal(); break;
        case LAYOUT_RELATIVE: doRelative(); break;
        // Absolute and unknown types leave the children where they are, yet the flag is still
        // lowered.
        default: break;
    }
    // Lowering the flag last also drops a request for placement raised while the children were
    // being placed.
    m_bDoLayoutDirty = false;
}

// Stacks the children downwards from the top edge, with `top` as the height still free. In a
// layout 200 high, a child 40 by 20 with anchor (0.5, 0.5), top margin 5 and bottom margin 3 gets
// y = 200 − 10 − 5 = 185. Its lower edge is then at 175, and the next child starts from 172.
void Layout::doLinearVertical() {
    const GXSize size = m_size;
    float top = size.height;
    for (unsigned int i = 0; i < m_widgetChildren->count(); ++i) {
        Widget* child = widgetAt(m_widgetChildren, i);
        auto* parameter = dynamic_cast<LinearLayoutParameter*>(child->getLayoutParameter(LAYOUT_PARAMETER_LINEAR));
        // A child without a linear parameter keeps its position and takes no room in the column.
        if (parameter == nullptr) continue;
        const GXPoint anchor = child->getAnchorPoint();
        const GXSize& childSize = child->getSize();
        // Positions are those of the anchor, so the distance from the child's edge to its anchor
        // is added. This default puts the child's left edge at 0.
        float x = anchor.x * childSize.width;
        float y = top - (1.0f - anchor.y) * childSize.height;
        switch (parameter->getGravity()) {
            // Centres the child's box and not its anchor: with a layout width of 100 and a child
            // width of 40, anchor 0 gives x = 30 and anchor 0.5 gives x = 50.
            case LINEAR_GRAVITY_CENTER_HORIZONTAL: x = size.width / 2.0f - childSize.width * (0.5f - anchor.x); break;
            case LINEAR_GRAVITY_RIGHT: x = size.width - (1.0f - anchor.x) * childSize.width; break;
            default: break;
        }
        const LayoutMargin& margin = parameter->getMargin();
        x += margin.left;
        y -= margin.top;
        child->setPosition(GXPoint(x, y));
        // The edge is read after setPosition, so it already includes the top margin and the bottom
        // margin alone remains to be taken off.
        top = child->getBottomInParent() - margin.bottom;
    }
}

// Lines the children up from the left edge, with `left` as the start of the free room. A child 40
// wide with anchor 0, left margin 5 and right margin 3 goes to x = 5, and the next one starts from
// 48.
void Layout::doLinearHorizontal() {
    const GXSize size = m_size;
    float left = 0.0f;
    for (unsigned int i = 0; i < m_widgetChildren->count(); ++i) {
        Widget* child = widgetAt(m_widgetChildren, i);
        auto* parameter = dynamic_cast<LinearLayoutParameter*>(child->getLayoutParameter(LAYOUT_PARAMETER_LINEAR));
        if (parameter == nullptr) continue;
        const GXPoint anchor = child->getAnchorPoint();
        const GXSize& childSize = child->getSize();
        const float x0 = left + anchor.x * childSize.width;
        // Without a gravity for the vertical direction the child's top edge meets the layout's top
        // edge, before the top margin lowers it.
        float y = size.height - (1.0f - anchor.y) * childSize.height;
        switch (parameter->getGravity()) {
            case LINEAR_GRAVITY_CENTER_VERTICAL: y = size.height / 2.0f - childSize.height * (0.5f - anchor.y); break;
            case LINEAR_GRAVITY_BOTTOM: y = anchor.y * childSize.height; break;
            default: break;
        }
        const LayoutMargin& margin = parameter->getMargin();
        child->setPosition(GXPoint(x0 + margin.left, y - margin.top));
        // As in the column, the edge is read after the child has moved, so the left margin is not
        // added again.
        left = child->getRightInParent() + margin.right;
    }
}

namespace {

// What a relative placement needs of a child: its anchor and size.
struct RelativeChild {
    float ax;
    float ay;
    float w;
    float h;
};

// The edges and size of the widget a child is placed against (all 0 without one).
struct RelativePartner {
    float L = 0.0f;
    float R = 0.0f;
    float B = 0.0f;
    float T = 0.0f;
    float rw = 0.0f;
    float rh = 0.0f;
};

// x against the parent: left, centre or right column of the nine places (0 for other aligns).
float parentAlignedX(int align, const RelativeChild& c, float W, const LayoutMargin& m) {
    switch (align) {
        case RELATIVE_ALIGN_NONE:
        case RELATIVE_ALIGN_PARENT_TOP_LEFT:
        case RELATIVE_ALIGN_PARENT_LEFT_CENTER_VERTICAL:
        // A child without an alignment is treated like one in the top left corner, here and in
        // parentAlignedY.
        case RELATIVE_ALIGN_PARENT_LEFT_BOTTOM: return c.ax * c.w + m.left;
        case RELATIVE_ALIGN_PARENT_TOP_CENTER_HORIZONTAL:
        case RELATIVE_CENTER_IN_PARENT:
        // The centre column uses no margin. The anchor term moves the result from the child's
        // centre to its anchor.
        case RELATIVE_ALIGN_PARENT_BOTTOM_CENTER_HORIZONTAL: return W / 2.0f - c.w * (0.5f - c.ax);
        case RELATIVE_ALIGN_PARENT_TOP_RIGHT:
        case RELATIVE_ALIGN_PARENT_RIGHT_CENTER_VERTICAL:
        // With W = 200, a child 50 wide, anchor 0.5 and right margin 10, x is 200 − 25 − 10 = 165,
        // which puts the child's right edge at 190.
        case RELATIVE_ALIGN_PARENT_RIGHT_BOTTOM: return W - (1.0f - c.ax) * c.w - m.right;
        default: return 0.0f;
    }
}

// y against the parent: top, middle or bottom row of the nine places (0 for other aligns).
float parentAlignedY(int align, const RelativeChild& c, float H, const LayoutMargin& m) {
    switch (align) {
        case RELATIVE_ALIGN_NONE:
        case RELATIVE_ALIGN_PARENT_TOP_LEFT:
        case RELATIVE_ALIGN_PARENT_TOP_CENTER_HORIZONTAL:
        // With H = 100, a child 20 high, anchor 0 and top margin 5, y is 100 − 20 − 5 = 75, which
        // puts the child's top edge at 95.
        case RELATIVE_ALIGN_PARENT_TOP_RIGHT: return H - (1.0f - c.ay) * c.h - m.top;
        case RELATIVE_ALIGN_PARENT_LEFT_CENTER_VERTICAL:
        case RELATIVE_CENTER_IN_PARENT:
        case RELATIVE_ALIGN_PARENT_RIGHT_CENTER_VERTICAL: return H / 2.0f - c.h * (0.5f - c.ay);
        case RELATIVE_ALIGN_PARENT_LEFT_BOTTOM:
        case RELATIVE_ALIGN_PARENT_BOTTOM_CENTER_HORIZONTAL:
        case RELATIVE_ALIGN_PARENT_RIGHT_BOTTOM: return c.ay * c.h + m.bottom;
        default: return 0.0f;
    }
}

// x beside the partner. Without a partner (`base` false) only the margin moves the child.
float partnerAlignedX(int align, const RelativeChild& c, const RelativePartner& p, bool base, const LayoutMargin& m) {
    switch (align) {
        case RELATIVE_LOCATION_ABOVE_LEFTALIGN:
        case RELATIVE_LOCATION_BELOW_LEFTALIGN: return (base ? p.L + c.ax * c.w : 0.0f) + m.left;
        case RELATIVE_LOCATION_ABOVE_CENTER:
        // Lines up the two centres and ignores the margins: a partner from 100 to 160 and a child
        // 20 wide with anchor 0 give 100 + 30 + 0 − 10 = 120, so both centres are at 130.
        case RELATIVE_LOCATION_BELOW_CENTER: return base ? p.L + p.rw / 2.0f + c.ax * c.w - c.w / 2.0f : 0.0f;
        case RELATIVE_LOCATION_ABOVE_RIGHTALIGN:
        case RELATIVE_LOCATION_BELOW_RIGHTALIGN: return (base ? p.R - (1.0f - c.ax) * c.w : 0.0f) - m.right;
        case RELATIVE_LOCATION_LEFT_OF_TOPALIGN:
        case RELATIVE_LOCATION_LEFT_OF_CENTER:
        // The right margin is the gap, since the child's right edge faces the partner. With the
        // partner's left edge at 100, a child 20 wide, anchor 0.5 and margin 5, x is 85 and the
        // child spans 75 to 95.
        case RELATIVE_LOCATION_LEFT_OF_BOTTOMALIGN: return (base ? p.L - (1.0f - c.ax) * c.w : 0.0f) - m.right;
        case RELATIVE_LOCATION_RIGHT_OF_TOPALIGN:
        case RELATIVE_LOCATION_RIGHT_OF_CENTER:
        case RELATIVE_LOCATION_RIGHT_OF_BOTTOMALIGN: return (base ? p.R + c.ax * c.w : 0.0f) + m.left;
        default: return 0.0f;
    }
}

// y beside the partner. Without a partner (`base` false) only the margin moves the child.
float partnerAlignedY(int align, const RelativeChild& c, const RelativePartner& p, bool base, const LayoutMargin& m) {
    switch (align) {
        case RELATIVE_LOCATION_ABOVE_LEFTALIGN:
        case RELATIVE_LOCATION_ABOVE_CENTER:
        // The child's lower edge faces the partner's top edge here, so the bottom margin is the
        // gap between them.
        case RELATIVE_LOCATION_ABOVE_RIGHTALIGN: return (base ? p.T + c.ay * c.h : 0.0f) + m.bottom;
        case RELATIVE_LOCATION_BELOW_LEFTALIGN:
        case RELATIVE_LOCATION_BELOW_CENTER:
        // The top margin is the gap here: with the partner's lower edge at 50, a child 20 high,
        // anchor 1 and margin 4, y is 46 and the child spans 26 to 46.
        case RELATIVE_LOCATION_BELOW_RIGHTALIGN: return (base ? p.B - (1.0f - c.ay) * c.h : 0.0f) - m.top;
        case RELATIVE_LOCATION_LEFT_OF_TOPALIGN:
        case RELATIVE_LOCATION_RIGHT_OF_TOPALIGN: return (base ? p.T - (1.0f - c.ay) * c.h : 0.0f) - m.top;
        case RELATIVE_LOCATION_LEFT_OF_CENTER:
        // Vertical counterpart of the centred case in partnerAlignedX: the middles coincide and no
        // margin counts.
        case RELATIVE_LOCATION_RIGHT_OF_CENTER: return base ? p.B + p.rh / 2.0f + c.ay * c.h - c.h / 2.0f : 0.0f;
        case RELATIVE_LOCATION_LEFT_OF_BOTTOMALIGN:
        case RELATIVE_LOCATION_RIGHT_OF_BOTTOMALIGN: return (base ? p.B + c.ay * c.h : 0.0f) + m.bottom;
        default: return 0.0f;
    }
}

bool placesAgainstPartner(int align) {
    // The test relies on the order of the enumerators. An alignment that needs a partner must have
    // a value within this range, or doRelative will not wait for the partner and relativePosition
    // will measure against the layout.
    return align >= RELATIVE_LOCATION_ABOVE_LEFTALIGN && align <= RELATIVE_LOCATION_BELOW_RIGHTALIGN;
}

RelativeLayoutParameter* relativeParameterOf(Widget* widget) {
    // Gives null when the widget has no such parameter, since a dynamic_cast of null is null.
    return dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter(LAYOUT_PARAMETER_RELATIVE));
}

}  // namespace

void Layout::doRelative() {
    // The children's relative names, first child first (as WidgetFinder::findByRelativeName
    // answers), looked up once instead of by a walk over the children for every placement.
    std::unordered_map<std::string_view, Widget*> byName;
    unsigned int unplaced = 0;
    for (unsigned int i = 0; i < m_widgetChildren->count(); ++i) {
        Widget* child = widgetAt(m_widgetChildren, i);
        if (auto* p = relativeParameterOf(child)) {
            // The placed marks are left over from the last placement, so they are all cleared
            // before the first pass begins.
            p->setPlaced(false);
            // emplace keeps the existing entry, so the first child with a duplicated name wins.
            // The keys are views that own no text, so the names must stay alive and unchanged
            // until the placement ends.
            byName.emplace(p->getRelativeName(), child);
            ++unplaced;
        }
    }
    // Each pass places the children whose partner is already settled. With A beside B, B beside C
    // and the children listed as A, B, C, the first pass places C, the second B and the third A;
    // listed as C, B, A, one pass is enough.
    while (unplaced > 0) {
        unsigned int placedThisPass = 0;
        for (unsigned int i = 0; i < m_widgetChildren->count(); ++i) {
            Widget* child = widgetAt(m_widgetChildren, i);
            auto* parameter = relativeParameterOf(child);
            if (parameter == nullptr || parameter->isPlaced()) continue;
            Widget* partner = nullptr;
            // An empty name means no partner. Without this test it would match a child whose own
            // relative name is empty.
            if (parameter->getRelativeToName()[0] != '\0') {
                const auto found = byName.find(parameter->getRelativeToName());
                if (found != byName.end()) partner = found->second;
            }
            // A child aligned to the layout does not wait, even if it names a partner. An unknown
            // name does not hold a child back either: it is placed with its margin alone.
            if (placesAgainstPartner(parameter->getAlign()) && partner != nullptr) {
                auto* partnerParameter = relativeParameterOf(partner);
                // The partner's edges go into the child's position, so they must be final first. A
                // child that names itself waits on itself and keeps its position.
                if (partnerParameter != nullptr && !partnerParameter->isPlaced()) continue;
            }
            child->setPosition(relativePosition(child, parameter, partner));
            parameter->setPlaced(true);
            // The count falls together with each placed mark, so it reaches zero exactly when no
            // child with a relative parameter is left.
            --unplaced;
            ++placedThisPass;
        }
        // Children waiting on each other (a cycle of names, or a partner that is never
        // placed) would wait for ever: they keep their positions.
        if (placedThisPass == 0) break;
    }
}

GXPoint Layout::relativePosition(Widget* child, const RelativeLayoutParameter* parameter, Widget* partner) const {
    const int align = parameter->getAlign();
    const GXSize& childSize = child->getSize();
    const RelativeChild c{child->getAnchorPoint().x, child->getAnchorPoint().y, childSize.width, childSize.height};
    const LayoutMargin& m = parameter->getMargin();
    if (!placesAgainstPartner(align)) {
        return GXPoint(parentAlignedX(align, c, m_size.width, m), parentAlignedY(align, c, m_size.height, m));
    }
    RelativePartner p;
    if (partner != nullptr) {
        // The partner is a child of this same layout, so its edges are in the space in which the
        // child's position is set.
        p.L = partner->getLeftInParent();
        p.R = partner->getRightInParent();
        p.B = partner->getBottomInParent();
        p.T = partner->getTopInParent();
        p.rw = partner->getSize().width;
        p.rh = partner->getSize().height;
    }
    const bool base = partner != nullptr;
    return GXPoint(partnerAlignedX(align, c, p, base, m), partnerAlignedY(align, c, p, base, m));
}

// ---- Touches and size ----

bool Layout::hitTest(const GXPoint& point) {
    // The conversion takes out position and scale, so the unscaled size is the right bound: a
    // layout 100 wide at scale 2 covers 200 world units, but local.x still runs from 0 to 100.
    const GXPoint local = convertToNodeSpace(point);
    return local.x >= 0.0f && local.x <= m_size.width && local.y >= 0.0f && local.y <= m_size.height;
}

void Layout::onSizeChanged() {
    Widget::onSizeChanged();
    // getClippingRect and the stencil polygon both take the node's origin as the rectangle's
    // corner, which needs the content size to follow the widget size.
    setContentSize(m_size);
    setStencilClippingSize();
    m_bDoLayoutDirty = true;
    m_bClippingRectDirty = true;
    if (m_pBackGroundImage != nullptr) {
        m_pBackGroundImage->setPosition(GXPoint(m_size.width / 2.0f, m_size.height / 2.0f));
        // A plain sprite is centred again but keeps its own size; the nine-slice sprite is
        // stretched to the layout.
        if (m_bBackGroundScale9Enabled) {
            if (auto* scale9 = dynamic_cast<GXScale9Sprite*>(m_pBackGroundImage)) scale9->setPreferredSize(m_size);
        }
    }
    if (m_pColorRender != nullptr) m_pColorRender->setContentSize(m_size);
    if (m_pGradientRender != nullptr) m_pGradientRender->setContentSize(m_size);
}

// ---- Background colour ----

void Layout::setBackGroundColorType(LayoutBackGroundColorType type) {
    if (m_colorType == type) return;
    switch (m_colorType) {
        case LAYOUT_COLOR_NONE:
            // The qualified call goes past Layout's own removeChild, so changing a background does
            // not mark the children for placement. The same holds for the other GXNodeRGBA child
            // calls on backgrounds.
            if (m_pColorRender != nullptr) GXNodeRGBA::removeChild(m_pColorRender, true);
            if (m_pGradientRender != nullptr) GXNodeRGBA::removeChild(m_pGradientRender, true);
            m_pColorRender = nullptr;
            m_pGradientRender = nullptr;
            break;
        case LAYOUT_COLOR_SOLID:
            if (m_pColorRender != nullptr) GXNodeRGBA::removeChild(m_pColorRender, true);
            // The child list held the layer, so the pointer must not outlive the removal.
            m_pColorRender = nullptr;
            break;
        case LAYOUT_COLOR_GRADIENT:
            if (m_pGradientRender != nullptr) GXNodeRGBA::removeChild(m_pGradientRender, true);
            m_pGradientRender = nullptr;
            break;
        default: break;
    }
    m_colorType = type;
    switch (m_colorType) {
        case LAYOUT_COLOR_SOLID:
            m_pColorRender = GXLayerColor::create();
            if (m_pColorRender == nullptr) break;
            // The new layer takes its look from the stored members, so colours, opacity and
            // direction set before the type was chosen still apply.
            m_pColorRender->setContentSize(m_size);
            m_pColorRender->setOpacity(m_cOpacity);
            m_pColorRender->setColor(m_cColor);
            // The order −2 puts the colour behind the background image at −1, and both behind
            // children at 0 or above.
            GXNodeRGBA::addChild(m_pColorRender, -2, -1);
            break;
        case LAYOUT_COLOR_GRADIENT:
            m_pGradientRender = GXLayerGradient::create();
            if (m_pGradientRender == nullptr) break;
            m_pGradientRender->setContentSize(m_size);
            m_pGradientRender->setOpacity(m_cOpacity);
            m_pGradientRender->setStartColor(m_gStartColor);
            m_pGradientRender->setEndColor(m_gEndColor);
            m_pGradientRender->setVector(m_alongVector);
            GXNodeRGBA::addChild(m_pGradientRender, -2, -1);
            break;
        default: break;
    }
}

void Layout::setBackGroundColor(const _gxColorRGB& color) {
    m_cColor = color;
    // Without a solid layer the colour is merely stored, and setBackGroundColorType uses it when
    // it makes one.
    if (m_pColorRender != nullptr) m_pColorRender->setColor(color);
}

void Layout::setBackGroundGradientColors(const _gxColorRGB& start, const _gxColorRGB& end) {
    m_gStartColor = start;
    m_gEndColor = end;
    if (m_pGradientRender != nullptr) {
        m_pGradientRender->setStartColor(start);
        m_pGradientRender->setEndColor(end);
    }
}

void Layout::setBackGroundColorOpacity(unsigned char opacity) {
    // One opacity serves both the solid and the gradient layer, so it carries over when the type
    // changes.
    m_cOpacity = opacity;
    switch (m_colorType) {
        case LAYOUT_COLOR_SOLID:
            if (m_pColorRender != nullptr) m_pColorRender->setOpacity(opacity);
            break;
        case LAYOUT_COLOR_GRADIENT:
            if (m_pGradientRender != nullptr) m_pGradientRender->setOpacity(opacity);
            break;
        default: break;
    }
}

void Layout::setBackGroundColorVector(const GXPoint& vector) {
    m_alongVector = vector;
    if (m_pGradientRender != nullptr) m_pGradientRender->setVector(vector);
}

// ---- Background image ----

void Layout::addBackGroundImage() {
    // The caller must have dropped any earlier image node, since the pointer is overwritten. If
    // creation fails it stays null, which setBackGroundImage checks for.
    if (m_bBackGroundScale9Enabled) {
        GXScale9Sprite* scale9 = GXScale9Sprite::create();
        if (scale9 == nullptr) return;
        scale9->setPreferredSize(m_size);
        m_pBackGroundImage = scale9;
    } else {
        m_pBackGroundImage = GXSprite::create();
        if (m_pBackGroundImage == nullptr) return;
    }
    GXNodeRGBA::addChild(m_pBackGroundImage, -1, -1);
    m_pBackGroundImage->setPosition(GXPoint(m_size.width / 2.0f, m_size.height / 2.0f));
}

void Layout::setBackGroundImage(const char* fileName, int texType) {
    // A null or empty name leaves the present image alone, so setBackGroundImageScale9Enabled and
    // copyOwnProperties can pass on a stored name without checking whether there is one.
    if (fileName == nullptr || fileName[0] == '\0') return;
    if (m_pBackGroundImage == nullptr) addBackGroundImage();
    if (m_pBackGroundImage == nullptr) return;
    m_strBackGroundImageFileName = fileName;
    m_eBGImageTexType = texType;
    if (m_bBackGroundScale9Enabled) {
        // The unchecked cast holds because the flag and the kind of node change together:
        // setBackGroundImageScale9Enabled removes the old node before it flips the flag.
        auto* scale9 = static_cast<GXScale9Sprite*>(m_pBackGroundImage);
        if (texType == 0) {
            scale9->initWithFile(fileName);
        } else if (texType == 1) {
            scale9->initWithSpriteFrameName(fileName);
        }
        // Set again after the load so that the slices end up at the layout's size whatever the
        // loaded image measures.
        scale9->setPreferredSize(m_size);
    } else {
        auto* sprite = static_cast<GXSprite*>(m_pBackGroundImage);
        if (texType == 0) {
            sprite->initWithFile(fileName);
        } else if (texType == 1) {
            sprite->initWithSpriteFrameName(fileName);
        }
    }
    m_backGroundImageTextureSize = m_pBackGroundImage->getContentSize();
    m_pBackGroundImage->setPosition(GXPoint(m_size.width / 2.0f, m_size.height / 2.0f));
    // The stored colour and opacity are applied after each load, so values set before there was an
    // image take effect.
    if (auto* rgba = dynamic_cast<GXRGBAProtocol*>(m_pBackGroundImage)) {
        rgba->setColor(m_backGroundImageColor);
        rgba->setOpacity(m_backGroundImageOpacity);
    }
}

void Layout::setBackGroundImageScale9Enabled(bool enabled) {
    if (m_bBackGroundScale9Enabled == enabled) return;
    // The old node goes before the flag changes, then a node of the new kind is made, loaded from
    // the stored name and given its insets. Flipping the flag under a living node would break the
    // casts in setBackGroundImage and setBackGroundImageCapInsets.
    if (m_pBackGroundImage != nullptr) GXNodeRGBA::removeChild(m_pBackGroundImage, true);
    m_pBackGroundImage = nullptr;
    m_bBackGroundScale9Enabled = enabled;
    addBackGroundImage();
    setBackGroundImage(m_strBackGroundImageFileName.c_str(), m_eBGImageTexType);
    setBackGroundImageCapInsets(m_backGroundImageCapInsets);
}

void Layout::setBackGroundImageCapInsets(const GXRect& capInsets) {
    m_backGroundImageCapInsets = capInsets;
    // The insets are stored in either mode, and a plain sprite ignores them until nine-slice
    // drawing is switched on.
    if (m_bBackGroundScale9Enabled && m_pBackGroundImage != nullptr) {
        static_cast<GXScale9Sprite*>(m_pBackGroundImage)->setCapInsets(capInsets);
    }
}

void Layout::setBackGroundImageColor(const _gxColorRGB& color) {
    m_backGroundImageColor = color;
    // With no image the cast gives null, and the colour waits for the next load.
    if (auto* rgba = dynamic_cast<GXRGBAProtocol*>(m_pBackGroundImage)) rgba->setColor(color);
}

void Layout::setBackGroundImageOpacity(unsigned char opacity) {
    m_backGroundImageOpacity = opacity;
    if (auto* rgba = dynamic_cast<GXRGBAProtocol*>(m_pBackGroundImage)) rgba->setOpacity(opacity);
}

void Layout::removeBackGroundImage() {
    if (m_pBackGroundImage == nullptr) return;
    GXNodeRGBA::removeChild(m_pBackGroundImage, true);
    m_pBackGroundImage = nullptr;
    // Clearing the name keeps a later change of the nine-slice flag from loading the removed image
    // again. The flag, insets, colour and opacity stay for the next image.
    m_strBackGroundImageFileName.clear();
    m_backGroundImageTextureSize = GXSizeZero;
}

// ---- Clipping ----

void Layout::setClippingEnabled(bool enabled) {
    if (enabled == m_bClippingEnabled) return;
    m_bClippingEnabled = enabled;
    // Scissor clipping needs no object of its own, so the flag is enough and the work happens
    // while drawing.
    if (m_eClippingType != LAYOUT_CLIPPING_STENCIL) return;
    if (enabled) {
        // This asks the GL surface, so a GL context must be current when stencil clipping is
        // switched on.
        s_stencilBits = guardedGetInteger(GL_STENCIL_BITS);
        m_pClippingStencil = GXDrawNode::create();
        if (m_pClippingStencil == nullptr) return;
        // A layout that is already running has had its onEnter, so the new shape has to catch up
        // here.
        if (m_bRunning) m_pClippingStencil->onEnter();
        // No parent holds the shape, so this reference keeps it alive until clipping is switched
        // off or the layout is destroyed.
        m_pClippingStencil->retain();
        setStencilClippingSize();
    } else {
        if (m_pClippingStencil != nullptr) {
            if (m_bRunning) m_pClippingStencil->onExit();
            m_pClippingStencil->release();
        }
        m_pClippingStencil = nullptr;
    }
}

void Layout::setClippingType(LayoutClippingType type) {
    if (type == m_eClippingType) return;
    const bool wasEnabled = m_bClippingEnabled;
    // Clipping is switched off under the old type and on under the new one, because
    // setClippingEnabled decides by the current type whether a stencil shape must be released or
    // made.
    setClippingEnabled(false);
    m_eClippingType = type;
    setClippingEnabled(wasEnabled);
}

void Layout::setStencilClippingSize() {
    if (!m_bClippingEnabled || m_eClippingType != LAYOUT_CLIPPING_STENCIL || m_pClippingStencil == nullptr) return;
    const GXPoint rect[] = {GXPointZero, GXPoint(m_size.width, 0.0f), GXPoint(m_size.width, m_size.height),
                            GXPoint(0.0f, m_size.height)};
    // Without the clear the polygon for the old size would stay, and a layout that shrank would
    // still clip to its former rectangle.
    m_pClippingStencil->clear();
    // The fill colour does not reach the screen, because the shape is drawn with a stencil test
    // that fails everywhere. Only the area covered matters.
    m_pClippingStencil->drawPolygon(rect, 4, gxColor4F{0.0f, 1.0f, 0.0f, 1.0f}, 0.0f,
                                    gxColor4F{0.0f, 0.0f, 0.0f, 0.0f});
}

namespace {

// A rectangle cut to the part inside an enclosing one (an empty side when none of it is).
GXRect clippedTo(const GXRect& own, const GXRect& parent) {
    // Own (10, 10, 100, 50) in a parent (30, 0, 50, 100): the left side loses 20, so x = 30 and
    // the width is 80; the right side sticks out by 30, so the width is 50. The result is (30, 10,
    // 50, 50).
    GXRect rect = own;
    const float leftOffset = own.origin.x - parent.origin.x;
    if (leftOffset < 0.0f) {
        rect.origin.x = parent.origin.x;
        rect.size.width += leftOffset;
    }
    const float rightOffset = (own.origin.x + own.size.width) - (parent.origin.x + parent.size.width);
    if (rightOffset > 0.0f) rect.size.width -= rightOffset;
    const float topOffset = (own.origin.y + own.size.height) - (parent.origin.y + parent.size.height);
    if (topOffset > 0.0f) rect.size.height -= topOffset;
    const float bottomOffset = own.origin.y - parent.origin.y;
    if (bottomOffset < 0.0f) {
        rect.origin.y = parent.origin.y;
        rect.size.height += bottomOffset;
    }
    // Rectangles that do not meet end up negative: x 0 to 10 against a parent from 50 to 70 gives
    // 10 − 50 = −40, which becomes 0.
    if (rect.size.width < 0.0f) rect.size.width = 0.0f;
    if (rect.size.height < 0.0f) rect.size.height = 0.0f;
    return rect;
}

}  // namespace

void Layout::findClippingParent() {
    m_pClippingParent = nullptr;
    bool firstFound = false;
    for (GXNode* parent = getParent(); parent != nullptr; parent = parent->getParent()) {
        auto* layout = dynamic_cast<Layout*>(parent);
        // The walk ends at the first ancestor that is not a layout, so clipping layouts above such
        // a node do not count.
        if (layout == nullptr) break;
        if (!layout->isClippingEnabled()) continue;
        // The nearest clipping layout supplies the rectangle. The walk then goes on past stencil
        // layouts just to learn whether a scissor layout encloses this one.
        if (!firstFound) {
            m_pClippingParent = layout;
            firstFound = true;
        }
        if (layout->getClippingType() == LAYOUT_CLIPPING_SCISSOR) {
            // An outer scissor layout owns enabling and disabling the test.
            m_bHandleScissor = false;
            break;
        }
    }
}

const GXRect& Layout::getClippingRect() {
    if (!m_bClippingRectDirty) return m_clippingRect;
    // Assume this layout switches the scissor test itself; findClippingParent withdraws that when
    // it meets an outer scissor layout, so it has to run afterwards.
    m_bHandleScissor = true;
    // The node's origin is its lower-left corner (content size = widget size), so the world
    // origin is the rectangle's corner whatever the anchor.
    const GXPoint world = convertToWorldSpace(GXPointZero);
    const GXAffineTransform t = nodeToWorldTransform();
    // The transform's a and d carry the horizontal and vertical scale, so a width of 100 at scale
    // 2 becomes 200 in world units.
    const GXRect rect(world.x, world.y, m_size.width * t.a, m_size.height * t.d);
    findClippingParent();
    // The parent's rectangle comes from the same method and is already cut to its own ancestors,
    // so one cut per level covers the whole chain.
    m_clippingRect = m_pClippingParent != nullptr ? clippedTo(rect, m_pClippingParent->getClippingRect()) : rect;
    m_bClippingRectDirty = false;
    return m_clippingRect;
}

// ---- Drawing ----

void Layout::visit() {
    // A disabled layout draws nothing, and neither do its children or its background.
    if (!m_bEnabled) return;
    if (!m_bClippingEnabled) {
        GXNodeRGBA::visit();
        return;
    }
    switch (m_eClippingType) {
        case LAYOUT_CLIPPING_STENCIL: stencilClippingVisit(); break;
        case LAYOUT_CLIPPING_SCISSOR: scissorClippingVisit(); break;
        default: break;
    }
}

namespace {

// The stencil settings a clipping layout changes, to be put back after its children.
struct StencilState {
    GLboolean enabled = GL_FALSE;
    GLuint writeMask = 0;
    GLenum func = GL_ALWAYS;
    GLint ref = 0;
    GLuint valueMask = 0;
    GLenum fail = GL_KEEP;
    GLenum passDepthFail = GL_KEEP;
    GLenum passDepthPass = GL_KEEP;
    GLboolean depthWriteMask = GL_TRUE;

    static StencilState current() {
        StencilState state;
        state.enabled = glIsEnabled(GL_STENCIL_TEST);
        state.writeMask = static_cast<GLuint>(guardedGetInteger(GL_STENCIL_WRITEMASK));
        state.func = static_cast<GLenum>(guardedGetInteger(GL_STENCIL_FUNC));
        state.ref = guardedGetInteger(GL_STENCIL_REF);
        state.valueMask = static_cast<GLuint>(guardedGetInteger(GL_STENCIL_VALUE_MASK));
        state.fail = static_cast<GLenum>(guardedGetInteger(GL_STENCIL_FAIL));
        state.passDepthFail = static_cast<GLenum>(guardedGetInteger(GL_STENCIL_PASS_DEPTH_FAIL));
        state.passDepthPass = static_cast<GLenum>(guardedGetInteger(GL_STENCIL_PASS_DEPTH_PASS));
        glGetBooleanv(GL_DEPTH_WRITEMASK, &state.depthWriteMask);
        return state;
    }

    // The test is switched off only if it was off before: inside another stencil layout it must
    // stay on for the siblings still to come. The depth write mask is missing here because
    // stencilClippingVisit puts it back before the children draw.
    void restore() const {
        glStencilFunc(func, ref, valueMask);
        glStencilOp(fail, passDepthFail, passDepthPass);
        glStencilMask(writeMask);
        if (!enabled) glDisable(GL_STENCIL_TEST);
    }
};

// Clears a layer's bit everywhere: a rectangle over the whole viewport that never passes.
void clearStencilBit(GLuint mask) {
    // The test fails for every fragment, so no colour is written and the fail operation zeroes the
    // stencil. The caller must have enabled the test and set the write mask to this bit, or the
    // enclosing layers' bits would be cleared too.
    glStencilFunc(GL_NEVER, static_cast<GLint>(mask), mask);
    glStencilOp(GL_ZERO, GL_KEEP, GL_KEEP);
    mxGLMatrixMode(MX_GL_MODELVIEW);
    mxGLPushMatrix();
    // With both matrices at identity the corners (−1, −1) and (1, 1) are clip space coordinates,
    // which span the viewport wherever the layout stands.
    mxGLLoadIdentity();
    mxGLMatrixMode(MX_GL_PROJECTION);
    mxGLPushMatrix();
    mxGLLoadIdentity();
    drawSolidRect(GXPoint(-1.0f, -1.0f), GXPoint(1.0f, 1.0f), gxColor4F{1.0f, 1.0f, 1.0f, 1.0f});
    mxGLMatrixMode(MX_GL_PROJECTION);
    mxGLPopMatrix();
    // Modelview is restored last and stays the current mode, which the push and transform for the
    // stencil shape then rely on.
    mxGLMatrixMode(MX_GL_MODELVIEW);
    mxGLPopMatrix();
}

}  // namespace

void Layout::stencilClippingVisit() {
    if (m_pClippingStencil == nullptr || !m_pClippingStencil->isVisible() || s_stencilBits < 1) {
        GXNodeRGBA::visit();
        return;
    }
    const int layer = s_stencilLayer + 1;
    // A surface with 8 stencil bits serves layers 0 to 7, so the ninth nested stencil layout takes
    // this branch.
    if (layer >= s_stencilBits) {
        // Past the last bit: this layout and everything inside it draw unclipped.
        GXNodeRGBA::visit();
        return;
    }
    s_stencilLayer = layer;
    // For layer 2 the mask is 4 (binary 100), the enclosing layers' mask is 3 (011), and the two
    // together are 7 (111).
    const GLuint mask = 1u << layer;
    const GLuint maskLayer = mask - 1;
    const GLuint maskLayerLe = mask | maskLayer;

    // The state is saved before the first change, since an enclosing stencil layout's test has to
    // be in force again for whatever it draws next.
    const StencilState saved = StencilState::current();
    glEnable(GL_STENCIL_TEST);
    glStencilMask(mask);
    glDepthMask(GL_FALSE);

    clearStencilBit(mask);

    // The stencil's shape sets the bit.
    glStencilFunc(GL_NEVER, static_cast<GLint>(mask), mask);
    // Failing fragments store the reference value, which the write mask limits to this layer's
    // bit.
    glStencilOp(GL_REPLACE, GL_KEEP, GL_KEEP);
    mxGLPushMatrix();
    // The shape is not a child, so this layout's transform is applied by hand. It is popped again
    // before the layout's own visit.
    transform();
    m_pClippingStencil->visit();
    mxGLPopMatrix();

    // The children draw only where this and every enclosing layer's bit are set.
    glDepthMask(saved.depthWriteMask);
    glStencilFunc(GL_EQUAL, static_cast<GLint>(maskLayerLe), maskLayerLe);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    GXNodeRGBA::visit();

    saved.restore();
    // A sibling drawn next uses this same bit again, which is why each visit clears the bit first.
    s_stencilLayer = layer - 1;
}

void Layout::scissorClippingVisit() {
    // This call comes before the flag is tested, because it is what settles m_bHandleScissor when
    // the rectangle is out of date.
    const GXRect clippingRect = getClippingRect();
    GXEGLView* view = GXEGLView::sharedOpenGLView();
    // A nested scissor layout puts its enclosing layout's rectangle back afterwards, so the
    // siblings drawn after it are cut to that rectangle and not to this one.
    const GXRect outer = view->getScissorRect();
    if (m_bHandleScissor) glEnable(GL_SCISSOR_TEST);
    view->setScissorInPoints(clippingRect.origin.x, clippingRect.origin.y, clippingRect.size.width,
                             clippingRect.size.height);
    GXNodeRGBA::visit();
    // The outermost scissor layout ends the test, so the rectangle it leaves behind has no effect.
    // A nested one finds the test already on and leaves it on.
    if (m_bHandleScissor) {
        glDisable(GL_SCISSOR_TEST);
    } else {
        view->setScissorInPoints(outer.origin.x, outer.origin.y, outer.size.width, outer.size.height);
    }
}

// ---- Cloning ----

Widget* Layout::newCloneInstance() { return Layout::create(); }

void Layout::copyOwnProperties(Widget* model) {
    auto* layout = dynamic_cast<Layout*>(model);
    if (layout == nullptr) return;
    // The nine-slice flag goes first so that the image is loaded into the right kind of node, and
    // the insets follow once that node exists.
    setBackGroundImageScale9Enabled(layout->m_bBackGroundScale9Enabled);
    setBackGroundImage(layout->m_strBackGroundImageFileName.c_str(), layout->m_eBGImageTexType);
    setBackGroundImageCapInsets(layout->m_backGroundImageCapInsets);
    setBackGroundColorType(layout->m_colorType);
    setBackGroundColor(layout->m_cColor);
    setBackGroundGradientColors(layout->m_gStartColor, layout->m_gEndColor);
    setBackGroundColorOpacity(layout->m_cOpacity);
    setBackGroundColorVector(layout->m_alongVector);
    setLayoutType(layout->getLayoutType());  // a scroll view answers with its inner container's
    // Switching on before the type is set works because setClippingType carries the state over:
    // for an enabled scissor model, a fresh copy first makes a stencil shape and then drops it
    // when the type changes.
    setClippingEnabled(layout->m_bClippingEnabled);
    setClippingType(layout->m_eClippingType);
}

}  // namespace gx::ui
