#pragma once
// A full-screen photo browser: one page per photo (a picture, or an address shown
// through a web image view with a placeholder) on a paging scroll view over black, with
// an optional caption. Shown in the key window; a tap on a photo closes it.

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/controls/WebImageView.h"
#include "platform/ui/views/Image.h"

#include <functional>

namespace platform::ui {

struct Photo {
    std::shared_ptr<Image> image;  // or
    std::string url;
    std::string caption;
};

class PhotoBrowser : public View {
public:
    static std::shared_ptr<PhotoBrowser> make(std::vector<Photo> photos, std::shared_ptr<Image> placeholder = nullptr);
    explicit PhotoBrowser(const Rect& frame) : View(frame) {}

    // In the key window (or the alert window when there is none).
    void show(size_t index = 0);
    void dismiss();
    bool isVisible() const { return superview() != nullptr; }
    void setDidDismiss(std::function<void()> handler) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_didDismiss = std::move(handler);
    }

    const std::vector<Photo>& photos() const { return m_photos; }
    size_t currentIndex() const;
    void setCurrentIndex(size_t index);
    std::shared_ptr<WebImageView> photoViewAtIndex(size_t index) const;
    const std::shared_ptr<ScrollView>& pagingView() const { return m_pages; }

    std::string className() const override { return "PhotoBrowser"; }
    std::vector<std::string> texts() const override;

private:
    std::vector<Photo> m_photos;
    std::shared_ptr<ScrollView> m_pages;
    std::vector<std::shared_ptr<WebImageView>> m_views;
    std::function<void()> m_didDismiss;
};

}  // namespace platform::ui
