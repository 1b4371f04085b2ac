#pragma once
// The replay of a debate topic that is over: a cover (picture, ad pager, recorded audio or
// recorded video) over a two-tab strip, under which lie the topic's recorded voice posts
// and, on the second tab, its comment page. It keeps the topic's play count, reports how
// long the user stayed, follows a recorded video through its history index, and plays one
// voice post at a time. Main thread; download completions are moved to it.
//
//   auto screen = BriskoHistoryController::make();
//   screen->setBkItem(topic);
//   screen->setHidesBottomBarWhenPushed(true);
//   navigation->pushViewControllerAnimated(screen, true);

#include "core/web/PRequestDeletegate.h"
#include "debate/IBriskoHistoryController.h"
#include "debate/history/BriskoHisCommentViewControllerDelegate.h"
#include "debate/views/BriskoVoiceButtonDelegate.h"
#include "debate/voice/VoiceBubblePlayer.h"
#include "platform/http/Http.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/RefreshFooterViewDelegate.h"
#include "platform/ui/lists/TableViewDelegates.h"
#include "shell/views/BriskoSwitchViewDelegate.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {
struct Notification;
class Timer;
}  // namespace platform
namespace platform::http {
class RequestQueue;
}
namespace platform::media {
class AudioPlayer;
class AudioStreamer;
class MoviePlayerController;
}  // namespace platform::media
namespace platform::ui {
class Button;
class Label;
class RefreshFooterView;
class TableView;
class WebImageView;
}  // namespace platform::ui

class Brisko;
class BriskoAdView;
class BriskoChatMessage;
class BriskoHisCommentViewController;
class BriskoHistoryXMLParser;
class BriskoSwitchView;
class BriskoVoiceButton;
class PRequest;
class ReplyEnvelope;

class BriskoHistoryController : public platform::ui::ViewController,
                                public PRequestDeletegate,
                                public platform::ui::TableViewDataSource,
                                public platform::ui::TableViewDelegate,
                                public platform::ui::RefreshFooterViewDelegate,
                                public BriskoVoiceButtonDelegate,
                                public BriskoSwitchViewDelegate,
                                public BriskoHisCommentViewControllerDelegate,
                                public IBriskoHistoryController {
public:
    static constexpr const char* kNoMoreText = "亲没有更多了奥...";
    static constexpr const char* kListFailedText = "数据下载失败, 请稍后重试.";
    static constexpr const char* kVoiceFailedText = "读取声音失败, 请稍后重试.";
    static constexpr const char* kLoadFailedText = "加载失败";
    static constexpr const char* kLoginFirstText = " 请先登录...";
    static constexpr double kCoverHeight = 175;
    static constexpr double kListTop = 205;
    static constexpr int kPageSize = 20;
    // Bubbles of others stop growing at the width of 120 seconds.
    static constexpr double kMaxOtherBubbleWidth = 247.66565;
    // A voice download or pre-download longer than this fails.
    static constexpr size_t kMaxVoiceBytes = VoiceBubblePlayer::kMaxRecordingBytes;

    static std::shared_ptr<BriskoHistoryController> make();
    BriskoHistoryController();
    ~BriskoHistoryController() override;
    std::string className() const override { return "BriskoHistoryController"; }

    // The topic; before the screen is shown.
    void setBkItem(std::shared_ptr<Brisko> item) override;
    const std::shared_ptr<Brisko>& bkItem() const { return m_bkItem; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // The signature of the play-count requests for a topic id.
    static std::string playCountSign(const std::string& topicId);
    // Width and x of a voice bubble of `seconds` by an own post or another's.
    static platform::ui::Rect bubbleFrame(int32_t seconds, bool own);

    // Cover and screen.
    void playAudio();
    void backAction();
    void reportAction();
    void bkHisStartPlay();
    void bkHisStopPlay();
    void startComment();
    void switchButtonClick(int index) override;

    // The list.
    void requestVoiceList(bool withPage, int page);
    void requestDidFinishLoadingWithResult(PRequest& request, const std::string& data) override;
    void requestDidFailWithError(PRequest& request, const std::string& error) override;
    void refreshViewBeginRefreshing(platform::ui::RefreshFooterView& view) override;
    void stopBkHisAVPlayer();
    // One tick of the video follow.
    void briskoSliderTimerTick();

    // Voice bubbles.
    void didClickVoiceButton(BriskoVoiceButton& button) override;
    void voiceButtonDidFinishPlayingSuccessfully(BriskoVoiceButton& button, bool flag) override;
    void voiceButtonPlaybackDidFail(BriskoVoiceButton& button) override;

    // TableViewDataSource / TableViewDelegate
    int tableViewNumberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView& tableView,
                                            const platform::ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(platform::ui::ScrollView& scrollView) override;

    // State, for the screens around it and for tests.
    int64_t gzUid() const { return m_gzUid; }
    int64_t masterUid() const { return m_masterUid; }
    int64_t playNum() const { return m_playNum; }
    const std::string& bkDate() const { return m_bkDate; }
    const std::shared_ptr<platform::ui::Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<platform::ui::Label>& smallTitleLabel() const { return m_smallTitleLabel; }
    const std::shared_ptr<platform::ui::WebImageView>& bkImageView() const { return m_bkImageView; }
    const std::shared_ptr<BriskoSwitchView>& bkHisSwithView() const { return m_bkHisSwithView; }
    const std::shared_ptr<BriskoHisCommentViewController>& bkHisCommentVC() const { return m_bkHisCommentVC; }
    const std::shared_ptr<BriskoAdView>& adView() const { return m_adView; }
    const std::shared_ptr<platform::ui::Button>& audioButton() const { return m_audioButton; }
    const std::shared_ptr<platform::media::AudioStreamer>& audioPlayer() const { return m_audioPlayer; }
    const std::shared_ptr<platform::media::MoviePlayerController>& moviePlayer() const { return m_moviePlayer; }
    const std::shared_ptr<BriskoHistoryXMLParser>& xmlParser() const { return m_xmlParser; }
    const std::shared_ptr<platform::ui::Button>& reportButton() const { return m_reportButton; }
    const std::shared_ptr<platform::ui::Button>& toTopBtn() const { return m_toTopBtn; }
    const std::shared_ptr<platform::ui::TableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<platform::ui::RefreshFooterView>& refreshFooter() const { return m_footer; }
    bool isPoped() const { return m_isPoped; }

    const std::vector<std::shared_ptr<BriskoChatMessage>>& wholeChatArray() const { return m_wholeChatArray; }
    const std::vector<std::shared_ptr<platform::ui::View>>& allVoiceBtnArray() const { return m_allVoiceBtnArray; }
    int currentPageIndex() const { return m_currentPageIndex; }
    int totalNumber() const { return m_totalNumber; }
    size_t lastVoiceNumber() const { return m_lastVoiceNumber; }
    int currentMinutes() const { return m_currentMinutes; }
    std::shared_ptr<BriskoVoiceButton> curVoiceButton() const;
    const std::shared_ptr<platform::media::AudioPlayer>& voicePlayer() const;
    const std::shared_ptr<platform::media::AudioStreamer>& streamer() const { return m_streamer; }
    const std::unique_ptr<platform::http::RequestQueue>& networkQueue() const { return m_networkQueue; }
    bool isFirstVoice() const { return m_isFirstVoice; }
    bool isVoicePaly() const { return m_isVoicePaly; }
    int currentMovieBkIndex() const { return m_currentMovieBkIndex; }
    const std::shared_ptr<platform::Timer>& briskoSliderTimer() const { return m_briskoSliderTimer; }
    // A voice download started by a touch is running.
    bool isVoiceDownloading() const { return m_voice->isDownloading(); }
    // Pre-downloads finished with data since creation.
    size_t preDownloadedCount() const { return m_preDownloaded; }

private:
    std::weak_ptr<BriskoHistoryController> weakSelf();
    void buildTitleView();
    void chooseCover();
    void showAudioCover();
    void requestAdPictures();
    void showAdPictures(std::vector<std::string> urls);
    void showVideoCover();
    void destroyMoviePlayer();
    void movieFinished(const platform::Notification& n);
    void sendPlayCount(const char* action);
    void updateSubtitle();
    void showProgress();
    void hideProgress();

    void handleVoiceList(const ReplyEnvelope& reply);
    void startPreDownload();
    std::shared_ptr<VoiceBubblePlayer> makeVoicePlayer();
    // The first post heard on the screen streams from its address; true when the touch was its.
    bool streamFirstVoice(const std::shared_ptr<BriskoVoiceButton>& bubble);
    void streamerStateChanged();
    void destroyStreamer();
    void startSliderTimer();
    void stopSliderTimer();
    void showToTop();
    void scrollToTop();
    double rowHeight(const BriskoChatMessage& message);

    std::shared_ptr<Brisko> m_bkItem;
    int64_t m_gzUid = 0;
    int64_t m_masterUid = 0;
    int64_t m_playNum = 0;
    std::string m_bkDate = " ";
    std::shared_ptr<platform::ui::Label> m_titleLabel;
    std::shared_ptr<platform::ui::Label> m_smallTitleLabel;
    std::shared_ptr<platform::ui::WebImageView> m_bkImageView;
    std::shared_ptr<BriskoSwitchView> m_bkHisSwithView;
    std::shared_ptr<BriskoHisCommentViewController> m_bkHisCommentVC;
    std::shared_ptr<BriskoAdView> m_adView;
    std::shared_ptr<platform::ui::Button> m_audioButton;
    std::shared_ptr<platform::media::AudioStreamer> m_audioPlayer;
    std::shared_ptr<platform::media::MoviePlayerController> m_moviePlayer;
    bool m_movieRestarted = false;
    std::shared_ptr<BriskoHistoryXMLParser> m_xmlParser;
    bool m_audioIsPlayingBeforeBkStartPlay = false;
    bool m_videoIsPlayingWhenBkStartPlay = false;
    bool m_isPoped = false;
    std::shared_ptr<platform::ui::Button> m_reportButton;
    std::shared_ptr<platform::ui::Button> m_toTopBtn;
    platform::http::CallPtr m_adCall;
    platform::http::CallPtr m_playCountCall;

    std::shared_ptr<platform::ui::TableView> m_tableView;
    std::shared_ptr<platform::ui::RefreshFooterView> m_footer;
    std::vector<std::shared_ptr<BriskoChatMessage>> m_wholeChatArray;
    std::vector<std::shared_ptr<platform::ui::View>> m_allVoiceBtnArray;
    std::unordered_map<const BriskoChatMessage*, double> m_heights;
    int m_currentPageIndex = 0;
    int m_totalNumber = 0;
    size_t m_lastVoiceNumber = 0;
    int m_currentMinutes = -1;
    std::shared_ptr<VoiceBubblePlayer> m_voice;
    std::shared_ptr<platform::media::AudioStreamer> m_streamer;
    std::unique_ptr<platform::http::RequestQueue> m_networkQueue;
    std::vector<platform::http::CallPtr> m_preDownloads;
    size_t m_preDownloaded = 0;
    bool m_isFirstVoice = true;
    bool m_isVoicePaly = false;
    int m_currentMovieBkIndex = -1;
    std::shared_ptr<platform::Timer> m_briskoSliderTimer;
    std::shared_ptr<PRequest> m_prRequest;
    bool m_progressShown = false;
};
