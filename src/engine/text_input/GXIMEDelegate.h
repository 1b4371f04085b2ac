#pragma once
// A receiver of keyboard input. Every live delegate is listed with the IME dispatcher (from
// construction to destruction); at most one of them is attached and gets the keystrokes,
// and all of them hear the keyboard's show and hide notices.

#include "engine/GXGeometry.h"

namespace gx {

// The keyboard's frame before and after its animation, in design units with the origin at
// the bottom left, and the animation's duration in seconds.
struct GXIMEKeyboardNotificationInfo {
    GXRect begin;
    GXRect end;
    float duration = 0.0f;
};

class GXIMEDelegate {
public:
    // Leaves the dispatcher; an attached delegate is dropped without a detach callback.
    virtual ~GXIMEDelegate();

    // Ask the dispatcher to attach or detach this delegate; false when refused.
    virtual bool attachWithIME();
    virtual bool detachWithIME();

    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}
    // `text` holds `length` bytes of UTF-8.
    virtual void insertText(const char*, int) {}
    virtual void deleteBackward() {}
    virtual const char* getContentText() { return nullptr; }

    virtual void keyboardWillShow(GXIMEKeyboardNotificationInfo&) {}
    virtual void keyboardDidShow(GXIMEKeyboardNotificationInfo&) {}
    virtual void keyboardWillHide(GXIMEKeyboardNotificationInfo&) {}
    virtual void keyboardDidHide(GXIMEKeyboardNotificationInfo&) {}

protected:
    // Joins the dispatcher's list.
    GXIMEDelegate();
};

}  // namespace gx
