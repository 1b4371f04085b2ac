/*
 * Creates and clones the placement data attached to widgets. A clone takes two virtual steps,
 * newCloneInstance for an object of the right class and then copyProperties for its values, so
 * clone is written once in the base class. Both overrides of copyProperties copy the shared margin
 * first, then the fields that a model of their own class adds.
 */
#include "studio/gui/LayoutParameter.h"

namespace gx::ui {

LayoutParameter* LayoutParameter::create() {
    auto* parameter = new LayoutParameter();
    parameter->autorelease();
    return parameter;
}

LayoutParameter* LayoutParameter::clone() {
    LayoutParameter* parameter = newCloneInstance();
    parameter->copyProperties(this);
    return parameter;
}

LayoutParameter* LayoutParameter::newCloneInstance() { return LayoutParameter::create(); }

void LayoutParameter::copyProperties(LayoutParameter* model) {
    if (model == nullptr) return;
    m_margin = model->m_margin;
}

LinearLayoutParameter* LinearLayoutParameter::create() {
    auto* parameter = new LinearLayoutParameter();
    parameter->autorelease();
    return parameter;
}

LayoutParameter* LinearLayoutParameter::newCloneInstance() { return LinearLayoutParameter::create(); }

void LinearLayoutParameter::copyProperties(LayoutParameter* model) {
    LayoutParameter::copyProperties(model);
    // A null model or one of another class fails the cast, and the gravity already held stays.
    if (auto* linear = dynamic_cast<LinearLayoutParameter*>(model)) setGravity(linear->m_eLinearGravity);
}

RelativeLayoutParameter* RelativeLayoutParameter::create() {
    auto* parameter = new RelativeLayoutParameter();
    parameter->autorelease();
    return parameter;
}

LayoutParameter* RelativeLayoutParameter::newCloneInstance() { return RelativeLayoutParameter::create(); }

void RelativeLayoutParameter::copyProperties(LayoutParameter* model) {
    LayoutParameter::copyProperties(model);
    // m_bPlaced is not copied, so a clone starts unplaced.
    if (auto* relative = dynamic_cast<RelativeLayoutParameter*>(model)) {
        setAlign(relative->m_eRelativeAlign);
        m_strRelativeName = relative->m_strRelativeName;
        m_strRelativeToName = relative->m_strRelativeToName;
    }
}

}  // namespace gx::ui
