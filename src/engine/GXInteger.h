#pragma once
// A boxed int value.

#include "engine/GXDataVisitor.h"
#include "engine/GXObject.h"

namespace gx {

class GXInteger : public GXObject {
public:
    explicit GXInteger(int value) : m_value(value) {}

    // An autoreleased box of the value.
    static GXInteger* create(int value) {
        auto* box = new GXInteger(value);
        box->autorelease();
        return box;
    }

    int getValue() const { return m_value; }
    void acceptVisitor(GXDataVisitor& visitor) override { visitor.visit(this); }

private:
    int m_value;
};

}  // namespace gx
