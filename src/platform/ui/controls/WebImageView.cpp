/*
 * Shows a placeholder, then swaps in the picture the shared cache delivers. m_ticket names the one
 * request in progress and is 0 when there is none, which is what isLoading() reads.
 */
#include "platform/ui/controls/WebImageView.h"

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/images/WebImageCache.h"

#include <fmt/format.h>

namespace platform::ui {

std::shared_ptr<WebImageView> WebImageView::make(const Rect& frame) { return std::make_shared<WebImageView>(frame); }

WebImageView::~WebImageView() { WebImageCache::shared().cancel(m_ticket); }

void WebImageView::cancelCurrentImageLoad() {
    WebImageCache::shared().cancel(m_ticket);
    m_ticket = 0;
}

void WebImageView::setImageWithURLPlaceholderImage(const std::string& url, std::shared_ptr<Image> placeholder,
                                                   Completion completion) {
    CORVINA_ASSERT_MAIN_THREAD();
    cancelCurrentImageLoad();
    m_url = url;
    m_placeholder = std::move(placeholder);
    setImage(m_placeholder);
    std::weak_ptr<View> weak = weak_from_this();
    // Shared with the callback, so that an answer given inside load() is noticed. Without it the
    // finished request's ticket would be stored afterwards and isLoading() would stay true, or it
    // would overwrite the ticket of a new load started by the completion.
    auto answered = std::make_shared<bool>(false);
    const uint64_t ticket =
        WebImageCache::shared().load(url, [weak, answered, completion = std::move(completion)](
                                              const std::shared_ptr<Image>& image, const std::string& error) {
            *answered = true;
            auto self = std::static_pointer_cast<WebImageView>(weak.lock());
            // With the view gone, the completion is not called either.
            if (!self) return;
            self->m_ticket = 0;
            if (image) self->setImage(image);
            if (completion) completion(image, error);
        });
    // An answer from the caches came before load() returned.
    if (!*answered) m_ticket = ticket;
}

void WebImageView::describeProperties(std::string& out) const {
    ImageView::describeProperties(out);
    if (!m_url.empty()) out += fmt::format(" url=\"{}\"", m_url);
}

}  // namespace platform::ui
