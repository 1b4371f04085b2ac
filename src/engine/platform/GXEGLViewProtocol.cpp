/*
 * Converts between design points and frame pixels, and turns the platform's touch batches into
 * GXTouch objects for the delegate. setDesignResolutionSize() derives two scales and a centred
 * viewport rectangle, which the viewport, scissor and touch code then share. Platform touch ids
 * map to slots in one table for the process: begin takes a slot, move looks it up, end and cancel
 * give it back. The table has no lock, so its callers must stay on one thread.
 */
#include "engine/platform/GXEGLViewProtocol.h"

#include "engine/GXDictionary.h"
#include "engine/GXInteger.h"
#include "engine/GXSet.h"
#include "engine/GXTouch.h"
#include "engine/platform/GXDirectorHooks.h"
#include "engine/platform/GXGL.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gx {

namespace {

// Shared by every view. Never destroyed: touches still held at exit must not be released
// after the autorelease pools are gone.
struct TouchTable {
    // Holds the reference from `new` for each touch in progress, until end or cancel releases it.
    GXTouch* slots[kMaxTouches] = {};
    // Bit i stands for slot i: with slots 0 and 2 taken the mask is 5.
    unsigned int usedMask = 0;
    GXDictionary* ids = new GXDictionary();  // platform id -> GXInteger(slot)
};

TouchTable& touchTable() {
    static auto* table = new TouchTable();
    return *table;
}

// Takes the lowest free slot and marks it at once: a mask of 5 gives slot 1 and becomes 7. Returns
// -1 when all are taken.
int takeFreeSlot() {
    TouchTable& t = touchTable();
    for (int i = 0; i < kMaxTouches; ++i) {
        if ((t.usedMask & (1u << i)) == 0) {
            t.usedMask |= 1u << i;
            return i;
        }
    }
    return -1;
}

void freeSlot(int slot) {
    if (slot >= 0 && slot < kMaxTouches) touchTable().usedMask &= ~(1u << slot);
}

// The slot of a platform id, -1 when unknown.
int slotForId(int id) {
    auto* box = static_cast<GXInteger*>(touchTable().ids->objectForKey(id));
    return box ? box->getValue() : -1;
}

}  // namespace

const GXSize& GXEGLViewProtocol::getFrameSize() const { return m_obScreenSize; }

// Resets the design size but leaves the scales, viewport rectangle and policy alone, so
// setDesignResolutionSize() has to follow for them to match the new frame.
void GXEGLViewProtocol::setFrameSize(float width, float height) {
    m_obScreenSize = GXSize(width, height);
    m_obDesignResolutionSize = m_obScreenSize;
}

// Under NoBorder the design area overflows the frame, so the visible part is the frame measured in
// points: a 1024 by 768 frame at scale 2.4 shows about 426.7 by 320.
GXSize GXEGLViewProtocol::getVisibleSize() const {
    if (m_eResolutionPolicy == kResolutionNoBorder) {
        return GXSize(m_obScreenSize.width / m_fScaleX, m_obScreenSize.height / m_fScaleY);
    }
    return m_obDesignResolutionSize;
}

// Half of what is cut off: with a design width of 480 and 426.7 visible, x starts near 26.7.
GXPoint GXEGLViewProtocol::getVisibleOrigin() const {
    if (m_eResolutionPolicy == kResolutionNoBorder) {
        return GXPoint((m_obDesignResolutionSize.width - m_obScreenSize.width / m_fScaleX) / 2.0f,
                       (m_obDesignResolutionSize.height - m_obScreenSize.height / m_fScaleY) / 2.0f);
    }
    return GXPointZero;
}

// Example: a 1024 by 768 frame and a 480 by 320 design give scales of about 2.13 and 2.4. NoBorder
// takes 2.4 for both, making a viewport 1152 wide that starts at x = -64; ShowAll takes 2.13 and
// leaves bars above and below. A zero size changes nothing, which avoids dividing by it.
void GXEGLViewProtocol::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width == 0.0f || height == 0.0f) return;
    m_obDesignResolutionSize.setSize(width, height);
    m_fScaleX = m_obScreenSize.width / m_obDesignResolutionSize.width;
    m_fScaleY = m_obScreenSize.height / m_obDesignResolutionSize.height;
    switch (policy) {
        case kResolutionNoBorder: m_fScaleX = m_fScaleY = std::max(m_fScaleX, m_fScaleY); break;
        case kResolutionShowAll: m_fScaleX = m_fScaleY = std::min(m_fScaleX, m_fScaleY); break;
        case kResolutionFixedHeight:
            m_fScaleX = m_fScaleY;
            // Rounded up to whole points so that the viewport covers the frame: 1024 / 2.4 is
            // 426.7, so the width becomes 427.
            m_obDesignResolutionSize.width = std::ceil(m_obScreenSize.width / m_fScaleX);
            break;
        case kResolutionFixedWidth:
            m_fScaleY = m_fScaleX;
            m_obDesignResolutionSize.height = std::ceil(m_obScreenSize.height / m_fScaleY);
            break;
        default: break;
    }
    const float viewPortW = m_obDesignResolutionSize.width * m_fScaleX;
    const float viewPortH = m_obDesignResolutionSize.height * m_fScaleY;
    m_obViewPortRect.setRect((m_obScreenSize.width - viewPortW) / 2, (m_obScreenSize.height - viewPortH) / 2, viewPortW,
                             viewPortH);
    m_eResolutionPolicy = policy;
    // Called last, so the hook sees the scales, rectangle and policy already updated.
    if (directorHooks().designResolutionChanged) directorHooks().designResolutionChanged(getDesignResolutionSize());
}

const GXSize& GXEGLViewProtocol::getDesignResolutionSize() const { return m_obDesignResolutionSize; }

void GXEGLViewProtocol::setTouchDelegate(EGLTouchDelegate* delegate) { m_pDelegate = delegate; }

// The casts drop fractions towards zero: at scale 1.5 and origin 10, x = 3 gives 14.5 and so pixel
// 14.
void GXEGLViewProtocol::setViewPortInPoints(float x, float y, float w, float h) {
    glViewport(static_cast<GLint>(x * m_fScaleX + m_obViewPortRect.origin.x),
               static_cast<GLint>(y * m_fScaleY + m_obViewPortRect.origin.y), static_cast<GLsizei>(w * m_fScaleX),
               static_cast<GLsizei>(h * m_fScaleY));
}

void GXEGLViewProtocol::setScissorInPoints(float x, float y, float w, float h) {
    glScissor(static_cast<GLint>(x * m_fScaleX + m_obViewPortRect.origin.x),
              static_cast<GLint>(y * m_fScaleY + m_obViewPortRect.origin.y), static_cast<GLsizei>(w * m_fScaleX),
              static_cast<GLsizei>(h * m_fScaleY));
}

bool GXEGLViewProtocol::isScissorEnabled() { return glIsEnabled(GL_SCISSOR_TEST) != GL_FALSE; }

// Reverses setScissorInPoints() except for the fraction dropped there: pixel 14 at scale 1.5 and
// origin 10 comes back as about 2.67, not 3.
GXRect GXEGLViewProtocol::getScissorRect() {
    GLfloat box[4] = {0, 0, 0, 0};
    glGetFloatv(GL_SCISSOR_BOX, box);
    return GXRect((box[0] - m_obViewPortRect.origin.x) / m_fScaleX, (box[1] - m_obViewPortRect.origin.y) / m_fScaleY,
                  box[2] / m_fScaleX, box[3] / m_fScaleY);
}

void GXEGLViewProtocol::setViewName(const char* name) {
    if (name == nullptr || *name == '\0') return;
    std::strncpy(m_szViewName, name, sizeof m_szViewName - 1);
    // strncpy adds no terminator when the name fills the space, so the last byte is set here and
    // longer names are cut.
    m_szViewName[sizeof m_szViewName - 1] = '\0';
}

void GXEGLViewProtocol::handleTouchesBegin(int num, int ids[], float xs[], float ys[]) {
    TouchTable& t = touchTable();
    auto* set = new GXSet();
    for (int i = 0; i < num; ++i) {
        // An id already held is a repeated begin; a second slot for it would orphan the first.
        if (t.ids->objectForKey(ids[i]) != nullptr) continue;
        const int slot = takeFreeSlot();
        if (slot < 0) continue;  // a sixth finger is ignored
        auto* touch = new GXTouch();
        t.slots[slot] = touch;
        // Pixels to points: x = 176 with origin -64 and scale 2.4 gives 240 / 2.4 = 100.
        touch->setTouchInfo(slot, (xs[i] - m_obViewPortRect.origin.x) / m_fScaleX,
                            (ys[i] - m_obViewPortRect.origin.y) / m_fScaleY);
        auto* box = new GXInteger(slot);
        t.ids->setObject(box, ids[i]);
        box->release();
        set->addObject(touch);
    }
    // A batch of repeated or surplus fingers leaves the set empty, and the delegate is not called.
    if (set->count() > 0 && m_pDelegate != nullptr) m_pDelegate->touchesBegan(set, nullptr);
    set->release();
}

// An unknown id is skipped, but a known id whose slot is empty aborts the batch: the delegate
// hears nothing, though touches handled earlier in the loop keep their new positions.
void GXEGLViewProtocol::handleTouchesMove(int num, int ids[], float xs[], float ys[]) {
    TouchTable& t = touchTable();
    auto* set = new GXSet();
    bool aborted = false;
    for (int i = 0; i < num; ++i) {
        const int slot = slotForId(ids[i]);
        if (slot < 0) continue;
        GXTouch* touch = slot < kMaxTouches ? t.slots[slot] : nullptr;
        if (touch == nullptr) {
            aborted = true;
            break;
        }
        touch->setTouchInfo(slot, (xs[i] - m_obViewPortRect.origin.x) / m_fScaleX,
                            (ys[i] - m_obViewPortRect.origin.y) / m_fScaleY);
        set->addObject(touch);
    }
    if (!aborted && set->count() > 0 && m_pDelegate != nullptr) m_pDelegate->touchesMoved(set, nullptr);
    set->release();
}

void GXEGLViewProtocol::getSetOfTouchesEndOrCancel(GXSet& set, int num, int ids[], float xs[], float ys[]) {
    TouchTable& t = touchTable();
    for (int i = 0; i < num; ++i) {
        const int slot = slotForId(ids[i]);
        if (slot < 0) continue;
        GXTouch* touch = slot < kMaxTouches ? t.slots[slot] : nullptr;
        if (touch == nullptr) break;
        touch->setTouchInfo(slot, (xs[i] - m_obViewPortRect.origin.x) / m_fScaleX,
                            (ys[i] - m_obViewPortRect.origin.y) / m_fScaleY);
        // Added to the set before the table releases its reference, so the touch outlives the
        // release and can reach the delegate.
        set.addObject(touch);
        t.slots[slot]->release();
        t.slots[slot] = nullptr;
        freeSlot(slot);
        t.ids->removeObjectForKey(ids[i]);
    }
}

void GXEGLViewProtocol::handleTouchesEnd(int num, int ids[], float xs[], float ys[]) {
    auto* set = new GXSet();
    getSetOfTouchesEndOrCancel(*set, num, ids, xs, ys);
    // Unlike begin and move, end and cancel call the delegate even with an empty set, for instance
    // when the touches were already cancelled by cancelAllTouches().
    if (m_pDelegate != nullptr) m_pDelegate->touchesEnded(set, nullptr);
    set->release();
}

void GXEGLViewProtocol::handleTouchesCancel(int num, int ids[], float xs[], float ys[]) {
    auto* set = new GXSet();
    getSetOfTouchesEndOrCancel(*set, num, ids, xs, ys);
    if (m_pDelegate != nullptr) m_pDelegate->touchesCancelled(set, nullptr);
    set->release();
}

// Clears the table completely before calling the delegate, so a touch begun from within that call
// finds free slots. The touches keep their last known positions.
void GXEGLViewProtocol::cancelAllTouches() {
    TouchTable& t = touchTable();
    if (t.usedMask == 0 && t.ids->count() == 0) return;
    auto* set = new GXSet();
    for (int slot = 0; slot < kMaxTouches; ++slot) {
        if (t.slots[slot] == nullptr) continue;
        set->addObject(t.slots[slot]);
        t.slots[slot]->release();
        t.slots[slot] = nullptr;
    }
    t.usedMask = 0;
    t.ids->removeAllObjects();
    if (set->count() > 0 && m_pDelegate != nullptr) m_pDelegate->touchesCancelled(set, nullptr);
    set->release();
}

// Counts the set bits: a mask of 5 gives 2.
int GXEGLViewProtocol::usedTouchSlots() {
    int n = 0;
    for (int i = 0; i < kMaxTouches; ++i) n += (touchTable().usedMask >> i) & 1u;
    return n;
}

}  // namespace gx
