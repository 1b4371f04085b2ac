#pragma once
// The bar at the top of a navigation controller (44 points high below the status bar). It
// shows the top controller's navigation item: the custom views of its bar buttons and its
// title view become subviews, so touches reach them.

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/View.h"

#include <functional>
#include <memory>
#include <optional>

namespace platform::ui {

class NavigationItem;

class NavigationBar : public View {
public:
    explicit NavigationBar(const Rect& frame) : View(frame) {}

    int barStyle() const { return m_barStyle; }
    void setBarStyle(int style) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_barStyle = style;
    }
    bool isTranslucent() const { return m_translucent; }
    // An opaque bar has the screens below it; a translucent one lets them run under it.
    void setTranslucent(bool translucent);
    // Called when the bar's translucency changes (its navigation controller places its screen).
    void setTranslucencyChanged(std::function<void()> changed) { m_translucencyChanged = std::move(changed); }
    // The title's colour (its text attributes' foreground colour); black when not set.
    const std::optional<Color>& titleColor() const { return m_titleColor; }
    void setTitleColor(std::optional<Color> color) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_titleColor = std::move(color);
    }
    const std::optional<Color>& tintColor() const { return m_tint; }
    void setTintColor(std::optional<Color> color) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_tint = std::move(color);
    }
    const std::optional<Color>& barTintColor() const { return m_barTint; }
    void setBarTintColor(std::optional<Color> color) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_barTint = std::move(color);
    }
    const std::shared_ptr<Image>& backgroundImage() const { return m_background; }
    void setBackgroundImage(std::shared_ptr<Image> image) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_background = std::move(image);
    }
    // The picture every bar draws stretched over its bounds when it has no background image
    // of its own (the program's look sets it once). Main thread.
    static std::shared_ptr<Image> defaultBackgroundImage();
    static void setDefaultBackgroundImage(std::shared_ptr<Image> image);
    // What the bar draws: its own background image, else the class-wide one.
    std::shared_ptr<Image> drawnBackgroundImage() const;
    std::shared_ptr<Image> drawnContent() const override { return drawnBackgroundImage(); }

    // The item shown (owned by its controller).
    void showItem(NavigationItem* item, bool hasBack);
    NavigationItem* topItem() const { return m_item; }
    bool hasBack() const { return m_hasBack; }

    std::string className() const override { return "NavigationBar"; }
    std::vector<std::string> texts() const override;

protected:
    void describeProperties(std::string& out) const override;

private:
    void placeTitleView(const std::shared_ptr<View>& title, double leftEnd, double rightStart);

    int m_barStyle = 0;
    bool m_translucent = true;
    std::optional<Color> m_tint, m_barTint, m_titleColor;
    std::function<void()> m_translucencyChanged;
    std::shared_ptr<Image> m_background;
    NavigationItem* m_item = nullptr;
    bool m_hasBack = false;
};

}  // namespace platform::ui
