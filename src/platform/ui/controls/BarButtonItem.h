/*
 * One class covers the different kinds of item, told apart by which fields are filled. The setters
 * store values and notify no bar. The target is held weakly, so an item does not keep its target
 * alive, and a tap after the target's death does nothing.
 */
#pragma once
// A button of a navigation bar: a title, an image, a custom view or a fixed space, with a
// target action (a custom view handles its own touches).

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/views/Image.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::ui {

class View;

// Can hand itself to its action as a shared pointer, so create it through the factories or
// make_shared and not on the stack.
class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
public:
    enum class Style { Plain = 0, Bordered = 1, Done = 2 };
    enum class SystemItem {
        // Marks an item that is not a system one; it lies outside the range from 0 because Done is
        // 0.
        None = -1,
        Done = 0,
        Cancel = 1,
        Edit = 2,
        Save = 3,
        Add = 4,
        FlexibleSpace = 5,
        FixedSpace = 6
    };
    using Action = std::function<void(const std::shared_ptr<BarButtonItem>&)>;

    static std::shared_ptr<BarButtonItem> initWithTitleStyleTargetAction(std::string title, Style style,
                                                                         const std::shared_ptr<void>& target,
                                                                         Action action);
    static std::shared_ptr<BarButtonItem> initWithImageStyleTargetAction(std::shared_ptr<Image> image, Style style,
                                                                         const std::shared_ptr<void>& target,
                                                                         Action action);
    // Sets no target or action, so performAction does nothing unless setTargetAction is called
    // later.
    static std::shared_ptr<BarButtonItem> initWithCustomView(std::shared_ptr<View> view);
    static std::shared_ptr<BarButtonItem> initWithBarButtonSystemItemTargetAction(SystemItem item,
                                                                                  const std::shared_ptr<void>& target,
                                                                                  Action action);

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_title = std::move(title);
    }
    const std::shared_ptr<Image>& image() const { return m_image; }
    const std::shared_ptr<View>& customView() const { return m_customView; }
    // Leaves title, image and action in place, though describe() reports the custom view first.
    void setCustomView(std::shared_ptr<View> view) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_customView = std::move(view);
    }
    Style style() const { return m_style; }
    void setStyle(Style style) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_style = style;
    }
    SystemItem systemItem() const { return m_systemItem; }
    double width() const { return m_width; }  // fixed spaces; may be negative
    void setWidth(double width) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_width = width;
    }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_enabled = enabled;
    }
    int tag() const { return m_tag; }
    void setTag(int tag) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_tag = tag;
    }
    // Replaces target and action together. A null target means the action runs unconditionally
    // while the item is enabled; an empty action makes a tap do nothing.
    void setTargetAction(const std::shared_ptr<void>& target, Action action);

    // What a tap does: the action, when enabled and its target lives.
    void performAction();
    // Short text naming the item's kind and content, with the title in quotes when nothing else
    // applies.
    std::string describe() const;

private:
    std::string m_title;
    std::shared_ptr<Image> m_image;
    std::shared_ptr<View> m_customView;
    Style m_style = Style::Plain;
    SystemItem m_systemItem = SystemItem::None;
    // Used by describe() for a FixedSpace item.
    double m_width = 0;
    bool m_enabled = true;
    int m_tag = 0;
    std::weak_ptr<void> m_target;
    // Tells "never had a target" from "the target is gone", which m_target alone cannot.
    bool m_hasTarget = false;
    // Owned by the item, so a strong pointer to the item or the target captured in it would defeat
    // the weak m_target or form a cycle.
    Action m_action;
};

}  // namespace platform::ui
