#pragma once
// The debate screen inside a room ("BriskoChatsController") as the room screen drives it.

#include "platform/ui/views/Geometry.h"

#include <memory>
#include <string>

namespace platform {
class Value;
}
namespace platform::ui {
class Image;
class View;
}  // namespace platform::ui
class BriskoChatsControllerDelegate;
class BriskoRoomInfo;
struct BriskoChatMessage;

class IBriskoChatsController {
public:
    virtual ~IBriskoChatsController() = default;

    virtual void setDelegate(const std::weak_ptr<BriskoChatsControllerDelegate>& delegate) = 0;
    // A post is being sent.
    virtual bool isSendIng() const = 0;
    virtual void setIsSendIng(bool sending) = 0;
    // Stops the screen's own requests.
    virtual void setIsLoginInOtherPlace(bool elsewhere) = 0;
    virtual void briskoWillStart() = 0;
    virtual void briskoDidStart() = 0;
    virtual void briskoWillEnd() = 0;
    virtual void briskoDidFinish() = 0;
    virtual void closeBrisko() = 0;
    virtual std::shared_ptr<BriskoRoomInfo> briRoomInfo() const = 0;
    virtual void setBriRoomInfo(std::shared_ptr<BriskoRoomInfo> info) = 0;
    // Local minus server time, in seconds.
    virtual double timestamp() const = 0;
    virtual void setTimestamp(double seconds) = 0;
    virtual void setMasterID(int64_t masterId) = 0;
    virtual void addNewBriskoMsg(const BriskoChatMessage& message) = 0;
    virtual void startAddBriskoMsg(const BriskoChatMessage& message) = 0;
    virtual void didEndAddBriskoMsg() = 0;
    virtual void reloadBriskoData() = 0;
    // {"idx", "giftCount", "status"}.
    virtual void updateBriskoTableWithDic(const platform::Value& dic) = 0;
    // {"nAdddNum"}.
    virtual void updateEndVotePrizes(const platform::Value& dic) = 0;
    virtual void uploadBriskoPhotoHeightWidth(const std::shared_ptr<platform::ui::Image>& image, int height, int width) = 0;
    virtual void updataBeginLeftTime() = 0;
    virtual void setVFrame(const platform::ui::Rect& frame) = 0;
    virtual std::shared_ptr<platform::ui::View> view() = 0;
};
