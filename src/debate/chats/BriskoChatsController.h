#pragma once
// The live debate screen of a room: the current topic record and the topic's state, with one
// part per area — the post lists, their follow mode and paging, the voice road, the playback
// of voice posts, the input menus, the votes and the not-started view. Its owner, the room
// screen, drives it through IBriskoChatsController and answers its requests (and its parts')
// as its BriskoChatsControllerDelegate. Main thread, except setTimestamp and the four post
// entry points, which queue their work on the main thread.

#include "debate/chats/BriskoEntryList.h"
#include "platform/ui/controllers/ViewController.h"
#include "shell/IBriskoChatsController.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace platform::ui {
class ActivityIndicatorView;
class ImageView;
class Label;
}  // namespace platform::ui

class BriskoChatsInput;
class BriskoChatsLists;
class BriskoChatsNotStarted;
class BriskoChatsPaging;
class BriskoChatsPlayback;
class BriskoChatsVoiceRoad;
class BriskoChatsVotes;

class BriskoChatsController : public platform::ui::ViewController, public IBriskoChatsController {
public:
    static std::shared_ptr<BriskoChatsController> initWithNibNameBundle(
        const std::string& nibName = "BriskoChatsController");
    BriskoChatsController();
    ~BriskoChatsController() override;
    std::string className() const override { return "BriskoChatsController"; }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    // IBriskoChatsController
    void setDelegate(std::weak_ptr<BriskoChatsControllerDelegate> delegate) override {
        m_delegate = std::move(delegate);
    }
    void setVFrame(const platform::ui::Rect& frame) override;
    void setTimestamp(double timestamp) override { m_timestamp.store(timestamp); }
    double timestamp() const override { return m_timestamp.load(); }
    void setBriRoomInfo(std::shared_ptr<BriskoRoomInfo> info) override;
    const std::shared_ptr<BriskoRoomInfo>& briRoomInfo() const override { return m_briRoomInfo; }
    void setMasterID(int64_t masterId) override { m_masterID = masterId; }
    int64_t masterID() const override { return m_masterID; }
    void briskoWillStart() override;
    void briskoDidStart() override;
    void briskoWillEnd() override;
    void briskoDidFinish() override;
    void closeBrisko() override;
    void setIsLoginInOtherPlace(bool v) override { m_isLoginInOtherPlace = v; }
    void roomWillDisappear() override;
    // The ending's share question, kept while the screen was not shown, is asked now.
    void roomDidAppear() override;
    void addNewBriskoMsg(std::shared_ptr<BriskoChatMessage> message) override;
    void startAddBriskoMsg(std::shared_ptr<BriskoChatMessage> message) override;
    void didEndAddBriskoMsg() override;
    void reloadBriskoData() override;
    void updateBriskoTableWithDic(const platform::Value& dic) override;
    void updateEndVotePrizes(const platform::Value& dic) override;
    void uploadBriskoPhotoHeightWidth(std::shared_ptr<platform::ui::Image> photo, int height, int width) override;
    void updataBeginLeftTime() override;
    bool isSendIng() const override { return m_isSendIng; }
    void setIsSendIng(bool v) override { m_isSendIng = v; }
    const MessageList& wholeChatArray() const override;
    const MessageList& myChatArray() const override;

    // The parts, each made with the screen and living as long as it does.
    BriskoChatsLists& lists() const { return *m_lists; }
    BriskoChatsPaging& paging() const { return *m_paging; }
    BriskoChatsVoiceRoad& voiceRoad() const { return *m_voiceRoad; }
    BriskoChatsPlayback& playback() const { return *m_playback; }
    BriskoChatsInput& input() const { return *m_input; }
    BriskoChatsVotes& votes() const { return *m_votes; }
    BriskoChatsNotStarted& notStarted() const { return *m_notStarted; }

    void showUI();
    void hideUI();
    // Empties both lists and redraws them.
    void clearData();

    int32_t briskoStatus() const { return m_briskoStatus; }
    bool isCloseBrisko() const { return m_isCloseBrisko; }
    bool isLoginInOtherPlace() const { return m_isLoginInOtherPlace; }
    const platform::ui::Rect& tFrame() const { return m_tFrame; }
    const std::shared_ptr<platform::ui::Label>& noteLabel() const { return m_noteLabel; }
    const std::shared_ptr<platform::ui::ImageView>& noBriskoImageView() const { return m_noBriskoImageView; }
    const std::shared_ptr<platform::ui::ActivityIndicatorView>& activityView() const { return m_activityView; }

    // For the parts: the owner, a main-thread queue, and a part's own shared handle, which
    // shares the screen's life so that the part's delegates and callbacks end with the screen.
    std::shared_ptr<BriskoChatsControllerDelegate> delegate() const { return m_delegate.lock(); }
    // Runs `task` on the main thread later, in call order, without waiting.
    void queueOnMain(std::function<void(BriskoChatsController&)> task);
    template <class Part>
    std::shared_ptr<Part> share(Part& part) {
        return std::shared_ptr<Part>(shared_from_this(), &part);
    }

private:
    // Whether the screen is on the display (its view in a window): not while its room is in the
    // background (hung up) or under another screen.
    bool isShown();
    void registerObservers();
    void registerVoteObservers();
    std::weak_ptr<BriskoChatsController> weakSelf();

    std::weak_ptr<BriskoChatsControllerDelegate> m_delegate;
    std::shared_ptr<BriskoRoomInfo> m_briRoomInfo;
    std::atomic<double> m_timestamp{0.0};
    int64_t m_masterID = 0;
    int32_t m_briskoStatus = 0;
    bool m_isLoginInOtherPlace = false;
    bool m_isCloseBrisko = false;
    bool m_isSendIng = false;
    bool m_observing = false;
    // The topic ended while the screen was not shown: the share question waits for it.
    bool m_shareOwed = false;
    platform::ui::Rect m_tFrame;
    std::shared_ptr<platform::ui::Label> m_noteLabel;
    std::shared_ptr<platform::ui::ImageView> m_noBriskoImageView;
    std::shared_ptr<platform::ui::ActivityIndicatorView> m_activityView;

    std::unique_ptr<BriskoChatsLists> m_lists;
    std::unique_ptr<BriskoChatsPaging> m_paging;
    std::unique_ptr<BriskoChatsVoiceRoad> m_voiceRoad;
    std::unique_ptr<BriskoChatsPlayback> m_playback;
    std::unique_ptr<BriskoChatsInput> m_input;
    std::unique_ptr<BriskoChatsVotes> m_votes;
    std::unique_ptr<BriskoChatsNotStarted> m_notStarted;
};
