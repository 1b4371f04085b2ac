#pragma once
// A boxed float value.

#include "engine/GXDataVisitor.h"
#include "engine/GXObject.h"

namespace gx {

class GXFloat : public GXObject {
public:
    explicit GXFloat(float value) : m_value(value) {}

    // An autoreleased box of the value.
    static GXFloat* create(float value) {
        auto* box = new GXFloat(value);
        box->autorelease();
        return box;
    }

    float getValue() const { return m_value; }
    void acceptVisitor(GXDataVisitor& visitor) override { visitor.visit(this); }

private:
    float m_value;
};

}  // namespace gx
