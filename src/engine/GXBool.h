#pragma once
// A boxed bool value.

#include "engine/GXDataVisitor.h"
#include "engine/GXObject.h"

namespace gx {

class GXBool : public GXObject {
public:
    explicit GXBool(bool value) : m_value(value) {}

    // An autoreleased box of the value.
    static GXBool* create(bool value) {
        auto* box = new GXBool(value);
        box->autorelease();
        return box;
    }

    bool getValue() const { return m_value; }
    void acceptVisitor(GXDataVisitor& visitor) override { visitor.visit(this); }

private:
    bool m_value;
};

}  // namespace gx
