#pragma once
// The process-wide holder of an optional script engine. Nothing in this program installs
// one, so the engine pointer stays null and no script call is ever made; the interface
// lists what the engine's callers would hand it.

namespace gx {

class GXObject;
class GXLayer;
class GXSet;
class GXTouch;
struct GXAcceleration;

class GXScriptEngineProtocol {
public:
    virtual ~GXScriptEngineProtocol() = default;
    virtual int getScriptType() = 0;
    virtual void removeScriptObjectByObject(GXObject* object) = 0;
    virtual void removeScriptHandler(int handler) = 0;
    // Touch events: 0 began, 1 moved, 2 ended, 3 cancelled. The began answer claims a touch.
    virtual int executeLayerTouchEvent(GXLayer* layer, int eventType, GXTouch* touch) = 0;
    virtual int executeLayerTouchesEvent(GXLayer* layer, int eventType, GXSet* touches) = 0;
    virtual int executeAccelerometerEvent(GXLayer* layer, GXAcceleration* value) = 0;
    // 1 back, 2 menu.
    virtual int executeLayerKeypadEvent(GXLayer* layer, int eventType) = 0;
};

class GXScriptEngineManager {
public:
    // Made on first use.
    static GXScriptEngineManager* sharedManager();
    // Always null here.
    GXScriptEngineProtocol* getScriptEngine() const { return m_pScriptEngine; }

private:
    GXScriptEngineManager() = default;
    GXScriptEngineProtocol* m_pScriptEngine = nullptr;
};

}  // namespace gx
