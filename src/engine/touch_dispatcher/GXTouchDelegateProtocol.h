#pragma once
// A receiver of touches from the touch dispatcher. Targeted delegates get one touch at a
// time and claim it by answering true at its beginning; standard delegates get the whole
// set of each phase. Implementers are also GXObjects (the dispatcher retains them). The
// event pointer is always null.

namespace gx {

class GXEvent;
class GXSet;
class GXTouch;

class GXTouchDelegate {
public:
    virtual ~GXTouchDelegate() = default;

    virtual bool gxTouchBegan(GXTouch*, GXEvent*) { return false; }
    virtual void gxTouchMoved(GXTouch*, GXEvent*) {}
    virtual void gxTouchEnded(GXTouch*, GXEvent*) {}
    virtual void gxTouchCancelled(GXTouch*, GXEvent*) {}

    virtual void gxTouchesBegan(GXSet*, GXEvent*) {}
    virtual void gxTouchesMoved(GXSet*, GXEvent*) {}
    virtual void gxTouchesEnded(GXSet*, GXEvent*) {}
    virtual void gxTouchesCancelled(GXSet*, GXEvent*) {}
};

}  // namespace gx
