#pragma once
// Walking the options nodes of the gxb form: each child by key name and value text, and the
// images a resource node names.

#include "studio/reader/GxbLoader.h"
#include "studio/reader/WidgetReader.h"

#include <string>

namespace gx::extension::binarysupport {

// visit(key, value, child) for each child of `node` in stored order; nothing for a null node.
template <typename Visit>
void forEachChild(GxbLoader* loader, const GxbNode* node, Visit&& visit) {
    if (loader == nullptr || node == nullptr) return;
    const int count = node->childCount(*loader);
    for (int i = 0; i < count; ++i) {
        const GxbNode* child = node->child(*loader, i);
        if (child == nullptr) continue;
        const std::string key = child->getName(*loader);
        visit(key, child->getValue(*loader), child);
    }
}

// Hands the name and type of a resource node to load(name, type), whatever the type (an
// empty name loads nothing in the widgets).
template <typename Load>
void loadResource(GxbLoader* loader, const GxbNode* resource, Load&& load) {
    int type = 0;
    const std::string name = WidgetReader::binaryResourcePath(loader, resource, &type);
    load(name.c_str(), type);
}

// Takes a cap inset key (x, y, width, height) into `insets`; false for any other key.
inline bool takeCapInset(const std::string& key, const char* value, float insets[4]) {
    static const char* const kInsets[4] = {"capInsetsX", "capInsetsY", "capInsetsWidth", "capInsetsHeight"};
    for (int i = 0; i < 4; ++i) {
        if (key == kInsets[i]) {
            insets[i] = WidgetReader::valueToFloat(value);
            return true;
        }
    }
    return false;
}

}  // namespace gx::extension::binarysupport
