#pragma once
// The replay of a debate topic that is over: a cover (picture, ad pager, recorded audio or
// recorded video) over a two-tab strip, under which lie the topic's recorded voice posts
// and, on the second tab, its comment page. It keeps the topic's play count, reports how
// long the user stayed, and pauses the cover while a voice post sounds. The post list, its
// voice posts and the following of a recorded video are its part BriskoHistoryList. Main
// thread; download completions are moved to it.
//
//   auto screen = BriskoHistoryController::make();
//   screen->setBkItem(topic);
//   screen->setHidesBottomBarWhenPushed(true);
//   navigation->pushViewControllerAnimated(screen, true);

#include "debate/IBriskoHistoryController.h"
#include "debate/history/BriskoHisCommentViewControllerDelegate.h"
#include "debate/voice/VoiceBubblePlayer.h"
#include "platform/http/Http.h"
#include "platform/ui/controllers/ViewController.h"
#include "shell/views/BriskoSwitchViewDelegate.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
struct Notification;
}  // namespace platform
namespace platform::media {
class AudioStreamer;
class MoviePlayerController;
}  // namespace platform::media
namespace platform::ui {
class Button;
class Label;
class WebImageView;
}  // namespace platform::ui

class Brisko;
class BriskoAdView;
class BriskoHisCommentViewController;
class BriskoHistoryList;
class BriskoHistoryXMLParser;
class BriskoSwitchView;

class BriskoHistoryController : public platform::ui::ViewController,
                                public BriskoSwitchViewDelegate,
                                public BriskoHisCommentViewControllerDelegate,
                                public IBriskoHistoryController {
public:
    static constexpr const char* kNoMoreText = "亲没有更多了奥...";
    static constexpr const char* kListFailedText = "数据下载失败, 请稍后重试.";
    static constexpr const char* kVoiceFailedText = "读取声音失败, 请稍后重试.";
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

    // Cover and screen.
    void playAudio();
    void backAction();
    void reportAction();
    void bkHisStartPlay();
    void bkHisStopPlay();
    void startComment();
    void switchButtonClick(int index) override;

    // The post list, its voice posts and the video follow.
    BriskoHistoryList& list() const { return *m_list; }
    void stopBkHisAVPlayer();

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
    bool isPoped() const { return m_isPoped; }

    // For the list: the subtitle's day, the progress indicator's end, and a part's own shared
    // handle, which shares the screen's life so that its delegates and callbacks end with it.
    void showBkDate(std::string date);
    void hideProgress();
    template <class Part>
    std::shared_ptr<Part> share(Part& part) {
        return std::shared_ptr<Part>(shared_from_this(), &part);
    }

private:
    std::weak_ptr<BriskoHistoryController> weakSelf();
    void buildTitleView();
    void loadPages(platform::ui::View& root);
    void loadCoverAndTabs(platform::ui::View& root);
    static void letSoundMix();
    void loadReportButton(platform::ui::View& root);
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
    platform::http::CallPtr m_adCall;
    platform::http::CallPtr m_playCountCall;
    bool m_progressShown = false;
    std::unique_ptr<BriskoHistoryList> m_list;
};
