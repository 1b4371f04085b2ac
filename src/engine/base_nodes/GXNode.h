#pragma once
// The unit of the scene graph. A node has local transform parameters (position, rotation,
// scale, skew, anchor point, content size), children sorted by z order and then by order of
// arrival, a tag, user data, a shader program and a running state. Each frame the director
// visits the running scene: visit() pushes the model-view matrix, applies the node's
// transform, visits the children with negative z, draws the node, then visits the rest.
//
// A node is also the target of actions and per-frame updates; it keeps the director's
// scheduler and action manager and pauses its work while it is not running (onExit) and
// resumes it on onEnter. Angles are in degrees; positive rotation turns clockwise on screen.
// Main thread only.

#include "engine/GXAffineTransform.h"
#include "engine/GXObject.h"
#include "engine/GXRGBAProtocol.h"
#include "engine/GXScheduler.h"
#include "engine/base_nodes/GXRGBANode.h"

namespace gx {

class GXAction;
class GXActionManager;
class GXArray;
class GXCamera;
class GXComponent;
class GXComponentContainer;
class GXGLProgram;
class GXGridBase;

// The tag of a node that was given none.
constexpr int kGXNodeTagInvalid = -1;

// Node events reported to a script engine, when one is installed.
enum {
    kGXNodeOnEnter = 0,
    kGXNodeOnExit = 1,
    kGXNodeOnEnterTransitionDidFinish = 2,
    kGXNodeOnExitTransitionDidStart = 3,
    kGXNodeOnCleanup = 4,
};

class GXNode : public GXObject {
public:
    // Takes (and retains) the director's scheduler and action manager.
    GXNode();
    ~GXNode() override;

    // Autoreleased new node; null when init fails.
    static GXNode* create();
    virtual bool init();

    // Z order among siblings; setZOrder also asks the parent to re-sort.
    virtual void setZOrder(int zOrder);
    // Stores the z order only (the parent uses it when it places a child).
    virtual void setZOrderValue(int zOrder);
    virtual int getZOrder();
    // Written straight into the GL matrix as the z translation.
    virtual void setVertexZ(float vertexZ);
    virtual float getVertexZ();

    virtual void setScaleX(float scaleX);
    virtual float getScaleX();
    virtual void setScaleY(float scaleY);
    virtual float getScaleY();
    virtual void setScale(float scale);
    // scaleX.
    virtual float getScale();
    virtual void setScale(float scaleX, float scaleY);

    virtual void setPosition(const GXPoint& position);
    virtual const GXPoint& getPosition();
    virtual void setPosition(float x, float y);
    virtual void getPosition(float* x, float* y);
    virtual void setPositionX(float x);
    virtual float getPositionX();
    virtual void setPositionY(float y);
    virtual float getPositionY();

    virtual void setSkewX(float skewX);
    virtual float getSkewX();
    virtual void setSkewY(float skewY);
    virtual float getSkewY();

    // Normalised (0..1 in each axis); an unchanged value leaves the transform clean.
    virtual void setAnchorPoint(const GXPoint& anchorPoint);
    virtual const GXPoint& getAnchorPoint();
    // anchorPoint × contentSize.
    virtual const GXPoint& getAnchorPointInPoints();
    virtual void setContentSize(const GXSize& contentSize);
    virtual const GXSize& getContentSize();

    // An invisible node draws nothing, children included.
    virtual void setVisible(bool visible);
    virtual bool isVisible();

    // Sets both rotation angles; getRotation returns rotationX.
    virtual void setRotation(float rotation);
    virtual float getRotation();
    virtual void setRotationX(float rotationX);
    virtual float getRotationX();
    virtual void setRotationY(float rotationY);
    virtual float getRotationY();

    virtual void setOrderOfArrival(unsigned int orderOfArrival);
    virtual unsigned int getOrderOfArrival();
    virtual void setGLServerState(int glServerState);
    virtual int getGLServerState();
    // When set, the position places the node's origin instead of its anchor point.
    virtual void ignoreAnchorPointForPosition(bool ignore);
    virtual bool isIgnoreAnchorPointForPosition();

    // A child that already has a parent, or that is this node or one of its ancestors, is
    // refused with a log line. addChild(child) keeps the child's z order and tag.
    virtual void addChild(GXNode* child);
    virtual void addChild(GXNode* child, int zOrder);
    virtual void addChild(GXNode* child, int zOrder, int tag);
    // First child (array order) with the tag; null when none.
    virtual GXNode* getChildByTag(int tag);
    // Null until the first child is added.
    virtual GXArray* getChildren();
    virtual unsigned int getChildrenCount() const;
    virtual void setParent(GXNode* parent);
    virtual GXNode* getParent();

    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(GXNode* child);
    // Nothing unless the child is one of ours (identity). Cleanup stops its actions and
    // schedules; without it they stay paused, so it can be added elsewhere and resume.
    virtual void removeChild(GXNode* child, bool cleanup);
    virtual void removeChildByTag(int tag);
    virtual void removeChildByTag(int tag, bool cleanup);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Gives the child the next order of arrival and the z order; re-sorted before the next visit.
    virtual void reorderChild(GXNode* child, int zOrder);
    // Sorts by z order, then order of arrival (stable), when a reorder is pending.
    virtual void sortAllChildren();

    virtual GXGridBase* getGrid();
    virtual void setGrid(GXGridBase* grid);
    virtual int getTag() const;
    virtual void setTag(int tag);
    virtual void* getUserData();
    virtual void setUserData(void* userData);
    virtual GXObject* getUserObject();
    virtual void setUserObject(GXObject* userObject);
    virtual GXGLProgram* getShaderProgram();
    virtual void setShaderProgram(GXGLProgram* shaderProgram);
    // Made on first request and owned by the node.
    virtual GXCamera* getCamera();
    virtual bool isRunning();

    virtual void registerScriptHandler(int handler);
    virtual void unregisterScriptHandler();

    // Entering and leaving the running tree; cleanup stops actions and schedules.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    virtual void cleanup();

    // Draws the node's own content under the current model-view matrix; nothing here.
    virtual void draw();
    virtual void visit();
    // The content rectangle in the parent's space (axis-aligned bounds).
    virtual GXRect boundingBox();

    virtual void setActionManager(GXActionManager* actionManager);
    virtual GXActionManager* getActionManager();
    virtual void setScheduler(GXScheduler* scheduler);
    virtual GXScheduler* getScheduler();

    // Calls updateTransform on every child (batched sprites override it).
    virtual void updateTransform();
    virtual GXAffineTransform nodeToParentTransform();
    virtual GXAffineTransform parentToNodeTransform();
    virtual GXAffineTransform nodeToWorldTransform();
    virtual GXAffineTransform worldToNodeTransform();

    virtual bool addComponent(GXComponent* component);
    virtual bool removeComponent(const char* name);
    virtual bool removeComponent(GXComponent* component);
    virtual void removeAllComponents();

    // The scheduler calls this every frame while the node's update is scheduled.
    void update(float delta) override;

    // ---- Non-virtual operations ----

    // Per-frame update of this node (update(dt)), paused while the node is not running.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    // A selector of this node every `interval` seconds (0: every frame), `repeat` + 1 times
    // after `delay`, or forever; paused while the node is not running.
    void schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay);
    void schedule(SEL_SCHEDULE selector, float interval = 0.0f);
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    void unschedule(SEL_SCHEDULE selector);

    // Starts the action on this node (paused while not running); returns it.
    GXAction* runAction(GXAction* action);
    void stopAllActions();
    void stopAction(GXAction* action);
    unsigned int numberOfRunningActions();

    GXPoint convertToNodeSpace(const GXPoint& worldPoint);
    GXPoint convertToWorldSpace(const GXPoint& nodePoint);
    // Stored and applied after the node's own transform until the next rebuild.
    void setAdditionalTransform(const GXAffineTransform& additionalTransform);
    // Multiplies the top of the model-view stack by the node's transform.
    void transform();
    // The ancestors' transforms, outermost first.
    void transformAncestors();

    bool isReorderChildDirty() const { return m_bReorderChildDirty; }
    int getScriptHandler() const { return m_nScriptHandler; }
    int getUpdateScriptHandler() const { return m_nUpdateScriptHandler; }
    GXComponentContainer* getComponentContainer() const { return m_pComponentContainer; }

    // The process-wide order of arrival handed to the next added or reordered child.
    static unsigned int globalOrderOfArrival();

protected:
    void childrenAlloc();
    void detachChild(GXNode* child, bool doCleanup);
    void insertChild(GXNode* child, int z);
    // Whether the node is this node or one of its ancestors.
    bool isSelfOrAncestor(const GXNode* node) const;
    // Computes m_sTransform from position, anchor, rotation, scale, skew and the additional transform,
    // clears the dirty marks and returns it. A non-null offset shifts the content by that point in the
    // node's own (rotated and scaled) space.
    GXAffineTransform rebuildNodeToParentTransform(const GXPoint* offsetInPoints);

    float m_fRotationX = 0.0f;
    float m_fRotationY = 0.0f;
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
    float m_fVertexZ = 0.0f;
    GXPoint m_obPosition;
    float m_fSkewX = 0.0f;
    float m_fSkewY = 0.0f;
    GXPoint m_obAnchorPointInPoints;
    GXPoint m_obAnchorPoint;
    GXSize m_obContentSize;
    GXAffineTransform m_sAdditionalTransform = affineTransformIdentity;
    GXAffineTransform m_sTransform = affineTransformIdentity;
    GXAffineTransform m_sInverse = affineTransformIdentity;
    GXCamera* m_pCamera = nullptr;
    GXGridBase* m_pGrid = nullptr;
    int m_nZOrder = 0;
    GXArray* m_pChildren = nullptr;
    GXNode* m_pParent = nullptr;
    int m_nTag = kGXNodeTagInvalid;
    void* m_pUserData = nullptr;
    GXObject* m_pUserObject = nullptr;
    GXGLProgram* m_pShaderProgram = nullptr;
    int m_eGLServerState = 0;
    unsigned int m_uOrderOfArrival = 0;
    GXScheduler* m_pScheduler = nullptr;
    GXActionManager* m_pActionManager = nullptr;
    bool m_bRunning = false;
    bool m_bTransformDirty = true;
    bool m_bInverseDirty = true;
    bool m_bAdditionalTransformDirty = false;
    bool m_bVisible = true;
    bool m_bIgnoreAnchorPointForPosition = false;
    bool m_bReorderChildDirty = false;
    int m_nScriptHandler = 0;
    int m_nUpdateScriptHandler = 0;
    // No script engine is ever installed, so node events are never reported.
    int m_eScriptType = 0;
    GXComponentContainer* m_pComponentContainer = nullptr;
};

// A node with colour and opacity, optionally cascading to coloured children.
class GXNodeRGBA : public GXRGBANode<GXNode> {
public:
    static GXNodeRGBA* create();
};

}  // namespace gx
