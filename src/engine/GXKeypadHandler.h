#pragma once
// One registration with the keypad dispatcher; holds a reference to the delegate's object.

#include "engine/GXKeypadDelegate.h"
#include "engine/GXObject.h"

namespace gx {

class GXKeypadHandler : public GXObject {
public:
    ~GXKeypadHandler() override;

    // An autoreleased handler of the delegate, null when it cannot be made.
    static GXKeypadHandler* handlerWithDelegate(GXKeypadDelegate* delegate);
    // Stores the delegate and retains its object; returns true.
    virtual bool initWithDelegate(GXKeypadDelegate* delegate);

    GXKeypadDelegate* getDelegate() const { return m_pDelegate; }

private:
    GXKeypadDelegate* m_pDelegate = nullptr;
};

}  // namespace gx
