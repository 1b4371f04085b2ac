#pragma once
// A node that shows a text: set it and read it back.

namespace gx {

class GXLabelProtocol {
public:
    virtual ~GXLabelProtocol() = default;
    virtual void setString(const char* label) = 0;
    virtual const char* getString() = 0;
};

}  // namespace gx
