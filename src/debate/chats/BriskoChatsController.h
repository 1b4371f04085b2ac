#pragma once
// The live debate screen of a room: the current topic record, the topic's state, the two post
// lists and the inputs. Its owner, the room screen, drives it through IBriskoChatsController
// and answers its requests as its BriskoChatsControllerDelegate. Main thread, except
// setTimestamp and the four post entry points, which queue their work on the main thread.

#include "debate/models/BriskoChatsUser.h"
#include "debate/views/BriskoVoiceButtonDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/http/Http.h"
#include "platform/ui/alerts/ActionSheetDelegate.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/RefreshTableHeaderViewDelegate.h"
#include "platform/ui/lists/TableViewDelegates.h"
#include "platform/ui/views/ExpandingButtonBarDelegate.h"
#include "shell/IBriskoChatsController.h"

#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform {
class Timer;
}
namespace platform::media {
class AudioPlayer;
}

class BriskoChatsCell;
class BriskoGrayViewController;
class BriskoSupportBtnView;
class BriskoSupportView;
class BriskoToolBarView;
class BriskoUsersListView;
class BriskoVoiceButton;
class BriskoVoiceRecording;
class NotiView;
class VoiceBubblePlayer;

namespace platform::ui {
class ActionSheet;
class ActivityIndicatorView;
class Button;
class ExpandingButtonBar;
class ImageView;
class Label;
class PanGestureRecognizer;
class ProgressView;
class RefreshTableHeaderView;
class TableView;
}

// A list of the screen: each entry is a post, and a voice post (not deleted) also has its
// voice bubble; `messages` alone is what the owner reads.
struct BriskoEntryList {
    IBriskoChatsController::MessageList messages;
    std::vector<std::shared_ptr<BriskoVoiceButton>> bubbles;  // null for an entry without one

    size_t size() const { return messages.size(); }
    bool empty() const { return messages.empty(); }
    void clear() {
        messages.clear();
        bubbles.clear();
    }
    void insert(size_t at, std::shared_ptr<BriskoChatMessage> message, std::shared_ptr<BriskoVoiceButton> bubble) {
        messages.insert(messages.begin() + static_cast<std::ptrdiff_t>(at), std::move(message));
        bubbles.insert(bubbles.begin() + static_cast<std::ptrdiff_t>(at), std::move(bubble));
    }
    void append(std::shared_ptr<BriskoChatMessage> message, std::shared_ptr<BriskoVoiceButton> bubble) {
        insert(size(), std::move(message), std::move(bubble));
    }
    // Inserts the entries of `other` at `at`, in their order.
    void insertAll(size_t at, const BriskoEntryList& other) {
        const auto offset = static_cast<std::ptrdiff_t>(at);
        messages.insert(messages.begin() + offset, other.messages.begin(), other.messages.end());
        bubbles.insert(bubbles.begin() + offset, other.bubbles.begin(), other.bubbles.end());
    }
    void erase(size_t at) {
        messages.erase(messages.begin() + static_cast<std::ptrdiff_t>(at));
        bubbles.erase(bubbles.begin() + static_cast<std::ptrdiff_t>(at));
    }
};

class BriskoChatsController : public platform::ui::ViewController,
                              public IBriskoChatsController,
                              public platform::ui::TableViewDataSource,
                              public platform::ui::TableViewDelegate,
                              public platform::ui::RefreshTableHeaderViewDelegate,
                              public BriskoVoiceButtonDelegate,
                              public platform::ui::AlertViewDelegate,
                              public platform::ui::ActionSheetDelegate,
                              public platform::ui::ExpandingButtonBarDelegate {
public:
    static std::shared_ptr<BriskoChatsController> initWithNibNameBundle(const std::string& nibName = "BriskoChatsController");
    BriskoChatsController();
    ~BriskoChatsController() override;
    std::string className() const override { return "BriskoChatsController"; }

    // The fixed picture shared when the room's own picture cannot be fetched.
    static std::string defaultShareUrl();
    // How long the share picture may take.
    static constexpr auto kShareFetchTimeout = std::chrono::seconds(10);

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    // IBriskoChatsController
    void setDelegate(std::weak_ptr<BriskoChatsControllerDelegate> delegate) override { m_delegate = std::move(delegate); }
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
    const MessageList& wholeChatArray() const override { return m_wholeChatArray.messages; }
    const MessageList& myChatArray() const override { return m_myChatArray.messages; }
    // The lists with their voice bubbles.
    const BriskoEntryList& wholeChatEntries() const { return m_wholeChatArray; }
    const BriskoEntryList& myChatEntries() const { return m_myChatArray; }
    const std::vector<BriskoChatsUser>& usersArray() const { return m_usersArray; }

    void showUI();
    void hideUI();
    // Empties both lists and redraws them.
    void clearData();

    // The lists (main thread): the merge of one post into an all-side and a my-side list
    // (type 1 live, 0 older), the redraw after a live post or a batch, the host's status of a
    // post, the deferred deletion of a post the host deleted while it played.
    void reloadNewBriskoData(const std::shared_ptr<BriskoChatMessage>& message);
    void reloadBriskoListData(const std::shared_ptr<BriskoChatMessage>& message);
    void loadDataSourceWithMessageArrayAllArrayMyAndType(const std::shared_ptr<BriskoChatMessage>& message,
                                                         BriskoEntryList& arrayAll, BriskoEntryList& arrayMy, int type);
    void updateListUI();
    void reloadResBriskoData();
    void deleteVOiceButtonByUrl(const std::string& url);
    // Mentions not yet read, and the my list.
    void updateAtUnReadCount(const std::shared_ptr<BriskoChatMessage>& message);
    void showMyNewMessageBtn();
    void showMyNewMessageList();
    void hideMyNewMessageList();
    void hideSelfUnread(const std::string& url);
    // Follow mode: scrolling stops following the newest post until 5 s after the last event.
    void reSetTimer();
    void autoPlayMessage() { m_mode = 0; }
    // The pull header's request for older posts, and its refusal.
    void reloadTableViewDataSource();
    void noMoreBriskoMessage();
    void doneLoadingTableViewData();
    // The cell's bottom-bar buttons: 1 reply, 2 share, anything else follow.
    void cellSelectAction(int tag, const std::string& userIdx, const std::string& userName);

    // The voice road (main thread): press and release of a speak button (tag 1 the mention
    // tool bar's, 2 the direct one), the meter tick, the overlay, the conversion's end, the
    // checks, the upload and its reply, the hand-over, and the recorder's stop.
    void onSpeakDown(int tag);
    void onSpeakUp(int tag);
    void timerUpdate();
    // The overlay's level for a power in dB; a power right on a boundary keeps `previous`.
    static int levelForPower(float power, int previous);
    void loadNotiView();
    void removeNotiView();
    void convertMp3Finish(bool ok);
    void sendMassage(const std::string& text);
    void upSoundToWebServer();
    void requestDidSuccess(int status, const platform::http::JsonReply& reply);
    void requestDidFailed(const std::string& error);
    void parserJsonData(const platform::http::JsonReply& json);
    void didFinishUploadFileSuccess();
    void didFinishUploadFileFailWithError(const std::string& failure);
    void audioRecorderDidStop();
    const std::shared_ptr<NotiView>& notiView() const { return m_notiView; }
    const std::shared_ptr<BriskoChatMessage>& tempVoice() const { return m_tempVoice; }
    const std::shared_ptr<BriskoVoiceRecording>& voiceRecording() const { return m_voiceRecording; }
    bool isPlaying() const { return m_isPlaying; }
    int powerLevel() const { return m_powerLevel; }
    void setCurrentAt(std::string uid, std::string name) {
        m_currentAtUid = std::move(uid);
        m_currentAtName = std::move(name);
    }

    // Playback of voice posts (main thread): one current bubble and one player.
    void didClickVoiceButton(BriskoVoiceButton& button) override;
    void voiceButtonDidFinishPlayingSuccessfully(BriskoVoiceButton& button, bool flag) override;
    void voiceButtonPlaybackDidFail(BriskoVoiceButton& button) override;
    void playVoice(const std::shared_ptr<BriskoVoiceButton>& button);
    const std::shared_ptr<platform::media::AudioPlayer>& voicePlayer() const;

    int32_t mode() const { return m_mode; }
    int32_t currentAllMin() const { return m_currentAllMin; }
    int32_t allSelIndexPath() const { return m_allSelIndexPath; }
    int32_t selfSelIndexPath() const { return m_selfSelIndexPath; }
    const std::string& currentDelUrl() const { return m_currentDelUrl; }
    const std::string& currentAtName() const { return m_currentAtName; }
    const std::string& currentAtUid() const { return m_currentAtUid; }
    const std::shared_ptr<platform::ui::Button>& showMyButn() const { return m_showMyButn; }
    const std::shared_ptr<platform::ui::Button>& closeMyButn() const { return m_closeMyButn; }
    bool isAllLoading() const { return m_allLoading; }
    // Table reloads the lists asked for, and texts measured for row heights, since creation.
    size_t tableReloadCount() const { return m_tableReloads; }
    size_t textMeasureCount() const { return m_textMeasures; }
    // The bubble being loaded or played, if any.
    std::shared_ptr<BriskoVoiceButton> curVoiceButton() const;
    void setCurVoiceButton(const std::shared_ptr<BriskoVoiceButton>& b);
    void userUnHangUpAction();
    // Answers to the multi-select picker panel (it has no interface yet; nothing opens it).
    int checkPickerPanelNumberOfRowsInSection(int /*section*/) const { return 4; }
    double checkPickerPanelHeightForRowAtIndexPath(const platform::ui::IndexPath& /*indexPath*/) const { return 40; }
    void checkPickerPanelDidSelectIndexPath(const platform::ui::IndexPath& indexPath);
    void dismissSelf();

    // The not-started view (state 1): built once, refreshed later; the countdown text; the
    // start reminder, booked only for a start still ahead.
    void loadNotStartView();
    void reminderAction();
    const std::shared_ptr<platform::ui::View>& notStartView() const { return m_notStartView; }
    const std::shared_ptr<platform::ui::Label>& briskoTitile() const { return m_briskoTitile; }
    const std::shared_ptr<platform::ui::Label>& userLabel() const { return m_userLabel; }
    const std::shared_ptr<platform::ui::Label>& timeLabel() const { return m_timeLabel; }
    const std::shared_ptr<platform::ui::Label>& leftTimeLabel() const { return m_leftTimeLabel; }
    const std::shared_ptr<platform::ui::Button>& reminder() const { return m_reminder; }
    const std::shared_ptr<platform::ui::Label>& reminderLabel() const { return m_reminderLabel; }

    // The photo entry: the photo button and its menu (album 0, camera 1).
    void buttonAction();
    void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int index) override;
    const std::shared_ptr<platform::ui::ActionSheet>& photoSheet() const { return m_photoSheet; }

    // The expanding menu (share, photo, mention), its mask and its items.
    void loadToolBarItem();
    void menuMaskBtnAction();
    void expandingBarWillAppear(platform::ui::ExpandingButtonBar& bar) override;
    void expandingBarDidAppear(platform::ui::ExpandingButtonBar& bar) override;
    void expandingBarWillDisappear(platform::ui::ExpandingButtonBar& bar) override;
    void expandingBarDidDisappear(platform::ui::ExpandingButtonBar& bar) override;
    void menuShareAction();
    void menuImageAction();
    void menuAtAction();
    // Opens the tool bar for the user `name` (a reply, or a pick from the list).
    void menuAtActionWithName(const std::string& name);
    const std::shared_ptr<platform::ui::ExpandingButtonBar>& rneBar() const { return m_rneBar; }
    const std::shared_ptr<platform::ui::Button>& menuMaskBtn() const { return m_menuMaskBtn; }
    const std::shared_ptr<BriskoToolBarView>& bkToolbarView() const { return m_bkToolbarView; }
    // The open mention list, if any.
    const std::shared_ptr<BriskoUsersListView>& usersListView() const { return m_usersListView; }
    void showRootViewControllerWithWithWith(const std::shared_ptr<BriskoUsersListView>& list,
                                            const std::shared_ptr<BriskoGrayViewController>& gray);

    // Sharing: the share screen's addresses and the share page address.
    void customShareMenuClickHandler();
    std::string getShareContont(bool weChat);
    // The two rates of the share text ("%1.1f"); "0.0" each when nobody voted.
    static std::pair<std::string, std::string> shareRates(int32_t voteBlue, int32_t voteRed);

    // The level alert (tag 2) for a level of 3 (speaking, mentions) or 4 (photos), the
    // screen's alert answers, and the score animation.
    void showTangLevelRestrictAlertView(int level);
    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;
    void showAddScoreImgvWithScore(const std::string& score);
    void receiveNotificationOfEnterBackGround() {}

    // Votes: the support bar's taps, the support panel and its drag, the vote handler, the
    // final vote, the prizes and the debate level.
    void supportBarSelected();
    void showSupportView();
    void gestureClick(platform::ui::PanGestureRecognizer& pan);
    void supportHandler(int type);
    void startFinalVote();
    void briskoDoFinalvote();
    void updateEndVoteCounts(const platform::Value& dic);
    void showEndVotePrice(int32_t prize);
    void updateLuckyPrizes(const platform::Value& dic);
    void updateBriskoTableViewWithDic(const platform::Value& dic);
    void DoGetBriskoLevel(const platform::Value& dic);
    void ShowStartFinalVoteAlertView();
    const std::shared_ptr<BriskoSupportBtnView>& supportBtnView() const { return m_supportBtnView; }
    const std::shared_ptr<BriskoSupportView>& supportView() const { return m_supportView; }
    bool isShowSupportView() const { return m_isShowSupportView; }
    bool isGZFans() const { return m_isGZFans; }

    // The share question shown when the topic ends (tag 4); its answers belong to the tool bar.
    const std::shared_ptr<platform::ui::AlertView>& shareAlert() const { return m_shareAlert; }
    // The final-vote prize message, once shown.
    const std::shared_ptr<platform::ui::AlertView>& prizeAlert() const { return m_prizeAlert; }

    int32_t briskoStatus() const { return m_briskoStatus; }
    bool isCloseBrisko() const { return m_isCloseBrisko; }
    bool isLoginInOtherPlace() const { return m_isLoginInOtherPlace; }
    bool isFinalVote() const { return m_isFinalVote; }
    bool isDoFinalVote() const { return m_isDoFinalVote; }
    // Whether the support bar shows its counts (the bar arrives with the vote panel).
    bool isShowVoteCounts() const { return m_showVoteCounts; }
    const std::string& supportBarTitle() const { return m_supportBarTitle; }
    int32_t atUnreadCount() const { return m_atUnreadCount; }
    int32_t style() const { return m_style; }
    int32_t shareTpye() const { return m_shareTpye; }
    void setShareTpye(int32_t v) { m_shareTpye = v; }
    const std::string& shareUrl() const { return m_shareUrl; }
    const platform::ui::Rect& tFrame() const { return m_tFrame; }
    const std::shared_ptr<platform::ui::Label>& noteLabel() const { return m_noteLabel; }
    const std::shared_ptr<platform::ui::TableView>& allTableView() const { return m_allTableView; }
    const std::shared_ptr<platform::ui::TableView>& myTableView() const { return m_myTableView; }
    const std::shared_ptr<platform::ui::Button>& speakButn() const { return m_speakButn; }
    const std::shared_ptr<platform::ui::Button>& directSpeakButn() const { return m_directSpeakButn; }
    const std::shared_ptr<platform::ui::Button>& photoButn() const { return m_photoButn; }
    const std::shared_ptr<platform::ui::ImageView>& noBriskoImageView() const { return m_noBriskoImageView; }
    const std::shared_ptr<platform::ui::ActivityIndicatorView>& activityView() const { return m_activityView; }
    // The all table's pull-to-refresh header, made by the first setVFrame.
    const std::shared_ptr<platform::ui::RefreshTableHeaderView>& refreshHeaderView() const { return m_refreshHeaderView; }

    // TableViewDataSource
    int tableViewNumberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView& tableView,
                                                                               const platform::ui::IndexPath& indexPath) override;
    // TableViewDelegate
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(platform::ui::ScrollView& scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(platform::ui::ScrollView& scrollView, bool decelerate) override;
    void scrollViewWillBeginDecelerating(platform::ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;
    // RefreshTableHeaderViewDelegate
    void refreshTableHeaderDidTriggerRefresh(platform::ui::RefreshTableHeaderView& view) override;
    bool refreshTableHeaderDataSourceIsLoading(platform::ui::RefreshTableHeaderView& view) override;
    std::optional<platform::WallTime> refreshTableHeaderDataSourceLastUpdated(platform::ui::RefreshTableHeaderView& view) override;

private:
    void registerObservers();
    void fetchSharePicture();
    void applyVoteState();
    std::shared_ptr<BriskoChatsControllerDelegate> delegate() const { return m_delegate.lock(); }
    int64_t enteredRoomId() const;
    int64_t signedInUserId() const;
    std::string signedInUserText() const;
    std::weak_ptr<BriskoChatsController> weakSelf();
    // Runs `task` on the main thread later, in call order, without waiting.
    void queueOnMain(std::function<void(BriskoChatsController&)> task);
    std::shared_ptr<BriskoVoiceButton> makeBubble(const std::shared_ptr<BriskoChatMessage>& message, int style, bool rightAligned);
    void reloadTable(platform::ui::TableView& table);
    BriskoEntryList& visibleList() { return m_style == 1 ? m_myChatArray : m_wholeChatArray; }
    platform::ui::TableView& visibleTable() { return m_style == 1 ? *m_myTableView : *m_allTableView; }
    void setCounterTitle();
    double baseRowHeight(const BriskoChatMessage& message);

    std::weak_ptr<BriskoChatsControllerDelegate> m_delegate;
    std::shared_ptr<BriskoRoomInfo> m_briRoomInfo;
    std::atomic<double> m_timestamp{0.0};
    int64_t m_masterID = 0;
    int32_t m_briskoStatus = 0;
    bool m_isLoginInOtherPlace = false;
    bool m_isCloseBrisko = false;
    bool m_isSendIng = false;
    bool m_isFinalVote = false;
    bool m_isDoFinalVote = false;
    bool m_showVoteCounts = false;
    std::string m_supportBarTitle;
    int32_t m_bkLevel = 0;
    int32_t m_recordStyle = 1;
    int32_t m_allSelIndexPath = -1;
    int32_t m_selfSelIndexPath = -1;
    int32_t m_atUnreadCount = 0;
    int32_t m_style = 0;
    int32_t m_shareTpye = 0;
    std::string m_currentDelUrl;
    std::string m_currentAtName;
    std::string m_currentAtUid;
    std::string m_shareUrl;
    std::string m_recordedFilePath;
    std::string m_mp3FilePath;
    platform::ui::Rect m_tFrame;

    BriskoEntryList m_wholeChatArray;
    BriskoEntryList m_myChatArray;
    BriskoEntryList m_tempArrayAll;
    BriskoEntryList m_tempArrayMy;
    std::vector<BriskoChatsUser> m_usersArray;
    std::unordered_set<std::string> m_userIds;  // the ids in m_usersArray
    int32_t m_currentAllMin = -1;
    int32_t m_currentMyMin = -1;
    int32_t m_mode = 0;
    bool m_allLoading = false;
    bool m_myLoading = false;
    size_t m_tableReloads = 0;
    size_t m_textMeasures = 0;
    // Measured text heights of posts, by post; the text is kept to notice a changed post.
    struct MeasuredText {
        std::string text;
        double height = 0;
    };
    std::unordered_map<const BriskoChatMessage*, MeasuredText> m_textHeights;

    // Voice road.
    void endPress();
    void stopPlayback();
    void startUpload(platform::http::Request request, const std::string& title);
    // The upload's progress box over the screen; its bar follows the upload.
    std::weak_ptr<platform::ui::ProgressView> addUploadProgress(const std::string& title);
    void startUploadCall(platform::http::Request request, std::weak_ptr<platform::ui::ProgressView> bar);
    void showAlert(const std::string& title, const std::string& message, const std::string& button);
    std::shared_ptr<BriskoVoiceRecording> m_voiceRecording;
    std::shared_ptr<platform::Timer> m_recordTimer;
    std::shared_ptr<NotiView> m_notiView;
    std::shared_ptr<BriskoChatMessage> m_tempVoice;
    bool m_isPlaying = false;
    int m_powerLevel = 6;
    std::vector<platform::http::CallPtr> m_uploads;
    // One bubble at a time; its current bubble is not kept alive once the lists drop it.
    std::shared_ptr<VoiceBubblePlayer> m_voice;
    std::shared_ptr<VoiceBubblePlayer> makeVoicePlayer();

    std::shared_ptr<platform::ui::TableView> m_allTableView;
    std::shared_ptr<platform::ui::TableView> m_myTableView;
    std::shared_ptr<platform::ui::Button> m_speakButn;
    std::shared_ptr<platform::ui::Button> m_directSpeakButn;
    std::shared_ptr<platform::ui::Button> m_showMyButn;
    std::shared_ptr<platform::ui::Button> m_closeMyButn;
    std::shared_ptr<platform::ui::Button> m_photoButn;
    std::shared_ptr<platform::ui::Button> m_menuMaskBtn;
    std::shared_ptr<platform::ui::Label> m_noteLabel;
    std::shared_ptr<platform::ui::ImageView> m_noBriskoImageView;
    std::shared_ptr<platform::ui::ActivityIndicatorView> m_activityView;
    std::shared_ptr<platform::ui::RefreshTableHeaderView> m_refreshHeaderView;
    platform::http::CallPtr m_shareFetch;
    std::shared_ptr<platform::ui::AlertView> m_shareAlert;
    bool m_observing = false;

    // Not-started view.
    std::shared_ptr<platform::ui::View> m_notStartView;
    std::shared_ptr<platform::ui::Label> m_briskoTitile;
    std::shared_ptr<platform::ui::ImageView> m_avata;
    std::shared_ptr<platform::ui::Label> m_userLabel;
    std::shared_ptr<platform::ui::Label> m_timeLabel;
    std::shared_ptr<platform::ui::ImageView> m_bottomImage;
    std::shared_ptr<platform::ui::Label> m_leftTimeLabel;
    std::shared_ptr<platform::ui::ImageView> m_noticeImageView;
    std::shared_ptr<platform::ui::Button> m_reminder;
    std::shared_ptr<platform::ui::Label> m_reminderLabel;
    std::shared_ptr<platform::ui::ActionSheet> m_photoSheet;

    // Input menus.
    void closeMenu(bool animated);
    void showToolBar(bool variantA, const std::string* title);
    void onToolBarClose(int tag, bool variantA);
    void openUsersList(bool variantA);
    std::shared_ptr<platform::ui::ExpandingButtonBar> m_rneBar;
    std::shared_ptr<BriskoToolBarView> m_bkToolbarView;
    std::shared_ptr<BriskoUsersListView> m_usersListView;
    std::shared_ptr<BriskoGrayViewController> m_grayController;
    std::shared_ptr<platform::ui::AlertView> m_levelAlert;

    // Votes.
    void loadSupportViews();
    void showBarCounts(bool show);
    void setFollowDefault(bool follow);
    void endPanelDrag();
    std::shared_ptr<BriskoSupportBtnView> m_supportBtnView;
    std::shared_ptr<BriskoSupportView> m_supportView;
    std::shared_ptr<platform::ui::View> m_supportArrowView;
    bool m_isShowSupportView = false;
    bool m_isGZFans = false;
    std::shared_ptr<platform::ui::AlertView> m_prizeAlert;
};
