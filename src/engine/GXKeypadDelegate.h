#pragma once
// An object that takes the device's back and menu keys. Implementers are also GXObjects.

namespace gx {

enum GXKeypadMSGType {
    kTypeBackClicked = 1,
    kTypeMenuClicked,
};

class GXKeypadDelegate {
public:
    virtual ~GXKeypadDelegate() = default;
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
};

}  // namespace gx
