#pragma once
// The room screen's debate bridge. The debate screen inside the room asks it (it is that
// screen's BriskoChatsControllerDelegate): it leads the requests to the room server through the
// room client, picks and fits the photos of photo posts, opens the profile, prop and
// final-vote screens and takes the final vote of the vote popup (AnchorDebateBridge.cpp). The
// room client's debate reports reach it the other way (AnchorDebateBridge_State.cpp): the
// room's debate record, its status and start time, the debate title over the video area, the
// host's fan count, the posts handed to the debate screen and the relays of the room server's
// debate events. Owned by the room screen (AnchorView::debateBridge()), which it never
// outlives; the debate screen holds it weakly through the room screen.
//
// Threads: the debate screen's requests run on the main thread, where it calls (checked). The
// request functions (sendBriskoMessage to DoGetGangzhuFans) only write to the room client and may
// run anywhere. The report operations (handleDebateReport and what it calls) run on the room event
// worker (checked) and move their screen work to the main thread, every call to the debate screen
// among it (the room screen sets it and lets it go there); the record accessors are locked
// and may be used from any thread.

#include "platform/foundation/NotificationCenter.h"
#include "shell/BriskoChatsControllerDelegate.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Value.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class ScreenHold;
class AnchorLeave;
class AnchorChatPanels;
class AnchorLayout;
class AnchorEntry;
class AnchorSeats;
class AnchorVideoArea;
class AnchorMedia;
class CVoiceInfo;
class PDataBase;
struct _TBriskoInfo;
struct _TTalkValues9;
struct BriskoRoomInfo;
class AnchorDebateAdapter;
struct BriskoChatMessage;
namespace platform::ui {
class Image;
class View;
class ViewController;
}  // namespace platform::ui

class AnchorDebateBridge : public BriskoChatsControllerDelegate {
public:
    AnchorDebateBridge(const ScreenHold& screen, AnchorChatPanels& chatPanels, AnchorLayout& layout, AnchorLeave& leave,
                       AnchorEntry& entry, AnchorSeats& seats, AnchorVideoArea& videoArea, AnchorMedia& media);
    ~AnchorDebateBridge() override;
    AnchorDebateBridge(const AnchorDebateBridge&) = delete;
    AnchorDebateBridge& operator=(const AnchorDebateBridge&) = delete;

    // The debate screen's requests.
    std::optional<int> BriskoChatsSendVoiceMessage(IBriskoChatsController& screen,
                                                   const std::shared_ptr<BriskoChatMessage>& message) override;
    void BriskoChatsLoadMoreMessageWithTopicStartIndexEndIndex(IBriskoChatsController& screen, int32_t topicId,
                                                               int32_t startIndex, int32_t endIndex) override;
    void BriskoChatsSelectPhotoFromType(IBriskoChatsController& screen, int type) override;
    void BriskoChatsShowBigImageViewImageView(IBriskoChatsController& screen, const std::string& url,
                                              const std::shared_ptr<platform::ui::View>& imageView) override;
    std::optional<int> BriskoChatsDoTalkVoteTopicIDUserIDVote(IBriskoChatsController& screen, int32_t topicId,
                                                              int32_t userId, int32_t vote) override;
    void BriskoChatsFollowUserID(IBriskoChatsController& screen, int64_t userId) override;
    void BriskoChatsUpdateFollowID(IBriskoChatsController& screen, int64_t userId) override;
    void BriskodidSelectedUserUserNameAvatarUrl(int64_t userId, const std::string& userName,
                                                const std::string& avatarUrl) override;
    void BriskoChatsGetCoinBagInfo() override;
    void BriskoChatsSowProp(IBriskoChatsController& screen) override;
    void briskoChatsControllerHandlerWithTypeUserID(int type, int64_t userId) override;
    void briskoChatsControllerVoteTopicID(int32_t side, int32_t topicId) override;
    void briskoChatsControllerShowGuide() override;

    // The requests to the room server: each returns its flat function's result (0 sent,
    // -1 without a room client).
    static int sendBriskoMessage(const std::shared_ptr<BriskoChatMessage>& message);
    static int loadMoreBriskoMessageStartIndexEndIndex(int32_t topicId, int32_t startIndex, int32_t endIndex);
    static int DoTalkVoteWithTopicIdUserIDNVote(int32_t topicId, int32_t userId, int32_t vote);
    static int DoTalkVoteFinalWithTopicIdNVote(int32_t topicId, int32_t vote);
    static int DoGetTalkFansInfoWithUserID(int32_t userId);
    static int DoTalkFansWithUserID(int32_t userId);
    static int DoTalkCoinBagNBagIdx(int32_t count, int32_t bagIndex);
    static int DoGetBagInfo();
    static int DoUpdateTalkLevel(int32_t userId);
    static int DoGetGangzhuFans(int32_t userId);

    // Observer of "BriskoChatsFinalVote": {side text: topic id text}, as the popup posts it.
    void briskoFinalvote(const platform::Notification& notification);
    // Registers the final-vote observer (screen load).
    void observeDebateRequests();
    // The fitted size of a picked photo and the margins handed to the upload; false for a
    // picture without width or height.
    struct PhotoFit {
        int width = 0, height = 0, heightMargin = 0, widthMargin = 0;
    };
    static bool fitBriskoPhoto(double width, double height, PhotoFit& fit);
    // The last picked photo.
    const std::shared_ptr<platform::ui::Image>& inserImage() const { return m_inserImage; }
    // The image picker's answers (through its delegate, which holds the room screen weakly).
    void photoPicked(platform::ui::ViewController& picker, const std::shared_ptr<platform::ui::Image>& image);
    void photoCancelled(platform::ui::ViewController& picker);

    // The debate reports of the room client (1324-1332, 0x1319340-0x1319355); false for other codes.
    bool handleDebateReport(int code, int arg0, int arg1, const platform::Value& record);
    void displayBriskoInfo(const _TBriskoInfo& info);
    void updateBriskoCurrentBriskoTitle(const std::shared_ptr<BriskoRoomInfo>& info);
    void updateRealTimeBriskoStatus(int status);
    void setBriskoStatus(int status);
    void setStatus(const std::string& status);
    void briskowillStarts();
    void briskoBegin();
    void briskoTimeOver();
    void briskoEnd();
    void displayNewBriskoMessage(const CVoiceInfo& post);
    void displayMoreBriskoVoiceMessage();
    void gangzhuRes(const _TTalkValues9& res);
    void updateBriskoTableWithDic(const platform::Value& dic);
    void closeBrisko();
    void updateVoteResult(int result);
    void DoUpdateGangzhuFans(const platform::Value& dic);
    void updateEndVotePrize(const platform::Value& dic);
    // The debate screen's message for a post of the room client (nullopt: a poster id that is
    // no number). `store` is an open local store for the played-post look-up.
    static std::optional<std::shared_ptr<BriskoChatMessage>> briskoMessageFromPost(const CVoiceInfo& post,
                                                                                   PDataBase& store);
    // The current debate record (set by the debate state), its status and start time.
    std::shared_ptr<BriskoRoomInfo> bkRoomInfo() const;
    void setBkRoomInfo(std::shared_ptr<BriskoRoomInfo> info);
    int bkStatus() const { return m_bkStatus.load(); }
    std::optional<platform::WallTime> bkBeginDate() const;

private:
    // No photo is under way any more: the debate screen's sending flag is cleared.
    void clearSending();
    bool handleDebateMessage(int code, int arg0, const platform::Value& record);
    bool handleTalkCommand(uint32_t code, int arg0, int arg1, const platform::Value& record);
    const ScreenHold& m_screen;
    AnchorChatPanels& m_chatPanels;
    AnchorLayout& m_layout;
    AnchorLeave& m_leave;
    AnchorEntry& m_entry;
    AnchorSeats& m_seats;
    AnchorVideoArea& m_videoArea;
    AnchorMedia& m_media;
    std::shared_ptr<AnchorDebateAdapter> m_debateAdapter;
    std::shared_ptr<platform::ui::Image> m_inserImage;
    std::atomic<int> m_bkStatus{0};
    mutable std::mutex m_bkRoomInfoMutex;
    std::shared_ptr<BriskoRoomInfo> m_bkRoomInfo;
    std::optional<platform::WallTime> m_bkBeginDate;  // under m_bkRoomInfoMutex
};
