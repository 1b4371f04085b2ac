#pragma once
// How the debate screen inside a room asks its room screen for everything that needs the room
// (posts, votes, follows, props, photos, profiles). Every method has a default that does
// nothing (and answers 0); the room screen implements them.

#include "core/models/BriskoChatMessage.h"

#include <memory>
#include <string>

namespace platform::ui {
class ImageView;
class ViewController;
}  // namespace platform::ui

class BriskoChatsControllerDelegate {
public:
    using Controller = platform::ui::ViewController;
    virtual ~BriskoChatsControllerDelegate() = default;

    virtual int BriskoChatsSendVoiceMessage(Controller&, const BriskoChatMessage&) { return 0; }
    virtual void BriskoChatsLoadMoreMessageWithTopicStartIndexEndIndex(Controller&, int, int, int) {}
    virtual void BriskoChatsSelectPhotoFromType(Controller&, int) {}
    virtual void BriskoChatsShowBigImageViewImageView(Controller&, const std::string&,
                                                      const std::shared_ptr<platform::ui::ImageView>&) {}
    virtual int BriskoChatsDoTalkVoteTopicIDUserIDVote(Controller&, int, int, int) { return 0; }
    virtual int BriskoChatsFollowUserID(Controller&, int) { return 0; }
    virtual int BriskoChatsUpdateFollowID(Controller&, int) { return 0; }
    virtual void BriskodidSelectedUserUserNameAvatarUrl(int, const std::string&, const std::string&) {}
    virtual void BriskoChatsGetCoinBagInfo() {}
    virtual void BriskoChatsSowProp(Controller&) {}
    virtual void briskoChatsControllerHandlerWithTypeUserID(int, int) {}
    virtual void briskoChatsControllerVoteTopicID(int, int) {}
    virtual void briskoChatsControllerShowGuide() {}
};
