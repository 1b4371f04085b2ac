/*
 * Keeps a tree of widgets with their size, position, look and touch state on top of the engine's
 * node tree. A child widget is held both as a node and in m_widgetChildren, which the size passes,
 * touch search and cloning walk; plain nodes go to m_nodes and take no part in those. Size changes
 * run down the tree through onSizeChanged and updateSizeAndPosition, while touch events run up it
 * through onChildTouchEvent. Setters for the look store the value and then call hooks, empty here,
 * that subclasses fill in for their renderers. init has to run before size or child calls, since
 * it makes the arrays.
 */
#include "studio/gui/Widget.h"

#include "engine/GXArray.h"
#include "engine/GXDictionary.h"
#include "engine/GXMacros.h"
#include "engine/GXTouch.h"
#include "platform/foundation/Log.h"
#include "studio/gui/Layout.h"

#include <cstring>

namespace gx::ui {

namespace {

// a ÷ b, or 0 when b is not greater than 0.
float fraction(float a, float b) { return b > 0.0f ? a / b : 0.0f; }

Widget* widgetAt(GXArray* array, unsigned int index) { return static_cast<Widget*>(array->objectAtIndex(index)); }

}  // namespace

Widget::Widget() = default;

Widget::~Widget() {
    if (m_widgetChildren != nullptr) m_widgetChildren->removeAllObjects();
    GX_SAFE_RELEASE(m_widgetChildren);
    if (m_pLayoutParameterDictionary != nullptr) m_pLayoutParameterDictionary->removeAllObjects();
    GX_SAFE_RELEASE(m_pLayoutParameterDictionary);
    if (m_nodes != nullptr) m_nodes->removeAllObjects();
    GX_SAFE_RELEASE(m_nodes);
    GX_SAFE_RELEASE(m_pAttachedObject);
}

Widget* Widget::create() {
    return gxCreateWith(new Widget(), [](Widget* widget) { return widget->init(); });
}

bool Widget::initContainersAndRenderer() {
    if (!GXNodeRGBA::init()) return false;
    // The containers come before createRenderer, so that a subclass can already add nodes or cause
    // a size pass from there; onSizeChanged walks m_widgetChildren without a null test. Each
    // create result is retained because the widget keeps it beyond the current frame.
    m_widgetChildren = GXArray::create();
    m_widgetChildren->retain();
    m_pLayoutParameterDictionary = GXDictionary::create();
    m_pLayoutParameterDictionary->retain();
    m_nodes = GXArray::create();
    m_nodes->retain();
    createRenderer();
    return true;
}

bool Widget::init() {
    // The renderer has to exist before the rest: showNormalState may draw on it, and setIgnoreSize
    // may ask getContentSize, which a subclass can answer from its renderer.
    if (!initContainersAndRenderer()) return false;
    m_bBright = true;
    // The style is stored directly and the hook called by hand, because setBrightStyle does
    // nothing when the style is already the one asked for.
    m_eBrightStyle = BRIGHT_NORMAL;
    showNormalState();
    setIgnoreSize(true);
    setAnchorPoint(GXPoint(0.5f, 0.5f));
    return true;
}

// ---- Size and position ----

void Widget::setPosition(const GXPoint& position) {
    // While running, a move also refreshes the percentage, so that a later resize of the parent
    // keeps the new place in percent mode. At (50, 25) in a 200 by 100 parent it becomes (0.25,
    // 0.25). Before entering, the percentage is left as set and updateSizeAndPosition reconciles
    // the two.
    if (m_bRunning) {
        if (Widget* parent = getWidgetParent()) {
            const GXSize& size = parent->getSize();
            if (size.width > 0.0f && size.height > 0.0f) {
                m_positionPercent = GXPoint(position.x / size.width, position.y / size.height);
            } else {
                m_positionPercent = GXPointZero;
            }
        }
    }
    GXNodeRGBA::setPosition(position);
}

// In a widget that does not override this, ignoring the custom size simply keeps m_size as it is.
// A subclass can answer with its renderer's size, and m_size then follows the picture.
const GXSize& Widget::getContentSize() { return m_size; }

GXSize Widget::parentSize() {
    // A widget parent answers with its layout size, which can differ from its content size when it
    // has a renderer. A plain parent has only the content size, and without a parent the size is
    // zero.
    if (Widget* parent = getWidgetParent()) return parent->getSize();
    if (m_pParent != nullptr) return m_pParent->getContentSize();
    return GXSizeZero;
}

void Widget::setSize(const GXSize& size) {
    // The custom size is kept even while it is ignored, so that setIgnoreSize(false) can bring it
    // back. The percentage is derived from it and not from m_size: 100 by 50 in a 400 by 200
    // parent gives (0.25, 0.25).
    m_customSize = size;
    m_size = m_bIgnoreSize ? getContentSize() : m_customSize;
    if (m_bRunning) {
        const GXSize parent = parentSize();
        m_sizePercent =
            GXPoint(fraction(m_customSize.width, parent.width), fraction(m_customSize.height, parent.height));
    }
    onSizeChanged();
}

void Widget::setSizePercent(const GXPoint& percent) {
    m_sizePercent = percent;
    // Outside a running tree the parent's size may not be settled, so the custom size stands until
    // onEnter. That later pass uses this percentage only in SIZE_PERCENT mode; in SIZE_ABSOLUTE
    // mode it derives a new one from the custom size.
    GXSize computed = m_customSize;
    if (m_bRunning) {
        const GXSize parent = parentSize();
        computed = GXSize(parent.width * percent.x, parent.height * percent.y);
    }
    m_size = m_bIgnoreSize ? getContentSize() : computed;
    m_customSize = computed;
    onSizeChanged();
}

const GXSize& Widget::getSize() const { return m_size; }

void Widget::setIgnoreSize(bool ignore) {
    if (ignore == m_bIgnoreSize) return;
    // The flag changes first, then m_size, then the children are told, because onSizeChanged hands
    // them m_size.
    m_bIgnoreSize = ignore;
    m_size = m_bIgnoreSize ? getContentSize() : m_customSize;
    onSizeChanged();
}

void Widget::setPositionPercent(const GXPoint& percent) {
    m_positionPercent = percent;
    if (!m_bRunning) return;
    if (Widget* parent = getWidgetParent()) {
        const GXSize& size = parent->getSize();
        setPosition(GXPoint(size.width * percent.x, size.height * percent.y));
    }
}

// Called on entering, when nobody passes a size down; a parent's size pass uses the other form
// with its own m_size.
void Widget::updateSizeAndPosition() { updateSizeAndPosition(parentSize()); }

void Widget::updateSizeAndPosition(const GXSize& parentSize) {
    // The mode decides which value leads. In percent mode (0.5, 0.25) of a 400 by 200 parent gives
    // 200 by 50, stored as the custom size too; in absolute mode the custom size stays and the
    // percentage is recomputed. An unknown mode leaves both alone.
    switch (m_eSizeType) {
        case SIZE_PERCENT: {
            const GXSize computed(m_sizePercent.x * parentSize.width, m_sizePercent.y * parentSize.height);
            m_size = m_bIgnoreSize ? getContentSize() : computed;
            m_customSize = computed;
            break;
        }
        case SIZE_ABSOLUTE:
            m_size = m_bIgnoreSize ? getContentSize() : m_customSize;
            m_sizePercent = GXPoint(fraction(m_customSize.width, parentSize.width),
                                    fraction(m_customSize.height, parentSize.height));
            break;
        default: break;
    }
    // The children are laid out here from the new m_size. The widget's own position comes after
    // and does not affect them, since theirs is relative to it.
    onSizeChanged();
    GXPoint position = getPosition();
    switch (m_ePositionType) {
        case POSITION_PERCENT:
            position = GXPoint(parentSize.width * m_positionPercent.x, parentSize.height * m_positionPercent.y);
            break;
        case POSITION_ABSOLUTE:
            // Both sides must be positive before dividing; otherwise the percentage becomes zero
            // on both axes.
            if (parentSize.width > 0.0f && parentSize.height > 0.0f) {
                m_positionPercent = GXPoint(position.x / parentSize.width, position.y / parentSize.height);
            } else {
                m_positionPercent = GXPointZero;
            }
            break;
        default: break;
    }
    setPosition(position);
}

// Each child's updateSizeAndPosition calls its own onSizeChanged, so one call reaches the whole
// subtree. An override that does not call this one ends the pass at that widget.
void Widget::onSizeChanged() {
    for (unsigned int i = 0; i < m_widgetChildren->count(); ++i)
        widgetAt(m_widgetChildren, i)->updateSizeAndPosition(m_size);
}

// Edges in the parent's coordinates, without scale or rotation. At x 100 with anchor 0.5 and width
// 40, left is 80 and right is 120.
float Widget::getLeftInParent() { return getPosition().x - getAnchorPoint().x * m_size.width; }
float Widget::getBottomInParent() { return getPosition().y - getAnchorPoint().y * m_size.height; }
float Widget::getRightInParent() { return getLeftInParent() + m_size.width; }
float Widget::getTopInParent() { return getBottomInParent() + m_size.height; }

void Widget::refreshAnchorPoint() {
    const GXPoint anchor = getAnchorPoint();
    // Setting the same anchor again looks idle, but it runs a subclass's override of
    // setAnchorPoint once more.
    setAnchorPoint(anchor);
}

// ---- Children ----

void Widget::addChild(GXNode* child) {
    if (child == nullptr) return;
    addChild(child, child->getZOrder(), child->getTag());
}

void Widget::addChild(GXNode* child, int zOrder) {
    if (child == nullptr) return;
    addChild(child, zOrder, child->getTag());
}

void Widget::addChild(GXNode* child, int zOrder, int tag) {
    if (child == nullptr) return;
    GXNodeRGBA::addChild(child, zOrder, tag);
    // The parent is checked because the base may not have taken the child, and the array must list
    // only real children. A plain node stays in the node tree and is drawn, but it is in neither
    // array, so the size passes, touch search and removeAllChildren do not reach it.
    if (child->getParent() != this) return;
    if (dynamic_cast<Widget*>(child) == nullptr) {
        platform::log("Widget: a plain node was added as a child widget; use addNode");
        return;
    }
    m_widgetChildren->addObject(child);
}

GXNode* Widget::getChildByTag(int tag) {
    // Only direct child widgets are searched. With duplicate tags the first in array order wins;
    // plain nodes are found through getNodeByTag.
    for (GXObject* object : *m_widgetChildren) {
        auto* child = static_cast<Widget*>(object);
        if (child->getTag() == tag) return child;
    }
    return nullptr;
}

GXArray* Widget::getChildren() { return m_widgetChildren; }

unsigned int Widget::getChildrenCount() const { return m_widgetChildren != nullptr ? m_widgetChildren->count() : 0; }

Widget* Widget::getChildByName(const char* name) {
    if (name == nullptr) return nullptr;
    for (GXObject* object : *m_widgetChildren) {
        auto* child = static_cast<Widget*>(object);
        if (child->m_strName == name) return child;
    }
    return nullptr;
}

void Widget::removeFromParent() { removeFromParentAndCleanup(true); }

void Widget::removeFromParentAndCleanup(bool cleanup) { GXNodeRGBA::removeFromParentAndCleanup(cleanup); }

void Widget::removeChild(GXNode* child) { removeChild(child, true); }

void Widget::removeChild(GXNode* child, bool cleanup) {
    if (child == nullptr) return;
    // The array's reference keeps a child widget alive until it leaves the array too.
    const bool isWidgetChild = m_widgetChildren->containsObject(child);
    GXNodeRGBA::removeChild(child, cleanup);
    if (isWidgetChild) m_widgetChildren->removeObject(child);
}

void Widget::removeChildByTag(int tag, bool cleanup) {
    if (GXNode* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Widget::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Widget::removeAllChildrenWithCleanup(bool cleanup) {
    // The base's removeChild is called directly so that m_widgetChildren does not change while it
    // is being walked. Its references hold the children until the array is emptied. Nodes added
    // with addNode stay.
    for (GXObject* object : *m_widgetChildren) GXNodeRGBA::removeChild(static_cast<Widget*>(object), cleanup);
    m_widgetChildren->removeAllObjects();
}

void Widget::sortAllChildren() {
    // Read before the base's sort, which clears the flag; read afterwards it would be false and
    // the widget array would keep its old order. TouchGroup searches that array from the back, so
    // it must match the drawing order.
    const bool pending = m_bReorderChildDirty;
    GXNodeRGBA::sortAllChildren();
    m_bReorderWidgetChildDirty = pending;
    if (!pending) return;
    // Insertion sort by z order, ties by order of arrival: stable, like the node's.
    const int length = static_cast<int>(m_widgetChildren->count());
    // The sort moves pointers inside the array's own storage. The same objects are in it before
    // and after, so no reference count changes.
    GXObject** x = m_widgetChildren->data->arr;
    // Z orders 2, 0, 1 become 0, 2, 1 after the first round and 0, 1, 2 after the second.
    for (int i = 1; i < length; ++i) {
        auto* taken = static_cast<Widget*>(x[i]);
        int j = i - 1;
        while (j >= 0) {
            auto* earlier = static_cast<Widget*>(x[j]);
            if (earlier->getZOrder() > taken->getZOrder() ||
                (earlier->getZOrder() == taken->getZOrder() &&
                 earlier->getOrderOfArrival() > taken->getOrderOfArrival())) {
                x[j + 1] = x[j];
                --j;
            } else {
                break;
            }
        }
        x[j + 1] = taken;
    }
}

Widget* Widget::getWidgetParent() { return dynamic_cast<Widget*>(m_pParent); }

// ---- Plain nodes ----

void Widget::addNode(GXNode* node) {
    if (node == nullptr) return;
    addNode(node, node->getZOrder(), node->getTag());
}

void Widget::addNode(GXNode* node, int zOrder) {
    if (node == nullptr) return;
    addNode(node, zOrder, node->getTag());
}

void Widget::addNode(GXNode* node, int zOrder, int tag) {
    if (node == nullptr) return;
    GXNodeRGBA::addChild(node, zOrder, tag);
    // Listed only when the base took the node. Such nodes are drawn with the widget but get no
    // size updates or touches and are not cloned.
    if (node->getParent() == this) m_nodes->addObject(node);
}

GXNode* Widget::getNodeByTag(int tag) {
    for (GXObject* object : *m_nodes) {
        auto* node = static_cast<GXNode*>(object);
        if (node->getTag() == tag) return node;
    }
    return nullptr;
}

GXArray* Widget::getNodes() { return m_nodes; }

void Widget::removeNode(GXNode* node) {
    // A node that did not come through addNode is ignored, so a child widget cannot be taken out
    // this way and stay behind in m_widgetChildren.
    if (node == nullptr || !m_nodes->containsObject(node)) return;
    GXNodeRGBA::removeChild(node, true);
    m_nodes->removeObject(node);
}

void Widget::removeNodeByTag(int tag) {
    if (GXNode* node = getNodeByTag(tag)) removeNode(node);
}

void Widget::removeAllNodes() {
    for (GXObject* object : *m_nodes) GXNodeRGBA::removeChild(static_cast<GXNode*>(object), true);
    m_nodes->removeAllObjects();
}

// ---- Layout parameters ----

void Widget::setLayoutParameter(LayoutParameter* parameter) {
    if (parameter == nullptr) return;
    // The layout type is the key, so a widget holds at most one parameter of each type and a later
    // one replaces it.
    m_pLayoutParameterDictionary->setObject(parameter, static_cast<int>(parameter->getLayoutType()));
}

LayoutParameter* Widget::getLayoutParameter(LayoutParameterType type) {
    return dynamic_cast<LayoutParameter*>(m_pLayoutParameterDictionary->objectForKey(static_cast<int>(type)));
}

// ---- Look ----

void Widget::setEnabled(bool enabled) {
    m_bEnabled = enabled;
    // The value is written over the children's own flags all the way down, so enabling a parent
    // also enables a child that had been disabled by itself.
    for (GXObject* object : *m_widgetChildren) static_cast<Widget*>(object)->setEnabled(enabled);
}

void Widget::setTouchEnabled(bool enabled) { m_bTouchEnabled = enabled; }

void Widget::setBright(bool bright) {
    m_bBright = bright;
    if (m_bBright) {
        // Clearing the style first makes setBrightStyle act. If it were still BRIGHT_NORMAL from
        // before the widget was dimmed, the call would return early and the disabled look would
        // stay.
        m_eBrightStyle = BRIGHT_NONE;
        setBrightStyle(BRIGHT_NORMAL);
    } else {
        showDisabledState();
    }
}

void Widget::setBrightStyle(BrightStyle style) {
    if (m_eBrightStyle == style) return;
    m_eBrightStyle = style;
    switch (m_eBrightStyle) {
        case BRIGHT_NORMAL: showNormalState(); break;
        case BRIGHT_HIGHLIGHT: showPressedState(); break;
        default: break;
    }
}

void Widget::setFocused(bool focused) {
    if (focused == m_bFocus) return;
    m_bFocus = focused;
    // setBrightStyle does not look at m_bBright, so it is tested here; otherwise a touch would
    // give a dimmed widget the pressed look.
    if (m_bBright) {
        setBrightStyle(m_bFocus ? BRIGHT_HIGHLIGHT : BRIGHT_NORMAL);
    } else {
        showDisabledState();
    }
}

unsigned char Widget::getOpacity() { return m_nOpacity; }

void Widget::setOpacity(unsigned char opacity) {
    m_nOpacity = opacity;
    applyOpacityToRenderer();
}

const _gxColorRGB& Widget::getColor() { return m_color; }

void Widget::setColor(const _gxColorRGB& color) {
    m_color = color;
    applyColorToRenderer();
}

void Widget::setFlipX(bool flipX) {
    m_bFlipX = flipX;
    applyFlipX();
}

bool Widget::isFlipX() { return m_bFlipX; }

void Widget::setFlipY(bool flipY) {
    m_bFlipY = flipY;
    applyFlipY();
}

bool Widget::isFlipY() { return m_bFlipY; }

void Widget::pushColorToNode(GXNode* node) {
    // Nodes without the colour protocol are passed over, so subclasses can hand in whatever
    // renderer they have.
    if (auto* rgba = dynamic_cast<GXRGBAProtocol*>(node)) rgba->setColor(m_color);
}

void Widget::pushOpacityToNode(GXNode* node) {
    if (auto* rgba = dynamic_cast<GXRGBAProtocol*>(node)) rgba->setOpacity(m_nOpacity);
}

void Widget::pushColorAndOpacityToNode(GXNode* node) {
    if (auto* rgba = dynamic_cast<GXRGBAProtocol*>(node)) {
        rgba->setColor(m_color);
        rgba->setOpacity(m_nOpacity);
    }
}

// Hooks for subclasses. createRenderer is called during init and not from the constructor, where a
// virtual call would not reach the subclass.
void Widget::createRenderer() {}
void Widget::showNormalState() {}
void Widget::showPressedState() {}
void Widget::showDisabledState() {}
void Widget::applyColorToRenderer() {}
void Widget::applyOpacityToRenderer() {}
void Widget::applyColorAndOpacityToRenderer() {}
void Widget::applyFlipX() {}
void Widget::applyFlipY() {}

GXNode* Widget::getRendererNode() { return this; }

std::string Widget::getDescription() const { return "Widget"; }

GXObject* Widget::getAttachedObject() const { return m_pAttachedObject; }

void Widget::setAttachedObject(GXObject* object) {
    // The new object is retained before the old one is released: when both are the same and this
    // widget holds the last reference, the other order would destroy it.
    if (object != nullptr) object->retain();
    GX_SAFE_RELEASE(m_pAttachedObject);
    m_pAttachedObject = object;
}

void Widget::setName(const char* name) { m_strName = name != nullptr ? name : ""; }

// ---- Running state and drawing ----

void Widget::onEnter() {
    // Size and position are settled before the base's enter, so that children entering after this
    // widget find its final size.
    updateSizeAndPosition();
    GXNodeRGBA::onEnter();
}

void Widget::onExit() {
    // Stops the per-frame update that a subclass such as TextField starts in its onEnter.
    unscheduleUpdate();
    GXNodeRGBA::onExit();
}

void Widget::visit() {
    // Disabling hides as well: the widget and everything below it are not drawn.
    if (m_bEnabled) GXNodeRGBA::visit();
}

// ---- Touches ----

bool Widget::hitTest(const GXPoint& point) {
    // The touch is compared in the widget's own space, with the rectangle laid around the anchor
    // point. A 100 by 40 widget with anchor (0.5, 0.5) covers -50 to 50 and -20 to 20, edges
    // included.
    const GXPoint local = convertToNodeSpace(point);
    const GXPoint& anchor = getAnchorPoint();
    const float left = -m_size.width * anchor.x;
    const float bottom = -m_size.height * anchor.y;
    return local.x >= left && local.x <= left + m_size.width && local.y >= bottom && local.y <= bottom + m_size.height;
}

bool Widget::isInsideClippingParents(const GXPoint& point) {
    m_bAffectByClipping = false;
    Layout* clipping = nullptr;
    // Only the nearest clipping layout is looked for here; the call at the end continues from that
    // layout, so the point has to lie inside each clipping ancestor. The climb ends at the first
    // parent that is not a widget.
    for (Widget* parent = getWidgetParent(); parent != nullptr; parent = parent->getWidgetParent()) {
        auto* layout = dynamic_cast<Layout*>(parent);
        if (layout != nullptr && layout->isClippingEnabled()) {
            clipping = layout;
            break;
        }
    }
    if (clipping == nullptr) return true;
    m_bAffectByClipping = true;
    if (!clipping->hitTest(point)) return false;
    return clipping->isInsideClippingParents(point);
}

bool Widget::onTouchBegan(GXTouch* touch, GXEvent*) {
    // Reset on each new touch, because TouchGroup reads the flag right after this call and a hit
    // left from an earlier touch would select the widget again.
    m_bHitted = false;
    if (!m_bEnabled || touch == nullptr) return false;
    bool hit = false;
    if (m_bTouchEnabled) {
        m_touchStartPos = touch->getLocation();
        hit = hitTest(m_touchStartPos) && isInsideClippingParents(m_touchStartPos);
    }
    if (!hit) return false;
    m_bHitted = true;
    // Look first, then the parent, then the listener, so that a listener already sees the widget
    // pressed and its parent informed.
    setFocused(true);
    if (Widget* parent = getWidgetParent()) parent->onChildTouchEvent(TOUCH_EVENT_BEGAN, this, m_touchStartPos);
    reportTouchBegan();
    return true;
}

void Widget::onTouchMoved(GXTouch* touch, GXEvent*) {
    if (touch == nullptr) return;
    m_touchMovePos = touch->getLocation();
    // Focus follows the finger: sliding off drops the pressed look and sliding back restores it.
    // Moves are reported either way.
    setFocused(hitTest(m_touchMovePos));
    if (Widget* parent = getWidgetParent()) parent->onChildTouchEvent(TOUCH_EVENT_MOVED, this, m_touchMovePos);
    reportTouchMoved();
}

void Widget::onTouchEnded(GXTouch* touch, GXEvent*) {
    if (touch == nullptr) return;
    m_touchEndPos = touch->getLocation();
    // Copied before setFocused clears it. It holds the result of the last move, so a finger that
    // slid off gives the listener a cancel, while the parent is told of an end in both cases.
    const bool focused = m_bFocus;
    setFocused(false);
    if (Widget* parent = getWidgetParent()) parent->onChildTouchEvent(TOUCH_EVENT_ENDED, this, m_touchEndPos);
    if (focused) {
        reportTouchEnded();
    } else {
        reportTouchCancelled();
    }
}

void Widget::onTouchCancelled(GXTouch*, GXEvent*) {
    setFocused(false);
    reportTouchCancelled();
}

void Widget::onChildTouchEvent(TouchEventType event, Widget* sender, const GXPoint& point) {
    // Passed on unchanged, with the original sender, until a widget overrides this or the widget
    // ancestors run out.
    if (Widget* parent = getWidgetParent()) parent->onChildTouchEvent(event, sender, point);
}

void Widget::addTouchEventListener(GXObject* target, SEL_TouchEvent selector) {
    // The target is not retained, so it must outlive the widget or be replaced with null; report
    // then skips the call.
    m_pTouchEventListener = target;
    m_pfnTouchEventSelector = selector;
}

void Widget::report(TouchEventType event) {
    if (m_pTouchEventListener != nullptr && m_pfnTouchEventSelector != nullptr) {
        (m_pTouchEventListener->*m_pfnTouchEventSelector)(this, event);
    }
}

void Widget::reportTouchBegan() { report(TOUCH_EVENT_BEGAN); }
void Widget::reportTouchMoved() { report(TOUCH_EVENT_MOVED); }
void Widget::reportTouchEnded() { report(TOUCH_EVENT_ENDED); }
void Widget::reportTouchCancelled() { report(TOUCH_EVENT_CANCELED); }

// ---- Cloning ----

Widget* Widget::clone() {
    Widget* widget = newCloneInstance();
    if (widget == nullptr) return nullptr;
    // Properties are copied while the clone has no children. After cloneChildrenFrom, setEnabled
    // in copyProperties would write over the enabled flags that the cloned children took from
    // their own models.
    widget->copyProperties(this);
    widget->cloneChildrenFrom(this);
    return widget;
}

// A subclass has to override this, or its clone would be a plain Widget.
Widget* Widget::newCloneInstance() { return Widget::create(); }

void Widget::copyOwnProperties(Widget*) {}

void Widget::cloneChildrenFrom(Widget* model) {
    if (model == nullptr) return;
    for (GXObject* object : *model->m_widgetChildren) {
        // addChild takes z order and tag from the child, which already has them from its own
        // copyProperties.
        if (Widget* child = static_cast<Widget*>(object)->clone()) addChild(child);
    }
}

void Widget::copyProperties(Widget* model) {
    if (model == nullptr || model == this) return;
    setEnabled(model->isEnabled());
    setVisible(model->isVisible());
    setBright(model->isBright());
    setTouchEnabled(model->isTouchEnabled());
    setZOrder(model->getZOrder());
    setTag(model->getTag());
    setName(model->getName());
    setActionTag(model->getActionTag());
    // The size fields are assigned directly, because the setters would recompute m_size and start
    // size passes on a half-copied widget.
    m_bIgnoreSize = model->m_bIgnoreSize;
    m_size = model->m_size;
    m_customSize = model->m_customSize;
    // Runs before the setters below, so that flip, colour and opacity are applied to the renderer
    // after the subclass has copied its own settings.
    copyOwnProperties(model);
    m_eSizeType = model->m_eSizeType;
    m_sizePercent = model->m_sizePercent;
    m_ePositionType = model->m_ePositionType;
    m_positionPercent = model->m_positionPercent;
    // The clone is not running yet, so this leaves the percentage just copied untouched.
    setPosition(model->getPosition());
    setAnchorPoint(model->getAnchorPoint());
    setScaleX(model->getScaleX());
    setScaleY(model->getScaleY());
    setRotation(model->getRotation());
    // After setRotation, which sets both axes, so that a model with different x and y rotations
    // keeps them.
    setRotationX(model->getRotationX());
    setRotationY(model->getRotationY());
    setFlipX(model->isFlipX());
    setFlipY(model->isFlipY());
    setColor(model->getColor());
    setOpacity(model->getOpacity());
    GXDICT_FOREACH(model->m_pLayoutParameterDictionary, element) {
        if (auto* parameter = dynamic_cast<LayoutParameter*>(element->getObject())) {
            // Cloned, so that changing a parameter of the copy does not alter the model's.
            setLayoutParameter(parameter->clone());
        }
    }
    onSizeChanged();
}

}  // namespace gx::ui
