/*
 * Builds and refills the rows that show past posts, and runs the button that leads back to the
 * top. dequeueCell() supplies a cell, and fillCell() puts a post into it together with an entry
 * view such as makeBubble() or makePlaceholder() returns. Entries are recognised again by their
 * type or tag, which is how a reused cell sheds its old one.
 */
#include "debate/history/PastPostRows.h"

#include "core/models/BriskoChatMessage.h"
#include "debate/views/BriskoChatsCell.h"
#include "debate/views/BriskoVoiceButton.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/controllers/PhotoBrowser.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Image.h"

#include <chrono>
#include <string>
#include <vector>

using namespace platform::ui;

namespace {

// Marks the empty view that stands in a row without a voice bubble.
constexpr int kPlaceholderTag = 7113;
// Cancelling and scheduling the hide must use this same key together with the same owner, or the
// earlier hide would still fire.
constexpr const char* kToTopHide = "hideToTop";

}  // namespace

namespace PastPostRows {

std::shared_ptr<View> makePlaceholder() {
    auto placeholder = View::make({});
    placeholder->setTag(kPlaceholderTag);
    return placeholder;
}

std::shared_ptr<View> makeBubble(const std::shared_ptr<BriskoChatMessage>& post, int32_t index,
                                 std::weak_ptr<BriskoVoiceButtonDelegate> delegate, const Rect& frame) {
    auto bubble = BriskoVoiceButton::initWithFrame({});
    bubble->setIndex(index);
    bubble->setDelegate(std::move(delegate));
    bubble->setStyle(0);
    bubble->setVoice(post);
    // The frame is set after the style and the voice, so the caller's rectangle is the one that
    // stands.
    bubble->setFrame(frame);
    return bubble;
}

std::shared_ptr<BriskoChatsCell> dequeueCell(TableView& table, std::string_view listName) {
    // The cast gives null both for an empty queue and for a cell of another class; either way a
    // new cell is made.
    auto cell = std::dynamic_pointer_cast<BriskoChatsCell>(table.dequeueReusableCellWithIdentifier("AllChatCell"));
    if (cell) return cell;
    // The select handler outlives this call, so it keeps its own copy of the list name instead of
    // the view passed in.
    return BriskoChatsCell::initWithStyleReuseIdentifierSelectHandlerShowImageHandlerAvatarHander(
        TableViewCellStyle::Default, "AllChatCell",
        [list = std::string(listName)](int tag, const std::string& userIdx, const std::string&) {
            platform::logf("{} cell select {} {}", list, tag, userIdx);
        },
        [](const std::string& url, const std::shared_ptr<View>&) {
            PhotoBrowser::make({Photo{nullptr, url, {}}})->show(0);
        },
        [](const std::string&, const std::string&, const std::string&) {});
}

void fillCell(BriskoChatsCell& cell, const std::shared_ptr<BriskoChatMessage>& post,
              const std::shared_ptr<View>& entry) {
    cell.setStyles(0);
    auto content = cell.contentView();
    // Walks over a copy, because removeFromSuperview() changes the list of subviews.
    for (const auto& sub : std::vector<std::shared_ptr<View>>(content->subviews()))
        if (sub->tag() == kPlaceholderTag || std::dynamic_pointer_cast<BriskoVoiceButton>(sub))
            sub->removeFromSuperview();
    cell.setMessage(post);
    // The old entry is already gone here, so a post with showType 1 ends up with none. The post
    // must not be null.
    if (post->showType != 1) content->addSubview(entry);
}

std::shared_ptr<Button> makeToTopButton(const Rect& frame, std::function<void()> tapped) {
    auto button = Button::make(frame);
    button->setImageForState(Image::imageNamed("toTopBtn.png"), ControlStates::Normal);
    button->setHidden(true);
    // `tapped` is called without a check, so it must hold a function.
    button->addTarget(
        nullptr, [tapped = std::move(tapped)](const std::shared_ptr<Control>&) { tapped(); },
        ControlEvent::TouchUpInside);
    return button;
}

void showToTopForAWhile(const std::shared_ptr<Button>& button, const void* owner) {
    button->setHidden(false);
    auto& loop = platform::RunLoop::main();
    // Each call restarts the wait: shown at 0 s and again at 2 s, the button hides at 5 s, not at
    // 3 s. The weak pointer keeps the pending hide from holding the button alive.
    loop.cancelPerforms(owner, kToTopHide);
    std::weak_ptr<Button> weak = button;
    loop.performAfter(
        std::chrono::seconds(3),
        [weak] {
            if (auto b = weak.lock()) b->setHidden(true);
        },
        owner, kToTopHide);
}

}  // namespace PastPostRows
