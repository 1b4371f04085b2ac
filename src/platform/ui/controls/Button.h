/*
 * Keeps one map per kind of appearance, keyed by control state, and answers the current-value
 * getters by looking up the state that Control computes at that moment, so no current value is
 * cached. Changes of state arrive through stateChanged() and are pushed into the subviews by
 * refresh(). Setters assert the main thread; the subviews are created on demand.
 */
#pragma once
// A push button with per-state titles, title colours, images and background images
// (a state without its own value shows the normal state's), content, title and image
// insets, and a title label and image view that follow the current state.

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/views/Image.h"

#include <map>

namespace platform::ui {

class Button : public Control {
public:
    // RoundedRect and System are the same value, 1, so code cannot tell them apart and a switch
    // may name only one of them.
    enum class Type {
        Custom = 0,
        RoundedRect = 1,
        System = 1,
        DetailDisclosure = 2,
        InfoLight = 3,
        InfoDark = 4,
        ContactAdd = 5
    };

    static std::shared_ptr<Button> buttonWithType(Type type);
    static std::shared_ptr<Button> make(const Rect& frame = {});
    explicit Button(const Rect& frame = {}, Type type = Type::Custom);

    Type buttonType() const { return m_type; }

    // The state is a bit mask used whole as the key: a title set for selected | highlighted (5) is
    // separate from those set for selected (4) and highlighted (1).
    void setTitleForState(std::string title, ControlState state);
    std::string titleForState(ControlState state) const;
    void setTitleColorForState(const Color& color, ControlState state);
    Color titleColorForState(ControlState state) const;
    void setImageForState(std::shared_ptr<Image> image, ControlState state);
    std::shared_ptr<Image> imageForState(ControlState state) const;
    void setBackgroundImageForState(std::shared_ptr<Image> image, ControlState state);
    std::shared_ptr<Image> backgroundImageForState(ControlState state) const;

    std::string currentTitle() const { return titleForState(state()); }
    Color currentTitleColor() const { return titleColorForState(state()); }
    std::shared_ptr<Image> currentImage() const { return imageForState(state()); }
    std::shared_ptr<Image> currentBackgroundImage() const { return backgroundImageForState(state()); }

    // Both create their view on the first call, even when there is nothing to show yet.
    std::shared_ptr<Label> titleLabel();
    std::shared_ptr<ImageView> imageView();

    const EdgeInsets& contentEdgeInsets() const { return m_contentInsets; }
    void setContentEdgeInsets(const EdgeInsets& insets) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_contentInsets = insets;
    }
    const EdgeInsets& titleEdgeInsets() const { return m_titleInsets; }
    void setTitleEdgeInsets(const EdgeInsets& insets) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_titleInsets = insets;
    }
    const EdgeInsets& imageEdgeInsets() const { return m_imageInsets; }
    void setImageEdgeInsets(const EdgeInsets& insets) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_imageInsets = insets;
    }
    bool adjustsImageWhenHighlighted() const { return m_adjustsImage; }
    void setAdjustsImageWhenHighlighted(bool adjusts) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_adjustsImage = adjusts;
    }
    bool showsTouchWhenHighlighted() const { return m_showsTouch; }
    void setShowsTouchWhenHighlighted(bool shows) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_showsTouch = shows;
    }

    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    std::string className() const override { return "Button"; }
    std::vector<std::string> texts() const override;

protected:
    void describeProperties(std::string& out) const override;
    void stateChanged() override;

private:
    // Points into the map, or is null when neither the state nor a fallback has an entry; callers
    // copy the value at once.
    template <typename T>
    static const T* lookup(const std::map<ControlState, T>& values, ControlState state);
    void refresh();

    Type m_type;
    std::map<ControlState, std::string> m_titles;
    std::map<ControlState, Color> m_titleColors;
    std::map<ControlState, std::shared_ptr<Image>> m_images;
    std::map<ControlState, std::shared_ptr<Image>> m_backgrounds;
    // Null until first needed; refresh() and layoutSubviews() test for that.
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<ImageView> m_imageView;
    // Content insets shrink the bounds first; title and image insets then apply within the frame
    // each part was given.
    EdgeInsets m_contentInsets, m_titleInsets, m_imageInsets;
    bool m_adjustsImage = true;
    bool m_showsTouch = false;
};

}  // namespace platform::ui
