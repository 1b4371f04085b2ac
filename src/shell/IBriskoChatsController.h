#pragma once
// The debate screen ("BriskoChatsController", debate module) as its owner, the room screen,
// drives it. Main thread, except where an operation says "any thread".

#include "platform/foundation/Value.h"
#include "platform/ui/views/Geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::ui {
class Image;
}
struct BriskoChatMessage;
struct BriskoRoomInfo;
class BriskoChatsControllerDelegate;

class IBriskoChatsController {
public:
    using MessageList = std::vector<std::shared_ptr<BriskoChatMessage>>;

    virtual ~IBriskoChatsController() = default;

    // The owner; held weakly.
    virtual void setDelegate(std::weak_ptr<BriskoChatsControllerDelegate> delegate) = 0;
    virtual void setVFrame(const platform::ui::Rect& frame) = 0;
    // The device clock minus the room server's clock, in seconds. Any thread.
    virtual void setTimestamp(double timestamp) = 0;
    virtual double timestamp() const = 0;
    virtual void setBriRoomInfo(std::shared_ptr<BriskoRoomInfo> info) = 0;
    virtual const std::shared_ptr<BriskoRoomInfo>& briRoomInfo() const = 0;
    virtual void setMasterID(int64_t masterId) = 0;
    virtual int64_t masterID() const = 0;

    // Topic states 1 to 4.
    virtual void briskoWillStart() = 0;
    virtual void briskoDidStart() = 0;
    virtual void briskoWillEnd() = 0;
    virtual void briskoDidFinish() = 0;
    virtual void closeBrisko() = 0;
    virtual void setIsLoginInOtherPlace(bool inOtherPlace) = 0;
    // The room screen leaves display: whatever the debate screen slid aside or laid over the
    // window (its user list) is put back at once.
    virtual void roomWillDisappear() = 0;
    // The room screen shows again (back from the background or from a screen over it): what the
    // debate screen keeps for the person to see there is shown.
    virtual void roomDidAppear() {}

    // Posts; any thread: the work is queued on the main thread.
    virtual void addNewBriskoMsg(std::shared_ptr<BriskoChatMessage> message) = 0;
    virtual void startAddBriskoMsg(std::shared_ptr<BriskoChatMessage> message) = 0;
    virtual void didEndAddBriskoMsg() = 0;
    virtual void reloadBriskoData() = 0;

    // {"idx", "giftCount", "status"} of a post whose status changed.
    virtual void updateBriskoTableWithDic(const platform::Value& dic) = 0;
    // {"nAdddNum"}: the user's final-vote prize.
    virtual void updateEndVotePrizes(const platform::Value& dic) = 0;
    virtual void uploadBriskoPhotoHeightWidth(std::shared_ptr<platform::ui::Image> photo, int height, int width) = 0;
    virtual void updataBeginLeftTime() = 0;
    virtual bool isSendIng() const = 0;
    virtual void setIsSendIng(bool sending) = 0;

    virtual const MessageList& wholeChatArray() const = 0;
    virtual const MessageList& myChatArray() const = 0;
};
