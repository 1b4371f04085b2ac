#pragma once
// Searches over widget trees: by action tag (the widget a timeline action animates) and by
// relative name (the partner a relative layout places a child against).

namespace gx::ui {

class Widget;

class WidgetFinder {
public:
    // Depth first, pre-order over the root and its widget children: the first widget whose
    // action tag equals the value (the root itself included); null for a null root or no match.
    static Widget* findByActionTag(Widget* root, int tag);
    // Among the direct widget children only: the first whose relative layout parameter has
    // this relative name; null for a null widget or name or no match.
    static Widget* findByRelativeName(Widget* root, const char* name);
};

}  // namespace gx::ui
