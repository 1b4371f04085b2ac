/*
 * Turns finger touches into strokes and counts the movements that land on the prize. touchesBegan
 * opens a stroke for each new touch, touchesMoved extends the last one and, at the limit, detaches
 * the cover before announcing it.
 */
#include "offmsg/notices/ScratchCoverView.h"

#include "offmsg/OffMsgNotifications.h"
#include "offmsg/views/OffChatPictures.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/views/Touch.h"

using namespace platform::ui;

std::shared_ptr<ScratchCoverView> ScratchCoverView::make(const Rect& frame, const Rect& prize) {
    auto cover = std::make_shared<ScratchCoverView>(frame, prize);
    cover->m_flag = ImageView::make(prize);
    cover->m_flag->setImage(offchatpictures::named("flag", prize.size));
    cover->m_flag->setUserInteractionEnabled(false);
    cover->addSubview(cover->m_flag);
    return cover;
}

ScratchCoverView::ScratchCoverView(const Rect& frame, const Rect& prize) : View(frame), m_prize(prize) {
    setBackgroundColor(Color::clearColor());
}

void ScratchCoverView::touchesBegan(const Touches& touches) {
    for (const auto& touch : touches) m_strokes.push_back({touch->locationInView(this)});
}

void ScratchCoverView::touchesMoved(const Touches& touches) {
    for (const auto& touch : touches) {
        const Point point = touch->locationInView(this);
        // A move may come with no stroke open, and back() on an empty vector is undefined.
        if (m_strokes.empty()) m_strokes.emplace_back();
        m_strokes.back().push_back(point);
        if (!m_prize.contains(point)) continue;
        if (++m_movements < kMovementsToFinish) continue;
        m_movements = 0;
        // Leaving the superview can drop the last other owner, so this pointer keeps the cover
        // alive through the post.
        auto self = std::static_pointer_cast<ScratchCoverView>(shared_from_this());
        removeFromSuperview();
        platform::NotificationCenter::defaultCenter().post(notification::kDrawFinish, self);
        // Further touches of this event are skipped because the card is already finished.
        return;
    }
}
