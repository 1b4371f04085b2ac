#pragma once
// Placement data a container reads from its child widgets: the margin record, the plain
// parameter (margins only), the linear one (margins and a gravity) and the relative one
// (margins, an alignment and names). A widget keeps at most one parameter of each type.
// Main thread only.

#include "engine/GXObject.h"

#include <string>

namespace gx::ui {

struct LayoutMargin {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    LayoutMargin() = default;
    LayoutMargin(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}

    void initZero() { left = top = right = bottom = 0.0f; }
    void initWithValues(float l, float t, float r, float b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void assign(const LayoutMargin& other) { *this = other; }
    void initCopy(const LayoutMargin& other) { *this = other; }
    bool equals(const LayoutMargin& other) const {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
};

inline const LayoutMargin LayoutMarginZero{};

enum LayoutParameterType {
    LAYOUT_PARAMETER_NONE = 0,
    LAYOUT_PARAMETER_LINEAR = 1,
    LAYOUT_PARAMETER_RELATIVE = 2,
};

// A vertical column acts on RIGHT and CENTER_HORIZONTAL (others place at the left); a
// horizontal row on BOTTOM and CENTER_VERTICAL (others place at the top).
enum LinearGravity {
    LINEAR_GRAVITY_NONE = 0,
    LINEAR_GRAVITY_LEFT = 1,
    LINEAR_GRAVITY_TOP = 2,
    LINEAR_GRAVITY_RIGHT = 3,
    LINEAR_GRAVITY_BOTTOM = 4,
    LINEAR_GRAVITY_CENTER_VERTICAL = 5,
    LINEAR_GRAVITY_CENTER_HORIZONTAL = 6,
};

// 1 to 9 place against the parent, 10 to 21 against the widget named by the relative-to name.
enum RelativeAlign {
    RELATIVE_ALIGN_NONE = 0,
    RELATIVE_ALIGN_PARENT_TOP_LEFT = 1,
    RELATIVE_ALIGN_PARENT_TOP_CENTER_HORIZONTAL = 2,
    RELATIVE_ALIGN_PARENT_TOP_RIGHT = 3,
    RELATIVE_ALIGN_PARENT_LEFT_CENTER_VERTICAL = 4,
    RELATIVE_CENTER_IN_PARENT = 5,
    RELATIVE_ALIGN_PARENT_RIGHT_CENTER_VERTICAL = 6,
    RELATIVE_ALIGN_PARENT_LEFT_BOTTOM = 7,
    RELATIVE_ALIGN_PARENT_BOTTOM_CENTER_HORIZONTAL = 8,
    RELATIVE_ALIGN_PARENT_RIGHT_BOTTOM = 9,
    RELATIVE_LOCATION_ABOVE_LEFTALIGN = 10,
    RELATIVE_LOCATION_ABOVE_CENTER = 11,
    RELATIVE_LOCATION_ABOVE_RIGHTALIGN = 12,
    RELATIVE_LOCATION_LEFT_OF_TOPALIGN = 13,
    RELATIVE_LOCATION_LEFT_OF_CENTER = 14,
    RELATIVE_LOCATION_LEFT_OF_BOTTOMALIGN = 15,
    RELATIVE_LOCATION_RIGHT_OF_TOPALIGN = 16,
    RELATIVE_LOCATION_RIGHT_OF_CENTER = 17,
    RELATIVE_LOCATION_RIGHT_OF_BOTTOMALIGN = 18,
    RELATIVE_LOCATION_BELOW_LEFTALIGN = 19,
    RELATIVE_LOCATION_BELOW_CENTER = 20,
    RELATIVE_LOCATION_BELOW_RIGHTALIGN = 21,
};

class LayoutParameter : public GXObject {
public:
    LayoutParameter() = default;
    ~LayoutParameter() override = default;

    static LayoutParameter* create();

    void setMargin(const LayoutMargin& margin) { m_margin = margin; }
    const LayoutMargin& getMargin() const { return m_margin; }
    LayoutParameterType getLayoutType() const { return m_eLayoutParameterType; }

    // A new autoreleased parameter of the same class with this one's properties.
    LayoutParameter* clone();
    // A new autoreleased parameter of the same class, with default values.
    virtual LayoutParameter* newCloneInstance();
    virtual void copyProperties(LayoutParameter* model);

protected:
    LayoutMargin m_margin;
    LayoutParameterType m_eLayoutParameterType = LAYOUT_PARAMETER_NONE;
};

class LinearLayoutParameter : public LayoutParameter {
public:
    LinearLayoutParameter() { m_eLayoutParameterType = LAYOUT_PARAMETER_LINEAR; }

    static LinearLayoutParameter* create();

    void setGravity(LinearGravity gravity) { m_eLinearGravity = gravity; }
    LinearGravity getGravity() const { return m_eLinearGravity; }

    LayoutParameter* newCloneInstance() override;
    // The margin always; the gravity when the model is linear too.
    void copyProperties(LayoutParameter* model) override;

protected:
    LinearGravity m_eLinearGravity = LINEAR_GRAVITY_NONE;
};

class RelativeLayoutParameter : public LayoutParameter {
public:
    RelativeLayoutParameter() { m_eLayoutParameterType = LAYOUT_PARAMETER_RELATIVE; }

    static RelativeLayoutParameter* create();

    void setAlign(RelativeAlign align) { m_eRelativeAlign = align; }
    RelativeAlign getAlign() const { return m_eRelativeAlign; }
    // The name of the widget this one is placed against.
    void setRelativeToName(const char* name) { m_strRelativeToName = name != nullptr ? name : ""; }
    const char* getRelativeToName() const { return m_strRelativeToName.c_str(); }
    // This widget's own name inside the layout.
    void setRelativeName(const char* name) { m_strRelativeName = name != nullptr ? name : ""; }
    const char* getRelativeName() const { return m_strRelativeName.c_str(); }
    // Scratch flag of the relative layout pass.
    void setPlaced(bool placed) { m_bPlaced = placed; }
    bool isPlaced() const { return m_bPlaced; }

    LayoutParameter* newCloneInstance() override;
    // The margin always; align, relative name and relative-to name when the model is relative.
    void copyProperties(LayoutParameter* model) override;

protected:
    RelativeAlign m_eRelativeAlign = RELATIVE_ALIGN_NONE;
    std::string m_strRelativeToName;
    std::string m_strRelativeName;
    bool m_bPlaced = false;
};

}  // namespace gx::ui
