/*
 * Plain linear searches over the live widget tree, with no index or cache: the action-tag search
 * recurses through the levels, while the relative-name search stays on one.
 */
#include "studio/gui/WidgetFinder.h"

#include "engine/GXArray.h"
#include "studio/gui/Widget.h"

#include <cstring>

namespace gx::ui {

Widget* WidgetFinder::findByActionTag(Widget* root, int tag) {
    if (root == nullptr) return nullptr;
    if (root->getActionTag() == tag) return root;
    GXArray* children = root->getChildren();
    for (unsigned int i = 0; i < children->count(); ++i) {
        // The unchecked cast relies on getChildren holding widgets only.
        if (Widget* found = findByActionTag(static_cast<Widget*>(children->objectAtIndex(i)), tag)) return found;
    }
    return nullptr;
}

Widget* WidgetFinder::findByRelativeName(Widget* root, const char* name) {
    if (root == nullptr || name == nullptr) return nullptr;
    GXArray* children = root->getChildren();
    for (unsigned int i = 0; i < children->count(); ++i) {
        auto* child = static_cast<Widget*>(children->objectAtIndex(i));
        // A child without a relative layout parameter gives null here and is passed over before
        // any name is compared.
        auto* parameter = dynamic_cast<RelativeLayoutParameter*>(child->getLayoutParameter(LAYOUT_PARAMETER_RELATIVE));
        if (parameter != nullptr && std::strcmp(parameter->getRelativeName(), name) == 0) return child;
    }
    return nullptr;
}

}  // namespace gx::ui
