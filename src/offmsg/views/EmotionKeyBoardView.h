#pragma once
// The paged face keyboard that replaces the system keyboard of the chat screen's input: the
// faces 1 to 66 and 68 to 82 on three pages of 4 rows of 7 keys, page dots below. A tapped key
// reports its face code to the delegate. Main thread.

#include "offmsg/views/EmotionKeyBoardViewDelegate.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/views/View.h"

#include <memory>
#include <vector>

namespace platform::ui {
class Button;
class ImageView;
class PageControl;
}  // namespace platform::ui

class EmotionKeyBoardView : public platform::ui::View {
public:
    static constexpr int kPages = 3;
    static constexpr int kRows = 4;
    static constexpr int kColumns = 7;
    static constexpr double kPageWidth = 320;
    static constexpr double kKeySize = 45;

    static std::shared_ptr<EmotionKeyBoardView> initWithFrame(const platform::ui::Rect& frame);
    explicit EmotionKeyBoardView(const platform::ui::Rect& frame);

    std::shared_ptr<EmotionKeyBoardViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<EmotionKeyBoardViewDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<platform::ui::PageControl>& pageControl() const { return m_pageControl; }
    const std::shared_ptr<platform::ui::ScrollView>& scrollView() const { return m_scrollView; }

    // Fills page `page` with keys of `size`, in `view`.
    void loadEmotionKeyBoardSizeWithView(int page, platform::ui::Size size,
                                         const std::shared_ptr<platform::ui::View>& view);
    // A key tap: reports the key's face code.
    void btnAction(const std::shared_ptr<platform::ui::Button>& key);
    // Keeps the page dots on the page shown.
    void scrollViewDidScroll(platform::ui::ScrollView& scrollView);

    // The face numbers in key order (84 slots, 0 for an empty one).
    static std::vector<int> keyNumbers();

    std::string className() const override { return "EmotionKeyBoardView"; }

private:
    class Scrolling;
    std::weak_ptr<EmotionKeyBoardViewDelegate> m_delegate;
    std::shared_ptr<platform::ui::ImageView> m_background;
    std::shared_ptr<platform::ui::ScrollView> m_scrollView;
    std::shared_ptr<platform::ui::PageControl> m_pageControl;
    std::shared_ptr<Scrolling> m_scrolling;
};
