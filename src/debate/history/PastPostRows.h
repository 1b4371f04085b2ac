#pragma once
// The rows the past-debate list and its comment page share: a post laid out in a chat cell, with
// its voice bubble beside it, or a bare view standing in the bubble's place for a post without one.

#include "platform/ui/views/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

class BriskoChatMessage;
class BriskoChatsCell;
class BriskoVoiceButtonDelegate;
namespace platform::ui {
class Button;
class TableView;
class View;
}  // namespace platform::ui

namespace PastPostRows {

// The empty view that stands in the bubble's place in the row of a post without a recording.
std::shared_ptr<platform::ui::View> makePlaceholder();

// The voice bubble of `post` at `frame`, numbered `index` and reporting to `delegate`.
std::shared_ptr<platform::ui::View> makeBubble(const std::shared_ptr<BriskoChatMessage>& post, int32_t index,
                                               std::weak_ptr<BriskoVoiceButtonDelegate> delegate,
                                               const platform::ui::Rect& frame);

// A reused or new chat cell of `table`; `listName` names the list in the log line of a tapped name.
std::shared_ptr<BriskoChatsCell> dequeueCell(platform::ui::TableView& table, std::string_view listName);

// Lays `post` out in `cell`, which drops the bubble or stand-in of its last use and takes `entry`
// unless the post is text alone.
void fillCell(BriskoChatsCell& cell, const std::shared_ptr<BriskoChatMessage>& post,
              const std::shared_ptr<platform::ui::View>& entry);

// The hidden back-to-top button at `frame`, calling `tapped` when touched.
std::shared_ptr<platform::ui::Button> makeToTopButton(const platform::ui::Rect& frame, std::function<void()> tapped);

// Shows the back-to-top `button`, hidden again three seconds after the last call for `owner`.
void showToTopForAWhile(const std::shared_ptr<platform::ui::Button>& button, const void* owner);

}  // namespace PastPostRows
