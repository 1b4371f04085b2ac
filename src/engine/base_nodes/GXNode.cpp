/*
 * Implements the scene tree's node: its place among parent and children, its transform, its
 * drawing and its links to the scheduler and action manager. Setters of transform properties store
 * values and raise dirty flags; the matrices are rebuilt when next asked for. Child order is
 * likewise marked dirty and sorted when the node is visited. Entering and leaving the running
 * state passes down the tree and resumes or pauses timers and actions, while cleanup removes them.
 * The node holds references to its managers, but its parent link is a plain pointer, cleared when
 * the two part.
 */
#include "engine/base_nodes/GXNode.h"

#include "engine/GXArray.h"
#include "engine/GXCamera.h"
#include "engine/GXDirector.h"
#include "engine/GXGridBase.h"
#include "engine/GXMacros.h"
#include "engine/actions/GXAction.h"
#include "engine/actions/GXActionManager.h"
#include "engine/math/mxMatrixStack.h"
#include "engine/platform/GXEngineThread.h"
#include "engine/shaders/GXGLProgram.h"
#include "engine/support/component/GXComponent.h"
#include "engine/support/component/GXComponentContainer.h"
#include "platform/foundation/Log.h"

#include <cmath>

namespace gx {

namespace {
// Handed to the next added or reordered child, then incremented.
unsigned int s_globalOrderOfArrival = 1;
// Degrees to radians, as a single-precision constant.
constexpr float kDegToRad = 0.0174532924f;

// Reads the array's storage directly without a bounds check, so the index must be below count().
inline GXNode* childAt(GXArray* children, unsigned int index) {
    return static_cast<GXNode*>(children->data->arr[index]);
}
}  // namespace

// Gives the number the next added or reordered child will get, without using it up.
unsigned int GXNode::globalOrderOfArrival() { return s_globalOrderOfArrival; }

// Takes its own references to the director's action manager and scheduler, which the destructor or
// the setters give back. Both are used at once, so the director must already be able to supply
// them.
GXNode::GXNode() {
    GXDirector* director = GXDirector::sharedDirector();
    m_pActionManager = director->getActionManager();
    m_pActionManager->retain();
    m_pScheduler = director->getScheduler();
    m_pScheduler->retain();
    m_pComponentContainer = new GXComponentContainer(this);
}

GXNode::~GXNode() {
    unregisterScriptHandler();
    m_nUpdateScriptHandler = 0;
    // Components go first: removing them unschedules this node on the scheduler.
    if (m_pComponentContainer != nullptr) {
        m_pComponentContainer->removeAll();
        delete m_pComponentContainer;
        m_pComponentContainer = nullptr;
    }
    GX_SAFE_RELEASE(m_pActionManager);
    GX_SAFE_RELEASE(m_pScheduler);
    GX_SAFE_RELEASE(m_pCamera);
    GX_SAFE_RELEASE(m_pGrid);
    GX_SAFE_RELEASE(m_pShaderProgram);
    GX_SAFE_RELEASE(m_pUserObject);
    if (m_pChildren != nullptr) {
        for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
            // Someone else may still hold a child after the array is released; its parent pointer
            // must not be left pointing at this destroyed node.
            if (GXNode* child = childAt(m_pChildren, i)) child->setParent(nullptr);
        }
        m_pChildren->release();
    }
}

GXNode* GXNode::create() {
    return gxCreateWith(new GXNode(), [](GXNode* n) { return n->init(); });
}

bool GXNode::init() { return true; }

// ---- Plain properties ----

void GXNode::setZOrder(int zOrder) {
    setZOrderValue(zOrder);
    // The parent gives the node a fresh arrival number, so even setting the same z again moves it
    // behind its equals in the order and thus draws it after them.
    if (m_pParent != nullptr) m_pParent->reorderChild(this, zOrder);
}
// Stores the number alone. insertChild and reorderChild use it because they mark the order dirty
// themselves.
void GXNode::setZOrderValue(int zOrder) { m_nZOrder = zOrder; }
int GXNode::getZOrder() { return m_nZOrder; }
// No dirty flag is needed: the depth is not part of the affine matrix, and transform() reads it
// afresh on each call.
void GXNode::setVertexZ(float vertexZ) { m_fVertexZ = vertexZ; }
float GXNode::getVertexZ() { return m_fVertexZ; }

// Both flags are needed, here and in the other transform setters: one makes nodeToParentTransform
// rebuild, the other makes parentToNodeTransform invert again. With one left out, the two
// directions would disagree.
void GXNode::setScaleX(float scaleX) {
    m_fScaleX = scaleX;
    m_bTransformDirty = m_bInverseDirty = true;
}
float GXNode::getScaleX() { return m_fScaleX; }
void GXNode::setScaleY(float scaleY) {
    m_fScaleY = scaleY;
    m_bTransformDirty = m_bInverseDirty = true;
}
float GXNode::getScaleY() { return m_fScaleY; }
void GXNode::setScale(float scale) {
    m_fScaleX = m_fScaleY = scale;
    m_bTransformDirty = m_bInverseDirty = true;
}
// Reports the x scale, so after setScale(2, 3) the result is 2.
float GXNode::getScale() { return m_fScaleX; }
void GXNode::setScale(float scaleX, float scaleY) {
    m_fScaleX = scaleX;
    m_fScaleY = scaleY;
    m_bTransformDirty = m_bInverseDirty = true;
}

// The two-float, x and y setters all end here, which keeps the marking of the matrices in one
// place.
void GXNode::setPosition(const GXPoint& position) {
    m_obPosition = position;
    m_bTransformDirty = m_bInverseDirty = true;
}
const GXPoint& GXNode::getPosition() { return m_obPosition; }
void GXNode::setPosition(float x, float y) { setPosition(GXPoint(x, y)); }
void GXNode::getPosition(float* x, float* y) {
    // Either pointer may be null when the caller wants just one coordinate.
    if (x != nullptr) *x = m_obPosition.x;
    if (y != nullptr) *y = m_obPosition.y;
}
void GXNode::setPositionX(float x) { setPosition(GXPoint(x, m_obPosition.y)); }
float GXNode::getPositionX() { return m_obPosition.x; }
void GXNode::setPositionY(float y) { setPosition(GXPoint(m_obPosition.x, y)); }
float GXNode::getPositionY() { return m_obPosition.y; }

void GXNode::setSkewX(float skewX) {
    m_fSkewX = skewX;
    m_bTransformDirty = m_bInverseDirty = true;
}
float GXNode::getSkewX() { return m_fSkewX; }
void GXNode::setSkewY(float skewY) {
    m_fSkewY = skewY;
    m_bTransformDirty = m_bInverseDirty = true;
}
float GXNode::getSkewY() { return m_fSkewY; }

void GXNode::setAnchorPoint(const GXPoint& anchorPoint) {
    if (anchorPoint.equals(m_obAnchorPoint)) return;
    m_obAnchorPoint = anchorPoint;
    // The anchor is a fraction of the content size: (0.5, 0.5) on a 200 by 100 node gives (100,
    // 50). setContentSize repeats this product, as the cached point depends on both values.
    m_obAnchorPointInPoints =
        GXPoint(m_obContentSize.width * m_obAnchorPoint.x, m_obContentSize.height * m_obAnchorPoint.y);
    m_bTransformDirty = m_bInverseDirty = true;
}
const GXPoint& GXNode::getAnchorPoint() { return m_obAnchorPoint; }
const GXPoint& GXNode::getAnchorPointInPoints() { return m_obAnchorPointInPoints; }

void GXNode::setContentSize(const GXSize& contentSize) {
    // An unchanged size returns early and spares a rebuild of the matrices.
    if (contentSize.equals(m_obContentSize)) return;
    m_obContentSize = contentSize;
    m_obAnchorPointInPoints =
        GXPoint(m_obContentSize.width * m_obAnchorPoint.x, m_obContentSize.height * m_obAnchorPoint.y);
    m_bTransformDirty = m_bInverseDirty = true;
}
const GXSize& GXNode::getContentSize() { return m_obContentSize; }

void GXNode::setVisible(bool visible) { m_bVisible = visible; }
bool GXNode::isVisible() { return m_bVisible; }

void GXNode::setRotation(float rotation) {
    m_fRotationX = m_fRotationY = rotation;
    m_bTransformDirty = m_bInverseDirty = true;
}
// Reports the x rotation, which stands for both when the angles were set through setRotation.
float GXNode::getRotation() { return m_fRotationX; }
void GXNode::setRotationX(float rotationX) {
    m_fRotationX = rotationX;
    m_bTransformDirty = m_bInverseDirty = true;
}
float GXNode::getRotationX() { return m_fRotationX; }
void GXNode::setRotationY(float rotationY) {
    m_fRotationY = rotationY;
    m_bTransformDirty = m_bInverseDirty = true;
}
float GXNode::getRotationY() { return m_fRotationY; }

void GXNode::setOrderOfArrival(unsigned int orderOfArrival) { m_uOrderOfArrival = orderOfArrival; }
unsigned int GXNode::getOrderOfArrival() { return m_uOrderOfArrival; }
void GXNode::setGLServerState(int glServerState) { m_eGLServerState = glServerState; }
int GXNode::getGLServerState() { return m_eGLServerState; }

void GXNode::ignoreAnchorPointForPosition(bool ignore) {
    if (ignore == m_bIgnoreAnchorPointForPosition) return;
    m_bIgnoreAnchorPointForPosition = ignore;
    m_bTransformDirty = m_bInverseDirty = true;
}
bool GXNode::isIgnoreAnchorPointForPosition() { return m_bIgnoreAnchorPointForPosition; }

GXGridBase* GXNode::getGrid() { return m_pGrid; }
void GXNode::setGrid(GXGridBase* grid) {
    // Retaining first keeps the grid alive when the one passed in is already held here.
    // setUserObject and setShaderProgram follow the same order.
    GX_SAFE_RETAIN(grid);
    GX_SAFE_RELEASE(m_pGrid);
    m_pGrid = grid;
}
int GXNode::getTag() const { return m_nTag; }
void GXNode::setTag(int tag) { m_nTag = tag; }
void* GXNode::getUserData() { return m_pUserData; }
// The pointer is stored without any ownership: the node neither retains nor frees it, so the
// caller must keep the data valid, unlike with setUserObject.
void GXNode::setUserData(void* userData) { m_pUserData = userData; }
GXObject* GXNode::getUserObject() { return m_pUserObject; }
void GXNode::setUserObject(GXObject* userObject) {
    GX_SAFE_RETAIN(userObject);
    GX_SAFE_RELEASE(m_pUserObject);
    m_pUserObject = userObject;
}
GXGLProgram* GXNode::getShaderProgram() { return m_pShaderProgram; }
void GXNode::setShaderProgram(GXGLProgram* shaderProgram) {
    GX_SAFE_RETAIN(shaderProgram);
    GX_SAFE_RELEASE(m_pShaderProgram);
    m_pShaderProgram = shaderProgram;
}
GXCamera* GXNode::getCamera() {
    // Created on first request and kept until the destructor. From then on transform() applies the
    // camera, so asking for it also changes the path taken when drawing.
    if (m_pCamera == nullptr) m_pCamera = new GXCamera();
    return m_pCamera;
}
bool GXNode::isRunning() { return m_bRunning; }

// A script engine is never installed: handler ids are only stored and cleared.
void GXNode::registerScriptHandler(int handler) {
    unregisterScriptHandler();
    m_nScriptHandler = handler;
}
void GXNode::unregisterScriptHandler() { m_nScriptHandler = 0; }

// ---- Children ----

void GXNode::childrenAlloc() {
    m_pChildren = GXArray::createWithCapacity(4);
    // This is the node's own reference to the array, given back in the destructor.
    m_pChildren->retain();
}

// Walks the parent links upwards, beginning with this node itself.
bool GXNode::isSelfOrAncestor(const GXNode* node) const {
    for (const GXNode* n = this; n != nullptr; n = n->m_pParent) {
        if (n == node) return true;
    }
    return false;
}

void GXNode::addChild(GXNode* child) {
    if (child == nullptr) return;
    addChild(child, child->m_nZOrder, child->m_nTag);
}

void GXNode::addChild(GXNode* child, int zOrder) {
    if (child == nullptr) return;
    addChild(child, zOrder, child->m_nTag);
}

// The child goes into the array first, then gets its tag, parent and arrival number, and its enter
// callbacks run last so that they find it fully attached. The shorter overloads fill in the
// child's own z order and tag.
void GXNode::addChild(GXNode* child, int zOrder, int tag) {
    GX_ASSERT_ENGINE_THREAD();
    GX_ASSERT(child != nullptr, "Argument must be non-nil");
    if (child->m_pParent != nullptr) {
        platform::log("GXNode: child already added to another node; remove it from its parent first");
        return;
    }
    // Adding an ancestor would close a loop in the tree, and recursive walks such as visit and
    // cleanup would not end.
    if (isSelfOrAncestor(child)) {
        platform::log("GXNode: a node cannot be added to itself or to one of its descendants");
        return;
    }
    if (m_pChildren == nullptr) childrenAlloc();
    insertChild(child, zOrder);
    child->m_nTag = tag;
    child->setParent(this);
    child->setOrderOfArrival(s_globalOrderOfArrival++);
    // Under a running parent the child enters at once, with both callbacks in a row; otherwise it
    // waits for the parent's own onEnter.
    if (m_bRunning) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void GXNode::insertChild(GXNode* child, int z) {
    // The child is appended whatever its z order; the flag makes sortAllChildren move it into
    // place before the next drawing.
    m_bReorderChildDirty = true;
    m_pChildren->addObject(child);
    child->setZOrderValue(z);
}

// Searches direct children only and returns the first match in array order, so with duplicate tags
// the answer can change after a sort.
GXNode* GXNode::getChildByTag(int tag) {
    if (m_pChildren == nullptr) return nullptr;
    for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
        GXNode* child = childAt(m_pChildren, i);
        if (child != nullptr && child->m_nTag == tag) return child;
    }
    return nullptr;
}

// Null until the first child is added, since the array is created on demand.
GXArray* GXNode::getChildren() { return m_pChildren; }
unsigned int GXNode::getChildrenCount() const { return m_pChildren ? m_pChildren->count() : 0; }
void GXNode::setParent(GXNode* parent) { m_pParent = parent; }
GXNode* GXNode::getParent() { return m_pParent; }

void GXNode::removeFromParent() { removeFromParentAndCleanup(true); }

void GXNode::removeFromParentAndCleanup(bool cleanup) {
    GX_ASSERT_ENGINE_THREAD();
    // A node without a parent is left as it is, and no cleanup runs for it.
    if (m_pParent != nullptr) m_pParent->removeChild(this, cleanup);
}

void GXNode::removeChild(GXNode* child) { removeChild(child, true); }

void GXNode::removeChild(GXNode* child, bool cleanup) {
    GX_ASSERT_ENGINE_THREAD();
    if (m_pChildren == nullptr || child == nullptr) return;
    // A node that is not a child of this one is ignored, so its callbacks do not run and its
    // parent stays set.
    if (m_pChildren->containsObject(child)) detachChild(child, cleanup);
}

void GXNode::removeChildByTag(int tag) { removeChildByTag(tag, true); }

void GXNode::removeChildByTag(int tag, bool cleanup) {
    GX_ASSERT_ENGINE_THREAD();
    // Removes one match per call; further children with the same tag stay.
    if (GXNode* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void GXNode::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void GXNode::removeAllChildrenWithCleanup(bool cleanup) {
    GX_ASSERT_ENGINE_THREAD();
    if (m_pChildren == nullptr || m_pChildren->count() == 0) return;
    // Hold the array: a callback below may drop this node's last other reference.
    GXArray* children = m_pChildren;
    children->retain();
    // Children keep their slots during this loop and the array is emptied in one go afterwards, so
    // removal itself does not shift the indices. Each child is taken through the same steps as in
    // detachChild: exit, optional cleanup, then loss of its parent.
    for (unsigned int i = 0; i < children->count(); ++i) {
        GXNode* child = childAt(children, i);
        if (child == nullptr) continue;
        if (m_bRunning) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->setParent(nullptr);
    }
    children->removeAllObjects();
    children->release();
}

void GXNode::detachChild(GXNode* child, bool doCleanup) {
    // Keep the child alive through its exit callbacks.
    child->retain();
    // The exit callbacks and cleanup run while the parent is still set and the child is still in
    // the array, so they can reach the parent.
    if (m_bRunning) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (doCleanup) child->cleanup();
    child->setParent(nullptr);
    if (m_pChildren != nullptr) m_pChildren->removeObject(child);
    child->release();
}

void GXNode::reorderChild(GXNode* child, int zOrder) {
    GX_ASSERT_ENGINE_THREAD();
    GX_ASSERT(child != nullptr, "Child must be non-nil");
    // Nothing moves yet. The new arrival number puts the child after siblings of equal z order
    // once the array is sorted, and several changes before a draw cost one sort.
    m_bReorderChildDirty = true;
    child->setOrderOfArrival(s_globalOrderOfArrival++);
    child->setZOrderValue(zOrder);
}

void GXNode::sortAllChildren() {
    // visit calls this for every drawn node with children, so an unchanged order has to cost no
    // more than this test.
    if (!m_bReorderChildDirty) return;
    if (m_pChildren != nullptr) {
        const int length = static_cast<int>(m_pChildren->count());
        GXObject** x = m_pChildren->data->arr;
        // Insertion sort: stable, cheap on the nearly sorted arrays a scene keeps.
        for (int i = 1; i < length; ++i) {
            // Takes one child out and shifts larger ones right until its place is free: z orders
            // 0, 2, 1 become 0, 1, 2 after one shift. Pointers are exchanged in place, without
            // touching reference counts.
            GXNode* taken = static_cast<GXNode*>(x[i]);
            int j = i - 1;
            while (j >= 0) {
                GXNode* earlier = static_cast<GXNode*>(x[j]);
                // Z order decides first and arrival number second. Complete ties do not shift, so
                // children whose numbers visit has reset to 0 keep their order, and a newly
                // numbered one goes behind them.
                if (earlier->m_nZOrder > taken->m_nZOrder ||
                    (earlier->m_nZOrder == taken->m_nZOrder && earlier->m_uOrderOfArrival > taken->m_uOrderOfArrival)) {
                    x[j + 1] = x[j];
                    --j;
                } else {
                    break;
                }
            }
            x[j + 1] = taken;
        }
    }
    m_bReorderChildDirty = false;
}

// ---- Running state ----

void GXNode::onEnter() {
    // Set before the children enter, so a child added from one of their callbacks is entered by
    // addChild straight away.
    m_bRunning = true;
    if (m_pChildren != nullptr) {
        for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
            GXNode* child = childAt(m_pChildren, i);
            // The count is read again on each pass, so the loop also reaches children added
            // meanwhile. Those are running already and must not enter twice.
            if (child != nullptr && !child->m_bRunning) child->onEnter();
        }
    }
    // Timers and actions of this node resume after its children have entered. Work scheduled
    // before entering was added paused and starts from here.
    m_pScheduler->resumeTarget(this);
    m_pActionManager->resumeTarget(this);
}

// Passes the call to the children and does nothing else in the base class; an override has to call
// it for the subtree to be told.
void GXNode::onEnterTransitionDidFinish() {
    if (m_pChildren == nullptr) return;
    for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
        if (GXNode* child = childAt(m_pChildren, i)) child->onEnterTransitionDidFinish();
    }
}

void GXNode::onExitTransitionDidStart() {
    if (m_pChildren == nullptr) return;
    for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
        if (GXNode* child = childAt(m_pChildren, i)) child->onExitTransitionDidStart();
    }
}

void GXNode::onExit() {
    // Paused, not removed: a node taken out without cleanup keeps its timers and actions, and they
    // go on when it enters again.
    m_pScheduler->pauseTarget(this);
    m_pActionManager->pauseTarget(this);
    // The flag falls before the children exit, so a child added from their callbacks is not
    // entered.
    m_bRunning = false;
    if (m_pChildren == nullptr) return;
    for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
        if (GXNode* child = childAt(m_pChildren, i)) child->onExit();
    }
}

void GXNode::cleanup() {
    // The action manager or the scheduler may hold this node's last reference.
    retain();
    // Drops actions and timers for good, here and in the whole subtree below, so a node added
    // again later starts without them.
    stopAllActions();
    m_pScheduler->unscheduleAllForTarget(this);
    if (m_pChildren != nullptr) {
        for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
            if (GXNode* child = childAt(m_pChildren, i)) child->cleanup();
        }
    }
    release();
}

// ---- Drawing ----

void GXNode::draw() {}

// Draws the subtree in z order inside its own matrix level. An invisible node returns before the
// push, which keeps push and pop balanced and also hides its descendants.
void GXNode::visit() {
    if (!m_bVisible) return;
    mxGLPushMatrix();
    // Read once, so beforeDraw and afterDraw stay paired even if the grid is switched off while
    // the children draw.
    const bool gridActive = m_pGrid != nullptr && m_pGrid->isActive();
    if (gridActive) m_pGrid->beforeDraw();
    transform();

    if (m_pChildren != nullptr && m_pChildren->count() > 0) {
        sortAllChildren();
        unsigned int i = 0;
        // Children with negative z order lie behind the node. With z orders -2, -1, 0 and 3, two
        // children are visited, the node draws itself, and the second loop goes on with the same
        // index for the last two.
        for (; i < m_pChildren->count(); ++i) {
            GXNode* child = childAt(m_pChildren, i);
            // A null entry also ends this loop; the second loop then skips over it.
            if (child == nullptr || child->m_nZOrder >= 0) break;
            child->visit();
        }
        draw();
        for (; i < m_pChildren->count(); ++i) {
            if (GXNode* child = childAt(m_pChildren, i)) child->visit();
        }
    } else {
        draw();
    }

    // Drawn nodes tie-break by array position from now on.
    m_uOrderOfArrival = 0;
    if (gridActive) m_pGrid->afterDraw(this);
    mxGLPopMatrix();
}

// Gives the content rectangle in the parent's space; children that reach beyond the content size
// are not counted.
GXRect GXNode::boundingBox() {
    const GXRect rect(0, 0, m_obContentSize.width, m_obContentSize.height);
    return rectApplyAffineTransform(rect, nodeToParentTransform());
}

// Spreads the 2D affine values over a 4x4 matrix stored by columns: a, b and c, d fill the first
// two columns, and the translation goes to elements 12 to 14 with the vertex z as depth. The
// braces zero the remaining elements.
void GXNode::transform() {
    const GXAffineTransform t = nodeToParentTransform();
    mxMat4 m{};
    m.mat[0] = t.a;
    m.mat[1] = t.b;
    m.mat[4] = t.c;
    m.mat[5] = t.d;
    m.mat[12] = t.tx;
    m.mat[13] = t.ty;
    m.mat[10] = 1.0f;
    m.mat[15] = 1.0f;
    m.mat[14] = m_fVertexZ;
    mxGLMultMatrix(&m);

    // The camera is left out while a grid is active. Otherwise the origin is shifted to the anchor
    // point before locate and back afterwards, so the view turns about the anchor and not the
    // node's corner.
    if (m_pCamera != nullptr && !(m_pGrid != nullptr && m_pGrid->isActive())) {
        const bool translate = m_obAnchorPointInPoints.x != 0.0f || m_obAnchorPointInPoints.y != 0.0f;
        if (translate) mxGLTranslatef(m_obAnchorPointInPoints.x, m_obAnchorPointInPoints.y, 0);
        m_pCamera->locate();
        if (translate) mxGLTranslatef(-m_obAnchorPointInPoints.x, -m_obAnchorPointInPoints.y, 0);
    }
}

void GXNode::transformAncestors() {
    if (m_pParent == nullptr) return;
    // Recursion comes first so that the root's matrix is multiplied before those of its
    // descendants. This node's own transform is not included.
    m_pParent->transformAncestors();
    m_pParent->transform();
}

void GXNode::updateTransform() {
    if (m_pChildren == nullptr) return;
    for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
        if (GXNode* child = childAt(m_pChildren, i)) child->updateTransform();
    }
}

// ---- Transforms ----

GXAffineTransform GXNode::nodeToParentTransform() {
    // The stored matrix serves until a setter marks it dirty.
    if (!m_bTransformDirty) return m_sTransform;
    return rebuildNodeToParentTransform(nullptr);
}

// Builds the matrix from position, rotation, scale, skew and anchor, and stores it in
// m_sTransform. A non-null offset goes into that stored result too, so later reads return it until
// the next rebuild.
GXAffineTransform GXNode::rebuildNodeToParentTransform(const GXPoint* offsetInPoints) {
    float x = m_obPosition.x;
    float y = m_obPosition.y;
    if (m_bIgnoreAnchorPointForPosition) {
        // The anchor is subtracted again further down, so adding it here makes the position mark
        // the corner: position 10 with anchor 50 gives 60 - 50 = 10 for an unscaled, unturned
        // node.
        x += m_obAnchorPointInPoints.x;
        y += m_obAnchorPointInPoints.y;
    }

    float cx = 1.0f, sx = 0.0f, cy = 1.0f, sy = 0.0f;
    if (m_fRotationX != 0.0f || m_fRotationY != 0.0f) {
        // Node angles count clockwise while sine and cosine count anticlockwise, hence the minus.
        // The y angle turns the matrix's first column and the x angle the second, so unequal
        // angles slant the content.
        const float radiansX = -m_fRotationX * kDegToRad;
        const float radiansY = -m_fRotationY * kDegToRad;
        cx = std::cos(radiansX);
        sx = std::sin(radiansX);
        cy = std::cos(radiansY);
        sy = std::sin(radiansY);
    }

    // The offset moves the content by the point, turned and scaled with the node.
    if (offsetInPoints != nullptr) {
        x += cy * offsetInPoints->x * m_fScaleX + -sx * offsetInPoints->y * m_fScaleY;
        y += sy * offsetInPoints->x * m_fScaleX + cx * offsetInPoints->y * m_fScaleY;
    }

    const bool needsSkew = m_fSkewX != 0.0f || m_fSkewY != 0.0f;
    const float ax = m_obAnchorPointInPoints.x;
    const float ay = m_obAnchorPointInPoints.y;
    if (!needsSkew && !m_obAnchorPointInPoints.equals(GXPointZero)) {
        // Moves the origin so that the anchor lands on the position. At position (100, 100), scale
        // 2 and anchor point (50, 25), an unturned node gets the origin (0, 50).
        x += cy * -ax * m_fScaleX + -sx * -ay * m_fScaleY;
        y += sy * -ax * m_fScaleX + cx * -ay * m_fScaleY;
    }

    m_sTransform = affineTransformMake(cy * m_fScaleX, sy * m_fScaleX, -sx * m_fScaleY, cx * m_fScaleY, x, y);

    if (needsSkew) {
        // Skew takes effect before rotation and scale. The anchor has to pass through the skew as
        // well, so with skew its shift is left out above and done here as a translation in node
        // space.
        const GXAffineTransform skew =
            affineTransformMake(1.0f, std::tan(m_fSkewY * kDegToRad), std::tan(m_fSkewX * kDegToRad), 1.0f, 0.0f, 0.0f);
        m_sTransform = affineTransformConcat(skew, m_sTransform);
        if (!m_obAnchorPointInPoints.equals(GXPointZero)) {
            m_sTransform = affineTransformTranslate(m_sTransform, -ax, -ay);
        }
    }

    if (m_bAdditionalTransformDirty) {
        // Concatenated last, so the extra transform acts in the parent's space, after everything
        // set on the node.
        m_sTransform = affineTransformConcat(m_sTransform, m_sAdditionalTransform);
        m_bAdditionalTransformDirty = false;
    }
    m_bTransformDirty = false;
    return m_sTransform;
}

GXAffineTransform GXNode::parentToNodeTransform() {
    // The inverse has its own flag because the forward matrix may be rebuilt many times without
    // anyone asking for the inverse.
    if (m_bInverseDirty) {
        m_sInverse = affineTransformInvert(nodeToParentTransform());
        m_bInverseDirty = false;
    }
    return m_sInverse;
}

GXAffineTransform GXNode::nodeToWorldTransform() {
    GXAffineTransform t = nodeToParentTransform();
    // Goes outwards from the node, applying each ancestor after the ones below it. With zero
    // anchors, a node at (10, 0) under a parent at (100, 50) has its origin at (110, 50).
    for (GXNode* p = m_pParent; p != nullptr; p = p->getParent()) {
        t = affineTransformConcat(t, p->nodeToParentTransform());
    }
    return t;
}

// Computed on each call, since a change in an ancestor does not mark this node dirty. To convert
// many points, take the matrix once and reuse it.
GXAffineTransform GXNode::worldToNodeTransform() { return affineTransformInvert(nodeToWorldTransform()); }

GXPoint GXNode::convertToNodeSpace(const GXPoint& worldPoint) {
    return pointApplyAffineTransform(worldPoint, worldToNodeTransform());
}

GXPoint GXNode::convertToWorldSpace(const GXPoint& nodePoint) {
    return pointApplyAffineTransform(nodePoint, nodeToWorldTransform());
}

void GXNode::setAdditionalTransform(const GXAffineTransform& additionalTransform) {
    // Stored apart from the node's own properties and used by the next rebuild, which clears its
    // flag.
    m_sAdditionalTransform = additionalTransform;
    m_bTransformDirty = m_bInverseDirty = true;
    m_bAdditionalTransformDirty = true;
}

// ---- Scheduler and actions ----

void GXNode::setActionManager(GXActionManager* actionManager) {
    // Without this test, setting the current manager again would stop the node's actions.
    if (actionManager == m_pActionManager) return;
    // The actions sit in the old manager, so they must be removed while m_pActionManager still
    // points to it.
    stopAllActions();
    GX_SAFE_RETAIN(actionManager);
    GX_SAFE_RELEASE(m_pActionManager);
    m_pActionManager = actionManager;
}
GXActionManager* GXNode::getActionManager() { return m_pActionManager; }

void GXNode::setScheduler(GXScheduler* scheduler) {
    if (scheduler == m_pScheduler) return;
    // Timers are not carried over: they are dropped from the old scheduler, and the caller has to
    // schedule again.
    if (m_pScheduler != nullptr) m_pScheduler->unscheduleAllForTarget(this);
    GX_SAFE_RETAIN(scheduler);
    GX_SAFE_RELEASE(m_pScheduler);
    m_pScheduler = scheduler;
}
GXScheduler* GXNode::getScheduler() { return m_pScheduler; }

void GXNode::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void GXNode::scheduleUpdateWithPriority(int priority) {
    // The last argument asks for a paused start when the node is not running; onEnter resumes it.
    // schedule and runAction do the same.
    m_pScheduler->scheduleUpdateForTarget(this, priority, !m_bRunning);
}

void GXNode::unscheduleUpdate() {
    // Cleared first: the scheduler may hold this node's last reference.
    m_nUpdateScriptHandler = 0;
    if (m_pScheduler != nullptr) m_pScheduler->unscheduleUpdateForTarget(this);
}

void GXNode::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay) {
    GX_ASSERT(selector != nullptr, "Argument must be non-nil");
    GX_ASSERT(interval >= 0, "Argument must be positive");
    m_pScheduler->scheduleSelector(selector, this, interval, repeat, delay, !m_bRunning);
}

void GXNode::schedule(SEL_SCHEDULE selector, float interval) { schedule(selector, interval, kGXRepeatForever, 0.0f); }

// A repeat count of 0 means a single call after the delay, in contrast to the endless repeat of
// the two-argument schedule.
void GXNode::scheduleOnce(SEL_SCHEDULE selector, float delay) { schedule(selector, 0.0f, 0, delay); }

void GXNode::unschedule(SEL_SCHEDULE selector) {
    if (selector != nullptr) m_pScheduler->unscheduleSelector(selector, this);
}

// Returns the same action, so a caller can keep the pointer for a later stopAction.
GXAction* GXNode::runAction(GXAction* action) {
    GX_ASSERT(action != nullptr, "Argument must be non-nil");
    m_pActionManager->addAction(action, this, !m_bRunning);
    return action;
}

void GXNode::stopAllActions() {
    // The manager can be null after setActionManager(nullptr), and cleanup still comes through
    // here.
    if (m_pActionManager != nullptr) m_pActionManager->removeAllActionsFromTarget(this);
}

void GXNode::stopAction(GXAction* action) { m_pActionManager->removeAction(action); }

unsigned int GXNode::numberOfRunningActions() { return m_pActionManager->numberOfRunningActionsInTarget(this); }

void GXNode::update(float delta) {
    // The base update drives the components, so an override that wants them updated must call it.
    // An empty container costs just the test.
    if (m_pComponentContainer != nullptr && !m_pComponentContainer->isEmpty()) m_pComponentContainer->visit(delta);
}

// ---- Components ----

bool GXNode::addComponent(GXComponent* component) { return m_pComponentContainer->add(component); }
bool GXNode::removeComponent(const char* name) { return m_pComponentContainer->remove(name); }
bool GXNode::removeComponent(GXComponent* component) { return m_pComponentContainer->remove(component); }
void GXNode::removeAllComponents() { m_pComponentContainer->removeAll(); }

// ---- GXNodeRGBA ----

GXNodeRGBA* GXNodeRGBA::create() {
    return gxCreateWith(new GXNodeRGBA(), [](GXNodeRGBA* n) { return n->init(); });
}

}  // namespace gx
