#pragma once
// The base of every GUI widget: a coloured node with a size of its own (absolute or a
// percentage of the parent's), a position that can follow the parent as a percentage, touch
// handling (hit test, focus, bright style, reports to the ancestors and to one listener),
// child widgets kept apart from plain child nodes, layout parameters by type, and cloning.
//
// The widget itself draws nothing: subclasses make their renderer nodes in createRenderer
// (plain node children at z −1, tag −1) and take colour, opacity, flips and state changes
// through the hook operations. The node's own content size stays zero for a plain widget, so
// its origin is its position. Main thread only.

#include "engine/GXGeometry.h"
#include "engine/base_nodes/GXNode.h"
#include "studio/gui/LayoutParameter.h"

#include <string>

namespace gx {
class GXArray;
class GXDictionary;
class GXEvent;
class GXTouch;
}  // namespace gx

namespace gx::ui {

enum BrightStyle {
    BRIGHT_NONE = -1,
    BRIGHT_NORMAL = 0,
    BRIGHT_HIGHLIGHT = 1,
};

enum WidgetType {
    WidgetTypeWidget = 0,
    WidgetTypeContainer = 1,
};

enum TouchEventType {
    TOUCH_EVENT_BEGAN = 0,
    TOUCH_EVENT_MOVED = 1,
    TOUCH_EVENT_ENDED = 2,
    TOUCH_EVENT_CANCELED = 3,
};

enum SizeType {
    SIZE_ABSOLUTE = 0,
    SIZE_PERCENT = 1,
};

enum PositionType {
    POSITION_ABSOLUTE = 0,
    POSITION_PERCENT = 1,
};

// A member handler of the listener object: (sender widget, event).
using SEL_TouchEvent = void (GXObject::*)(GXObject*, TouchEventType);
#define toucheventselector(_SELECTOR) static_cast<::gx::ui::SEL_TouchEvent>(&_SELECTOR)

class Widget : public GXNodeRGBA {
public:
    Widget();
    ~Widget() override;

    // Autoreleased new widget; null when init fails.
    static Widget* create();
    // Makes the containers and the renderer, normal bright style, ignore size, anchor (0.5, 0.5).
    bool init() override;

    // ---- Overrides of the node ----

    using GXNode::setPosition;
    // Keeps the position percent in step while running under a widget parent.
    void setPosition(const GXPoint& position) override;
    // The widget size (subclasses answer with their renderer's size).
    const GXSize& getContentSize() override;

    // Children added here must be widgets; plain nodes go through addNode.
    void addChild(GXNode* child) override;
    void addChild(GXNode* child, int zOrder) override;
    void addChild(GXNode* child, int zOrder, int tag) override;
    // First widget child with the tag.
    GXNode* getChildByTag(int tag) override;
    // The widget children only (plain nodes and renderers are not among them).
    GXArray* getChildren() override;
    unsigned int getChildrenCount() const override;
    void removeFromParent() override;
    void removeFromParentAndCleanup(bool cleanup) override;
    using GXNode::removeChildByTag;
    void removeChild(GXNode* child) override;
    void removeChild(GXNode* child, bool cleanup) override;
    void removeChildByTag(int tag, bool cleanup) override;
    // Only the widget children leave; renderers and plain nodes stay.
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    // The node's sort, and the widget children re-sorted the same way when it ran.
    void sortAllChildren() override;
    void onEnter() override;
    void onExit() override;
    // Draws only while enabled.
    void visit() override;

    // The widget's own colour and opacity; the node's real and displayed values stay.
    unsigned char getOpacity() override;
    void setOpacity(unsigned char opacity) override;
    const _gxColorRGB& getColor() override;
    void setColor(const _gxColorRGB& color) override;

    // ---- The widget's own virtual operations ----

    // Also on every widget child (and so on every descendant widget).
    virtual void setEnabled(bool enabled);
    virtual void setTouchEnabled(bool enabled);
    // First direct widget child with the name; grandchildren are not searched.
    virtual Widget* getChildByName(const char* name);

    virtual void addNode(GXNode* node);
    virtual void addNode(GXNode* node, int zOrder);
    virtual void addNode(GXNode* node, int zOrder, int tag);
    virtual GXNode* getNodeByTag(int tag);
    virtual GXArray* getNodes();
    virtual void removeNode(GXNode* node);
    virtual void removeNodeByTag(int tag);
    virtual void removeAllNodes();

    virtual void setFlipX(bool flipX);
    virtual bool isFlipX();
    virtual void setFlipY(bool flipY);
    virtual bool isFlipY();

    // Passes the event on to the widget parent; containers that take over drags stop it.
    virtual void onChildTouchEvent(TouchEventType event, Widget* sender, const GXPoint& point);

    virtual void setSize(const GXSize& size);
    virtual void setSizePercent(const GXPoint& percent);
    virtual const GXSize& getSize() const;
    // The point (world space) lies in the widget's rectangle, edges included.
    virtual bool hitTest(const GXPoint& point);

    virtual bool onTouchBegan(GXTouch* touch, GXEvent* event);
    virtual void onTouchMoved(GXTouch* touch, GXEvent* event);
    virtual void onTouchEnded(GXTouch* touch, GXEvent* event);
    virtual void onTouchCancelled(GXTouch* touch, GXEvent* event);

    // True: the size follows the renderer's content size; false: the custom size.
    virtual void setIgnoreSize(bool ignore);
    // The node that draws the widget (the widget itself here).
    virtual GXNode* getRendererNode();
    virtual std::string getDescription() const;
    virtual GXObject* getAttachedObject() const;
    // Retains the new object, then releases the old one.
    virtual void setAttachedObject(GXObject* object);

    // ---- Non-virtual operations ----

    void setName(const char* name);
    const char* getName() const { return m_strName.c_str(); }
    void setActionTag(int tag) { m_nActionTag = tag; }
    int getActionTag() const { return m_nActionTag; }
    WidgetType getWidgetType() const { return m_eWidgetType; }

    bool isEnabled() const { return m_bEnabled; }
    bool isTouchEnabled() const { return m_bTouchEnabled; }
    void setBright(bool bright);
    bool isBright() const { return m_bBright; }
    void setBrightStyle(BrightStyle style);
    BrightStyle getBrightStyle() const { return m_eBrightStyle; }
    void setFocused(bool focused);
    bool isFocused() const { return m_bFocus; }

    // Take effect at the next size-and-position update.
    void setSizeType(SizeType type) { m_eSizeType = type; }
    SizeType getSizeType() const { return m_eSizeType; }
    const GXPoint& getSizePercent() const { return m_sizePercent; }
    const GXSize& getCustomSize() const { return m_customSize; }
    bool isIgnoreContentAdaptWithSize() const { return m_bIgnoreSize; }
    void setPositionPercent(const GXPoint& percent);
    const GXPoint& getPositionPercent() const { return m_positionPercent; }
    void setPositionType(PositionType type) { m_ePositionType = type; }
    PositionType getPositionType() const { return m_ePositionType; }
    // Size and position from the parent's size: the widget parent's size, else the parent
    // node's content size.
    void updateSizeAndPosition();
    void updateSizeAndPosition(const GXSize& parentSize);

    float getLeftInParent();
    float getBottomInParent();
    float getRightInParent();
    float getTopInParent();
    // Sets the anchor again, so subclasses copy it to their renderers once more.
    void refreshAnchorPoint();

    // The parent when it is a widget, else null.
    Widget* getWidgetParent();

    // Stored under the parameter's type, replacing one of that type; null is ignored.
    void setLayoutParameter(LayoutParameter* parameter);
    LayoutParameter* getLayoutParameter(LayoutParameterType type);

    // Colour, opacity or both from this widget's fields to a coloured node; other nodes and
    // null are left alone.
    void pushColorToNode(GXNode* node);
    void pushOpacityToNode(GXNode* node);
    void pushColorAndOpacityToNode(GXNode* node);

    // The listener gets (this, event) for every touch event; the target is not retained.
    // A null target or handler removes the listener.
    void addTouchEventListener(GXObject* target, SEL_TouchEvent selector);
    void reportTouchBegan();
    void reportTouchMoved();
    void reportTouchEnded();
    void reportTouchCancelled();

    const GXPoint& getTouchStartPos() const { return m_touchStartPos; }
    const GXPoint& getTouchMovePos() const { return m_touchMovePos; }
    const GXPoint& getTouchEndPos() const { return m_touchEndPos; }

    // Whether the point lies inside every clipping layout above this widget.
    bool isInsideClippingParents(const GXPoint& point);
    // Set while a clipping layout lies above the widget (by isInsideClippingParents).
    bool isAffectByClipping() const { return m_bAffectByClipping; }
    // Whether the last touch began on this widget.
    bool isHitted() const { return m_bHitted; }

    // newCloneInstance, copyProperties from this widget, then cloneChildrenFrom this widget.
    // Autoreleased.
    Widget* clone();
    void copyProperties(Widget* model);

    // Hooks for subclasses.
    virtual void onSizeChanged();
    virtual void createRenderer();
    virtual void showNormalState();
    virtual void showPressedState();
    virtual void showDisabledState();
    virtual void applyColorToRenderer();
    virtual void applyOpacityToRenderer();
    virtual void applyColorAndOpacityToRenderer();
    virtual void applyFlipX();
    virtual void applyFlipY();
    virtual Widget* newCloneInstance();
    virtual void copyOwnProperties(Widget* model);
    virtual void cloneChildrenFrom(Widget* model);

protected:
    // The parent's size for the setters: the widget parent's size, else the parent node's
    // content size, else zero.
    GXSize parentSize();
    void report(TouchEventType event);
    // The start of every widget's init: the node, the child, layout parameter and node
    // containers, then the renderer. False when the node does not start.
    bool initContainersAndRenderer();

    bool m_bEnabled = true;
    bool m_bBright = true;
    bool m_bTouchEnabled = false;
    bool m_bFocus = false;
    BrightStyle m_eBrightStyle = BRIGHT_NONE;
    GXPoint m_touchStartPos;
    GXPoint m_touchMovePos;
    GXPoint m_touchEndPos;
    GXObject* m_pTouchEventListener = nullptr;
    SEL_TouchEvent m_pfnTouchEventSelector = nullptr;
    std::string m_strName = "default";
    WidgetType m_eWidgetType = WidgetTypeWidget;
    int m_nActionTag = 0;
    GXSize m_size;
    GXSize m_customSize;
    bool m_bIgnoreSize = false;
    bool m_bAffectByClipping = false;
    SizeType m_eSizeType = SIZE_ABSOLUTE;
    GXPoint m_sizePercent;
    PositionType m_ePositionType = POSITION_ABSOLUTE;
    GXPoint m_positionPercent;
    bool m_bReorderWidgetChildDirty = true;
    bool m_bHitted = false;
    GXArray* m_widgetChildren = nullptr;
    GXDictionary* m_pLayoutParameterDictionary = nullptr;
    GXArray* m_nodes = nullptr;
    _gxColorRGB m_color = gxWHITE;
    unsigned char m_nOpacity = 255;
    bool m_bFlipX = false;
    bool m_bFlipY = false;
    GXObject* m_pAttachedObject = nullptr;
};

}  // namespace gx::ui
