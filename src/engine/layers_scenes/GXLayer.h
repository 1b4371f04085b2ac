#pragma once
// A full-window node that can take input: touches through the director's touch dispatcher,
// accelerometer values and the keypad's back and menu keys. Each input is switched on by a
// flag and registered only while the layer is running (onEnter registers, onExit removes;
// switching while running registers or removes at once). The layer's origin sits at its
// position and its anchor at its centre.
//
// GXLayerRGBA adds colour and opacity with the coloured node's cascading rules.

#include "engine/GXKeypadDelegate.h"
#include "engine/GXRGBAProtocol.h"
#include "engine/base_nodes/GXNode.h"
#include "engine/base_nodes/GXRGBANode.h"
#include "engine/platform/GXAccelerometer.h"
#include "engine/touch_dispatcher/GXTouchDelegateProtocol.h"

namespace gx {

class GXScriptHandlerEntry;
class GXTouchScriptHandlerEntry;

// 0: all touches at once (standard delegate); 1: one touch at a time (targeted delegate).
enum GXTouchesMode {
    kGXTouchesAllAtOnce = 0,
    kGXTouchesOneByOne = 1,
};

class GXLayer : public GXNode, public GXTouchDelegate, public GXAccelerometerDelegate, public GXKeypadDelegate {
public:
    GXLayer();
    // Releases the script entries.
    ~GXLayer() override;

    static GXLayer* create();
    // Content size = the director's window size; touch and accelerometer off.
    bool init() override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // Claims every touch (unless a script engine answers otherwise).
    bool gxTouchBegan(GXTouch* touch, GXEvent* event) override;
    void gxTouchMoved(GXTouch* touch, GXEvent* event) override;
    void gxTouchEnded(GXTouch* touch, GXEvent* event) override;
    void gxTouchCancelled(GXTouch* touch, GXEvent* event) override;
    void gxTouchesBegan(GXSet* touches, GXEvent* event) override;
    void gxTouchesMoved(GXSet* touches, GXEvent* event) override;
    void gxTouchesEnded(GXSet* touches, GXEvent* event) override;
    void gxTouchesCancelled(GXSet* touches, GXEvent* event) override;
    void didAccelerate(GXAcceleration* acceleration) override;

    // Script entry: targeted with its priority and swallowing unless multi-touch, else
    // standard at 0. Otherwise mode 1 is targeted at touchPriority, swallowing; mode 0 is
    // standard at priority 0.
    virtual void registerWithTouchDispatcher();
    virtual void registerScriptTouchHandler(int handler, bool isMultiTouches = false, int priority = 0,
                                            bool swallowsTouches = false);
    virtual void unregisterScriptTouchHandler();

    virtual bool isTouchEnabled();
    virtual void setTouchEnabled(bool enabled);
    // Changing either re-registers a layer whose touch is enabled.
    virtual void setTouchMode(int mode);
    virtual int getTouchMode();
    virtual void setTouchPriority(int priority);
    virtual int getTouchPriority();

    virtual bool isAccelerometerEnabled();
    virtual void setAccelerometerEnabled(bool enabled);
    // Handed on only while accelerometer input is enabled and the layer runs.
    virtual void setAccelerometerInterval(double interval);

    virtual bool isKeypadEnabled();
    virtual void setKeypadEnabled(bool enabled);
    void keyBackClicked() override;
    void keyMenuClicked() override;

    GXTouchScriptHandlerEntry* getScriptTouchHandlerEntry() const { return m_pScriptTouchHandlerEntry; }

protected:
    bool m_bTouchEnabled = false;
    bool m_bAccelerometerEnabled = false;
    bool m_bKeypadEnabled = false;
    GXTouchScriptHandlerEntry* m_pScriptTouchHandlerEntry = nullptr;
    GXScriptHandlerEntry* m_pScriptKeypadHandlerEntry = nullptr;
    GXScriptHandlerEntry* m_pScriptAccelerateHandlerEntry = nullptr;
    int m_nTouchPriority = 0;
    int m_eTouchMode = kGXTouchesAllAtOnce;
};

class GXLayerRGBA : public GXRGBANode<GXLayer> {
public:
    static GXLayerRGBA* create();
};

}  // namespace gx
