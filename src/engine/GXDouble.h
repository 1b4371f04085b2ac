#pragma once
// A boxed double value.

#include "engine/GXDataVisitor.h"
#include "engine/GXObject.h"

namespace gx {

class GXDouble : public GXObject {
public:
    explicit GXDouble(double value) : m_value(value) {}

    // An autoreleased box of the value.
    static GXDouble* create(double value) {
        auto* box = new GXDouble(value);
        box->autorelease();
        return box;
    }

    double getValue() const { return m_value; }
    void acceptVisitor(GXDataVisitor& visitor) override { visitor.visit(this); }

private:
    double m_value;
};

}  // namespace gx
