#pragma once
// An image view that shows a picture from a web address: the placeholder at once, then
// the picture when the shared WebImageCache has it (from memory, disk or a download).
// A failed load leaves the placeholder. Setting another address (or none) drops the
// previous request.

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controls/ImageView.h"

#include <functional>

namespace platform::ui {

class WebImageView : public ImageView {
public:
    using Completion = std::function<void(const std::shared_ptr<Image>& image, const std::string& error)>;

    static std::shared_ptr<WebImageView> make(const Rect& frame = {});
    explicit WebImageView(const Rect& frame = {}) : ImageView(frame) {}
    ~WebImageView() override;

    void setImageWithURL(const std::string& url) {
        CORVINA_ASSERT_MAIN_THREAD();
        setImageWithURLPlaceholderImage(url, nullptr);
    }
    void setImageWithURLPlaceholderImage(const std::string& url, std::shared_ptr<Image> placeholder,
                                         Completion completion = nullptr);
    void cancelCurrentImageLoad();
    const std::string& imageURL() const { return m_url; }
    const std::shared_ptr<Image>& placeholderImage() const { return m_placeholder; }
    bool isLoading() const { return m_ticket != 0; }

    std::string className() const override { return "WebImageView"; }

protected:
    void describeProperties(std::string& out) const override;

private:
    std::string m_url;
    std::shared_ptr<Image> m_placeholder;
    uint64_t m_ticket = 0;
};

}  // namespace platform::ui
