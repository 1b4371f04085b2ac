/*
 * Connects a node's life cycle to the director's input sources and passes what arrives on to the
 * script engine. The setters record which inputs are wanted; onEnter and onExit turn those flags
 * into registrations, and a setter touches the dispatchers itself only if m_bRunning is set.
 * Incoming events end in the touch, accelerometer and key callbacks, which forward them depending
 * on m_eScriptType or a script entry. Subclasses can replace the callbacks or
 * registerWithTouchDispatcher, all of which are virtual.
 */
#include "engine/layers_scenes/GXLayer.h"

#include "engine/GXArray.h"
#include "engine/GXDirector.h"
#include "engine/GXKeypadDispatcher.h"
#include "engine/GXMacros.h"
#include "engine/script_support/GXScriptEngineManager.h"
#include "engine/script_support/GXScriptHandlerEntry.h"
#include "engine/touch_dispatcher/GXTouchDispatcher.h"

namespace gx {

namespace {

GXScriptEngineProtocol* scriptEngine() { return GXScriptEngineManager::sharedManager()->getScriptEngine(); }

}  // namespace

// ---- GXLayer ----

GXLayer::GXLayer() {
    // With this flag the position places the layer's origin, while the anchor set below still
    // marks its centre.
    m_bIgnoreAnchorPointForPosition = true;
    setAnchorPoint(GXPoint(0.5f, 0.5f));
}

GXLayer::~GXLayer() {
    GX_SAFE_RELEASE(m_pScriptTouchHandlerEntry);
    GX_SAFE_RELEASE(m_pScriptKeypadHandlerEntry);
    GX_SAFE_RELEASE(m_pScriptAccelerateHandlerEntry);
}

GXLayer* GXLayer::create() {
    return gxCreateWith(new GXLayer(), [](GXLayer* layer) { return layer->init(); });
}

bool GXLayer::init() {
    GXDirector* director = GXDirector::sharedDirector();
    if (director == nullptr) return false;
    // Virtual call: a subclass that derives data from its size, such as vertices, has it updated
    // during init.
    setContentSize(director->getWinSize());
    // The flags are written directly, not through the setters, so no dispatcher is told. Init
    // therefore belongs before the layer is running.
    m_bTouchEnabled = false;
    m_bAccelerometerEnabled = false;
    return true;
}

void GXLayer::registerWithTouchDispatcher() {
    GXTouchDispatcher* dispatcher = GXDirector::sharedDirector()->getTouchDispatcher();
    // A script entry takes precedence over the layer's own mode and priority, which count again
    // once it is unregistered and the layer registers anew.
    if (m_pScriptTouchHandlerEntry != nullptr) {
        if (m_pScriptTouchHandlerEntry->isMultiTouches()) {
            dispatcher->addStandardDelegate(this, 0);
        } else {
            dispatcher->addTargetedDelegate(this, m_pScriptTouchHandlerEntry->getPriority(),
                                            m_pScriptTouchHandlerEntry->getSwallowsTouches());
        }
    } else if (m_eTouchMode == kGXTouchesAllAtOnce) {
        // The standard form uses the fixed priority 0, so m_nTouchPriority matters only in the
        // targeted branch below.
        dispatcher->addStandardDelegate(this, 0);
    } else {
        dispatcher->addTargetedDelegate(this, m_nTouchPriority, true);
    }
}

// Only stores the entry. The dispatcher learns of it at the next registerWithTouchDispatcher, so
// set it before touch is enabled or before the layer enters; on a running layer with touch on,
// switch touch off and on again.
void GXLayer::registerScriptTouchHandler(int handler, bool isMultiTouches, int priority, bool swallowsTouches) {
    unregisterScriptTouchHandler();
    m_pScriptTouchHandlerEntry = GXTouchScriptHandlerEntry::create(handler, isMultiTouches, priority, swallowsTouches);
    // Our own reference, given back by unregisterScriptTouchHandler or the destructor.
    m_pScriptTouchHandlerEntry->retain();
}

void GXLayer::unregisterScriptTouchHandler() { GX_SAFE_RELEASE_NULL(m_pScriptTouchHandlerEntry); }

bool GXLayer::isTouchEnabled() { return m_bTouchEnabled; }

void GXLayer::setTouchEnabled(bool enabled) {
    // Stops a second registration of the same layer. It also means that repeating
    // setTouchEnabled(true) does not refresh an existing one.
    if (m_bTouchEnabled == enabled) return;
    m_bTouchEnabled = enabled;
    if (!m_bRunning) return;
    if (enabled) {
        registerWithTouchDispatcher();
    } else {
        // The same call serves both kinds of delegate, so the mode may have changed since the
        // layer was registered.
        GXDirector::sharedDirector()->getTouchDispatcher()->removeDelegate(this);
    }
}

void GXLayer::setTouchMode(int mode) {
    if (m_eTouchMode == mode) return;
    m_eTouchMode = mode;
    if (m_bTouchEnabled) {
        // The mode is stored first, so switching off and on registers with the new value. While
        // the layer is not running this only flips the flag and back, and onEnter uses the new
        // mode later.
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

int GXLayer::getTouchMode() { return m_eTouchMode; }

void GXLayer::setTouchPriority(int priority) {
    if (m_nTouchPriority == priority) return;
    m_nTouchPriority = priority;
    // Same off and on as in setTouchMode: the priority is handed over when registering, so a new
    // one needs a new registration.
    if (m_bTouchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

int GXLayer::getTouchPriority() { return m_nTouchPriority; }

bool GXLayer::isAccelerometerEnabled() { return m_bAccelerometerEnabled; }

void GXLayer::setAccelerometerEnabled(bool enabled) {
    if (m_bAccelerometerEnabled == enabled) return;
    m_bAccelerometerEnabled = enabled;
    if (!m_bRunning) return;
    // The accelerometer is given one delegate at a time, and null takes it away.
    GXDirector::sharedDirector()->getAccelerometer()->setDelegate(enabled ? this : nullptr);
}

void GXLayer::setAccelerometerInterval(double interval) {
    // The interval is not stored: a call made while the input is off or the layer is not running
    // has no later effect and must be repeated.
    if (m_bAccelerometerEnabled && m_bRunning) {
        GXDirector::sharedDirector()->getAccelerometer()->setAccelerometerInterval(static_cast<float>(interval));
    }
}

bool GXLayer::isKeypadEnabled() { return m_bKeypadEnabled; }

void GXLayer::setKeypadEnabled(bool enabled) {
    if (m_bKeypadEnabled == enabled) return;
    m_bKeypadEnabled = enabled;
    if (!m_bRunning) return;
    GXKeypadDispatcher* dispatcher = GXDirector::sharedDirector()->getKeypadDispatcher();
    if (enabled) {
        dispatcher->addDelegate(this);
    } else {
        dispatcher->removeDelegate(this);
    }
}

void GXLayer::onEnter() {
    GXDirector* director = GXDirector::sharedDirector();
    // Registers before the base onEnter, so this layer reaches the touch dispatcher ahead of
    // anything that call registers. It goes straight to the register method because the setter
    // would return on the unchanged flag.
    if (m_bTouchEnabled) registerWithTouchDispatcher();
    GXNode::onEnter();
    if (m_bAccelerometerEnabled) director->getAccelerometer()->setDelegate(this);
    if (m_bKeypadEnabled) director->getKeypadDispatcher()->addDelegate(this);
}

void GXLayer::onEnterTransitionDidFinish() {
    // Set a second time because another layer's onExit, run after this one's onEnter during a
    // scene change, clears the delegate.
    if (m_bAccelerometerEnabled) GXDirector::sharedDirector()->getAccelerometer()->setDelegate(this);
    GXNode::onEnterTransitionDidFinish();
}

void GXLayer::onExit() {
    GXDirector* director = GXDirector::sharedDirector();
    // The removals depend on the same flags as the registrations in onEnter, so the two stay in
    // step as long as flags change through the setters.
    if (m_bTouchEnabled) director->getTouchDispatcher()->removeDelegate(this);
    if (m_bAccelerometerEnabled) director->getAccelerometer()->setDelegate(nullptr);
    if (m_bKeypadEnabled) director->getKeypadDispatcher()->removeDelegate(this);
    GXNode::onExit();
}

bool GXLayer::gxTouchBegan(GXTouch* touch, GXEvent*) {
    if (m_eScriptType != 0) {
        if (GXScriptEngineProtocol* engine = scriptEngine()) {
            // Any non-zero answer from the script claims the touch; zero declines it. Without a
            // script type or an engine the touch is claimed.
            return engine->executeLayerTouchEvent(this, GXTOUCHBEGAN, touch) != 0;
        }
    }
    return true;
}

void GXLayer::gxTouchMoved(GXTouch* touch, GXEvent*) {
    if (m_eScriptType == 0) return;
    if (GXScriptEngineProtocol* engine = scriptEngine()) engine->executeLayerTouchEvent(this, GXTOUCHMOVED, touch);
}

void GXLayer::gxTouchEnded(GXTouch* touch, GXEvent*) {
    if (m_eScriptType == 0) return;
    if (GXScriptEngineProtocol* engine = scriptEngine()) engine->executeLayerTouchEvent(this, GXTOUCHENDED, touch);
}

void GXLayer::gxTouchCancelled(GXTouch* touch, GXEvent*) {
    if (m_eScriptType == 0) return;
    if (GXScriptEngineProtocol* engine = scriptEngine()) engine->executeLayerTouchEvent(this, GXTOUCHCANCELLED, touch);
}

void GXLayer::gxTouchesBegan(GXSet* touches, GXEvent*) {
    // Script type 0 means there is no script to tell, so the event ends here.
    if (m_eScriptType == 0) return;
    if (GXScriptEngineProtocol* engine = scriptEngine()) engine->executeLayerTouchesEvent(this, GXTOUCHBEGAN, touches);
}

void GXLayer::gxTouchesMoved(GXSet* touches, GXEvent*) {
    if (m_eScriptType == 0) return;
    if (GXScriptEngineProtocol* engine = scriptEngine()) engine->executeLayerTouchesEvent(this, GXTOUCHMOVED, touches);
}

void GXLayer::gxTouchesEnded(GXSet* touches, GXEvent*) {
    if (m_eScriptType == 0) return;
    if (GXScriptEngineProtocol* engine = scriptEngine()) engine->executeLayerTouchesEvent(this, GXTOUCHENDED, touches);
}

void GXLayer::gxTouchesCancelled(GXSet* touches, GXEvent*) {
    if (m_eScriptType == 0) return;
    if (GXScriptEngineProtocol* engine = scriptEngine()) {
        engine->executeLayerTouchesEvent(this, GXTOUCHCANCELLED, touches);
    }
}

void GXLayer::didAccelerate(GXAcceleration* acceleration) {
    if (m_eScriptType == 0) return;
    if (GXScriptEngineProtocol* engine = scriptEngine()) engine->executeAccelerometerEvent(this, acceleration);
}

void GXLayer::keyBackClicked() {
    // The back key reaches the engine with a keypad entry or, even without one, for script type 2;
    // the menu key below needs the entry.
    if (m_pScriptKeypadHandlerEntry == nullptr && m_eScriptType != 2) return;
    if (GXScriptEngineProtocol* engine = scriptEngine()) engine->executeLayerKeypadEvent(this, kTypeBackClicked);
}

void GXLayer::keyMenuClicked() {
    if (m_pScriptKeypadHandlerEntry == nullptr) return;
    if (GXScriptEngineProtocol* engine = scriptEngine()) engine->executeLayerKeypadEvent(this, kTypeMenuClicked);
}

// ---- GXLayerRGBA ----

GXLayerRGBA* GXLayerRGBA::create() {
    // Needs its own create, since the inherited static one would build a plain GXLayer.
    return gxCreateWith(new GXLayerRGBA(), [](GXLayerRGBA* layer) { return layer->init(); });
}

}  // namespace gx
