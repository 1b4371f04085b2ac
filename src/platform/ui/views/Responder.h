#pragma once
// The responder chain: views and view controllers receive touches and pass what they do
// not handle to their next responder. One responder at a time is first responder (the
// text input that holds the keyboard).

#include "platform/ui/views/Touch.h"

#include <memory>
#include <vector>

namespace platform::ui {

using Touches = std::vector<std::shared_ptr<Touch>>;

class Responder {
public:
    virtual ~Responder() = default;

    virtual Responder* nextResponder() const { return nullptr; }

    // The defaults pass the touches on to the next responder.
    virtual void touchesBegan(const Touches& touches);
    virtual void touchesMoved(const Touches& touches);
    virtual void touchesEnded(const Touches& touches);
    virtual void touchesCancelled(const Touches& touches);

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder() { return false; }
    virtual bool resignFirstResponder() { return true; }
    bool isFirstResponder() const { return firstResponder() == this; }

    static Responder* firstResponder();

protected:
    // Bookkeeping for subclasses that take the keyboard. Making one first responder asks
    // the previous one to end editing first (without letting the keyboard go).
    static void setFirstResponder(Responder* responder);
    // Called on the previous first responder when another takes over.
    virtual void firstResponderTakenOver() {}
};

}  // namespace platform::ui
