#pragma once
// What the debate screen ("BriskoChatsController") asks of its owner, the room screen. Every
// operation has a default that means "the owner does not answer": the screen then skips the
// request, and nothing is shown. Operations that answer with a number give nullopt by default.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform::ui {
class View;
}
struct BriskoChatMessage;
class IBriskoChatsController;

class BriskoChatsControllerDelegate {
public:
    virtual ~BriskoChatsControllerDelegate() = default;

    // Sends a voice (or photo) post to the room server; -1 when the room connection did not send it.
    virtual std::optional<int> BriskoChatsSendVoiceMessage(IBriskoChatsController& /*screen*/,
                                                           const std::shared_ptr<BriskoChatMessage>& /*message*/) {
        return std::nullopt;
    }
    // Asks the room server for the posts from `startIndex` to `endIndex` of the topic.
    virtual void BriskoChatsLoadMoreMessageWithTopicStartIndexEndIndex(IBriskoChatsController& /*screen*/,
                                                                       int32_t /*topicId*/, int32_t /*startIndex*/,
                                                                       int32_t /*endIndex*/) {}
    // Opens the picture picker: 1 the album, 2 the camera.
    virtual void BriskoChatsSelectPhotoFromType(IBriskoChatsController& /*screen*/, int /*type*/) {}
    // Shows the picture at `url` full screen.
    virtual void BriskoChatsShowBigImageViewImageView(IBriskoChatsController& /*screen*/, const std::string& /*url*/,
                                                      const std::shared_ptr<platform::ui::View>& /*imageView*/) {}
    // Sends a support vote; 0 when the request was sent.
    virtual std::optional<int> BriskoChatsDoTalkVoteTopicIDUserIDVote(IBriskoChatsController& /*screen*/,
                                                                      int32_t /*topicId*/, int32_t /*userId*/,
                                                                      int32_t /*vote*/) {
        return std::nullopt;
    }
    virtual void BriskoChatsFollowUserID(IBriskoChatsController& /*screen*/, int64_t /*userId*/) {}
    virtual void BriskoChatsUpdateFollowID(IBriskoChatsController& /*screen*/, int64_t /*userId*/) {}
    virtual void BriskodidSelectedUserUserNameAvatarUrl(int64_t /*userId*/, const std::string& /*userName*/,
                                                        const std::string& /*avatarUrl*/) {}
    // Asks the room server for the user's prop bag.
    virtual void BriskoChatsGetCoinBagInfo() {}
    // Opens the vote-prop exchange screen.
    virtual void BriskoChatsSowProp(IBriskoChatsController& /*screen*/) {}
    // 2: update the debate level; 3: the final-vote popup for topic `userId`; 4: the share screen.
    virtual void briskoChatsControllerHandlerWithTypeUserID(int /*type*/, int64_t /*userId*/) {}
    // Sends the final vote.
    virtual void briskoChatsControllerVoteTopicID(int32_t /*side*/, int32_t /*topicId*/) {}
    // Leaves the room for the hall and shows the new-user tasks.
    virtual void briskoChatsControllerShowGuide() {}
};
