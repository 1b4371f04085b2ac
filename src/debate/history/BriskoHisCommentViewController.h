#pragma once
// The comment page of the past-debate screen: the topic's comments page by page (the first
// comment at the bottom, older pages pulled in at the top), and an input bar in the
// application window for text comments and hold-to-talk voice comments. The past-debate
// screen embeds its view under the tab strip, gives it the topic and the area, and shows or
// hides the input bar with its own view. The two screens pause each other's sound through
// notifications. Main thread; the recording's worker threads hand back to it.

#include "core/web/PRequestDeletegate.h"
#include "debate/history/BriskoHisCommentViewControllerDelegate.h"
#include "debate/views/BriskoVoiceButtonDelegate.h"
#include "platform/http/Http.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextViewDelegate.h"
#include "platform/ui/lists/RefreshTableHeaderViewDelegate.h"
#include "platform/ui/lists/TableViewDelegates.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class Brisko;
class BriskoChatMessage;
class BriskoVoiceButton;
class BriskoVoiceRecording;
class NotiView;
class PRequest;
class ReplyEnvelope;
class VoiceBubblePlayer;

namespace platform {
class Timer;
}
namespace platform::media {
class AudioPlayer;
}
namespace platform::ui {
class Button;
class ImageView;
class RefreshTableHeaderView;
class TableView;
class TextView;
}  // namespace platform::ui

class BriskoHisCommentViewController : public platform::ui::ViewController,
                                       public PRequestDeletegate,
                                       public platform::ui::TableViewDataSource,
                                       public platform::ui::TableViewDelegate,
                                       public platform::ui::RefreshTableHeaderViewDelegate,
                                       public platform::ui::TextViewDelegate,
                                       public BriskoVoiceButtonDelegate {
public:
    static constexpr int kPageSize = 20;
    static constexpr size_t kMaxTextUnits = 50;
    static constexpr double kBarHeight = 40;
    static constexpr int kMinSeconds = 3;
    static constexpr int kMaxSeconds = 60;
    static constexpr const char* kFailedText = "评论失败...";
    static constexpr const char* kListFailedText = "数据下载失败, 请稍后重试.";
    static constexpr const char* kNoMoreText = "亲没有更多了奥...";
    static constexpr const char* kNoNetworkText = "无网络连接...";

    static std::shared_ptr<BriskoHisCommentViewController> make();
    BriskoHisCommentViewController();
    ~BriskoHisCommentViewController() override;
    std::string className() const override { return "BriskoHisCommentViewController"; }

    void setBkItem(std::shared_ptr<Brisko> item) { m_bkItem = std::move(item); }
    const std::shared_ptr<Brisko>& bkItem() const { return m_bkItem; }
    void setDelegate(std::weak_ptr<BriskoHisCommentViewControllerDelegate> delegate) {
        m_delegate = std::move(delegate);
    }
    std::shared_ptr<BriskoHisCommentViewControllerDelegate> delegate() const { return m_delegate.lock(); }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    // Lays the page out in `frame` of the embedding screen's view; the first call loads the
    // view, which asks for the first page.
    void setVFrame(const platform::ui::Rect& frame);
    const platform::ui::Rect& vFrame() const { return m_vFrame; }

    // The input bar (in the application window) and its controls.
    const std::shared_ptr<platform::ui::TextView>& inputTextView() const { return m_inputTextView; }
    const std::shared_ptr<platform::ui::View>& toolbarView() const { return m_toolbarView; }
    const std::shared_ptr<platform::ui::Button>& voiceButton() const { return m_voiceButton; }
    const std::shared_ptr<platform::ui::Button>& speakButton() const { return m_speakButton; }
    const std::shared_ptr<platform::ui::Button>& sendButton() const { return m_sendButton; }

    // The signature of an add request over its values in order.
    static std::string addSign(const std::vector<std::string>& values);

    // The list.
    void requestList(bool withPage, int page);
    void requestDidFinishLoadingWithResult(PRequest& request, const std::string& data) override;
    void requestDidFailWithError(PRequest& request, const std::string& error) override;
    void refreshTableHeaderDidTriggerRefresh(platform::ui::RefreshTableHeaderView& view) override;
    bool refreshTableHeaderDataSourceIsLoading(platform::ui::RefreshTableHeaderView& view) override;
    std::optional<platform::WallTime> refreshTableHeaderDataSourceLastUpdated(
        platform::ui::RefreshTableHeaderView& view) override;
    void toTopBtnAction();

    // The input bar.
    void onTalkClick();
    void sendMessageClick();
    void keyboardWillShow(double height);
    void keyboardWillHide();
    void textViewDidBeginEditing(platform::ui::TextView& view) override;
    bool textViewShouldChangeTextInRangeReplacementText(platform::ui::TextView& view, platform::ui::Range range,
                                                        const std::string& text) override;

    // Voice comments: press and release of the hold-to-talk button, the conversion's end.
    void onSpeakDown();
    void onSpeakUp();
    void convertMp3Finish(bool ok);
    void audioRecorderDidStop();
    const std::shared_ptr<BriskoVoiceRecording>& voiceRecording() const { return m_voiceRecording; }
    const std::shared_ptr<NotiView>& notiView() const { return m_notiView; }

    // Playback.
    void didClickVoiceButton(BriskoVoiceButton& button) override;
    void voiceButtonDidFinishPlayingSuccessfully(BriskoVoiceButton& button, bool flag) override;
    void voiceButtonPlaybackDidFail(BriskoVoiceButton& button) override;
    void stopBkComAVPlayer();
    std::shared_ptr<BriskoVoiceButton> curVoiceButton() const;
    const std::shared_ptr<platform::media::AudioPlayer>& voicePlayer() const;

    // TableViewDataSource / TableViewDelegate
    int tableViewNumberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView& tableView,
                                            const platform::ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(platform::ui::ScrollView& scrollView, bool decelerate) override;

    const std::vector<std::shared_ptr<BriskoChatMessage>>& commentArray() const { return m_commentArray; }
    const std::vector<std::shared_ptr<platform::ui::View>>& voiceBtnArray() const { return m_voiceBtnArray; }
    int currentPage() const { return m_currentPage; }
    int totalPage() const { return m_totalPage; }
    // List replies dropped because a later request had been made.
    size_t droppedListReplies() const { return m_droppedReplies; }
    bool isSelTalk() const { return m_bSelTalk; }
    double keyBoardHeight() const { return m_keyBoardHeight; }
    const std::shared_ptr<platform::ui::TableView>& commentTableView() const { return m_commentTableView; }
    const std::shared_ptr<platform::ui::ImageView>& noCommentImageView() const { return m_noCommentImageView; }
    const std::shared_ptr<platform::ui::Button>& toTopBtn() const { return m_toTopBtn; }
    const std::shared_ptr<platform::ui::RefreshTableHeaderView>& refreshHeaderView() const {
        return m_refreshHeaderView;
    }

private:
    std::weak_ptr<BriskoHisCommentViewController> weakSelf();
    void loadToolBarView();
    void moveBar(double keyboardHeight);
    void handleList(const ReplyEnvelope& reply);
    void listFailed();
    void endHeaderLoading();
    void postAdd(const std::string& voiceUrl, int seconds, const std::string& voiceText);
    void addReplied(bool ok, const std::optional<platform::Value>& reply);
    void hideProgress();
    void loadNotiView();
    void removeNotiView();
    void stopMeter();
    void timerUpdate();
    void sendVoice();
    void upSoundToWebServer();
    void uploadFinished(int status, const std::optional<platform::Value>& reply);
    std::shared_ptr<VoiceBubblePlayer> makeVoicePlayer();
    double rowHeight(const BriskoChatMessage& message);
    void showAlert(const std::string& title, const std::string& message);

    std::shared_ptr<Brisko> m_bkItem;
    std::weak_ptr<BriskoHisCommentViewControllerDelegate> m_delegate;
    platform::ui::Rect m_vFrame;

    std::shared_ptr<platform::ui::TableView> m_commentTableView;
    std::shared_ptr<platform::ui::ImageView> m_noCommentImageView;
    std::shared_ptr<platform::ui::Button> m_toTopBtn;
    std::shared_ptr<platform::ui::RefreshTableHeaderView> m_refreshHeaderView;
    std::shared_ptr<platform::ui::View> m_toolbarView;
    std::shared_ptr<platform::ui::ImageView> m_toolbarBgView;
    std::shared_ptr<platform::ui::Button> m_voiceButton;
    std::shared_ptr<platform::ui::Button> m_speakButton;
    std::shared_ptr<platform::ui::TextView> m_inputTextView;
    std::shared_ptr<platform::ui::Button> m_sendButton;

    std::vector<std::shared_ptr<BriskoChatMessage>> m_commentArray;
    std::vector<std::shared_ptr<platform::ui::View>> m_voiceBtnArray;
    std::unordered_map<const BriskoChatMessage*, double> m_heights;
    int m_currentPage = 1;
    int m_totalPage = 1;
    int m_totalNumber = 0;
    bool m_needRemoveAll = true;
    bool m_needScrollToBottom = true;
    // The latest list request; replies of earlier ones are ignored.
    std::shared_ptr<PRequest> m_prRequest;
    size_t m_droppedReplies = 0;
    platform::http::CallPtr m_addCall;
    bool m_progressShown = false;

    std::shared_ptr<BriskoVoiceRecording> m_voiceRecording;
    std::shared_ptr<platform::Timer> m_timer;
    std::shared_ptr<NotiView> m_notiView;
    std::shared_ptr<BriskoChatMessage> m_tempVoice;
    std::vector<platform::http::CallPtr> m_uploads;
    bool m_pressed = false;
    int m_powerLevel = 1;

    std::shared_ptr<VoiceBubblePlayer> m_voice;
    bool m_bSelTalk = false;
    double m_keyBoardHeight = 0;
};
