#pragma once
// The replay's post list: the paged voice-list service, rows and voice bubbles, the
// pre-download of voice data, the playback of one voice post at a time (streamed, from data
// held, or downloaded on the touch), the back-to-top button, and the list following a recorded
// video. The list's table, footer and voice bubbles have it as their delegate; it reads the
// topic, the cover's video and its index through the replay screen. Main thread only (checked
// on its entry points); download completions are moved to it.

#include "core/web/PRequestDeletegate.h"
#include "debate/views/BriskoVoiceButtonDelegate.h"
#include "platform/http/Http.h"
#include "platform/ui/lists/RefreshFooterViewDelegate.h"
#include "platform/ui/lists/TableViewDelegates.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {
class Timer;
class Value;
}  // namespace platform
namespace platform::http {
class RequestQueue;
}
namespace platform::media {
class AudioPlayer;
class AudioStreamer;
}  // namespace platform::media
namespace platform::ui {
class Button;
class RefreshFooterView;
class TableView;
class View;
}  // namespace platform::ui

class BriskoChatMessage;
class BriskoHistoryController;
class BriskoVoiceButton;
class ReplyEnvelope;
class VoiceBubblePlayer;

class BriskoHistoryList : public PRequestDeletegate,
                          public platform::ui::TableViewDataSource,
                          public platform::ui::TableViewDelegate,
                          public platform::ui::RefreshFooterViewDelegate,
                          public BriskoVoiceButtonDelegate {
public:
    explicit BriskoHistoryList(BriskoHistoryController& screen);
    ~BriskoHistoryList() override;

    // Puts the table into `root` at `frame`; then, once the comment page lies over it, the
    // back-to-top button and the refresh footer.
    void loadTable(platform::ui::View& root, const platform::ui::Rect& frame);
    void loadOverlays(platform::ui::View& root);

    // Width and x of a voice bubble of `seconds` by an own post or another's.
    static platform::ui::Rect bubbleFrame(int32_t seconds, bool own);

    // The voice list, page `page` or (a video cover's first request) no page at all.
    void requestVoiceList(bool withPage, int page);
    void requestDidFinishLoadingWithResult(PRequest& request, const std::string& data) override;
    void requestDidFailWithError(PRequest& request, const std::string& error) override;
    void refreshViewBeginRefreshing(platform::ui::RefreshFooterView& view) override;

    // Voice posts: the touch, the end of one, and stopping the one that plays.
    void didClickVoiceButton(BriskoVoiceButton& button) override;
    void voiceButtonDidFinishPlayingSuccessfully(BriskoVoiceButton& button, bool flag) override;
    void voiceButtonPlaybackDidFail(BriskoVoiceButton& button) override;
    void stopBkHisAVPlayer();
    void destroyStreamer();

    // Following the video: the one-second timer and one tick of it.
    void startSliderTimer();
    void stopSliderTimer();
    void briskoSliderTimerTick();

    // TableViewDataSource / TableViewDelegate
    int tableViewNumberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView& tableView,
                                            const platform::ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(platform::ui::ScrollView& scrollView) override;

    const std::shared_ptr<platform::ui::TableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<platform::ui::RefreshFooterView>& refreshFooter() const { return m_footer; }
    const std::shared_ptr<platform::ui::Button>& toTopBtn() const { return m_toTopBtn; }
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
    bool isVoiceDownloading() const;
    // Pre-downloads finished with data since creation.
    size_t preDownloadedCount() const { return m_preDownloaded; }

private:
    std::weak_ptr<BriskoHistoryList> weakSelf();
    void handleVoiceList(const ReplyEnvelope& reply);
    void appendPage(const std::vector<platform::Value>& records);
    void stampPost(BriskoChatMessage& message);
    void startPreDownload();
    std::shared_ptr<VoiceBubblePlayer> makeVoicePlayer();
    // The first post heard on the screen streams from its address; true when the touch was its.
    bool streamFirstVoice(const std::shared_ptr<BriskoVoiceButton>& bubble);
    void streamerStateChanged();
    void showToTop();
    void scrollToTop();
    double rowHeight(const BriskoChatMessage& message);

    BriskoHistoryController& m_screen;
    std::shared_ptr<platform::ui::TableView> m_tableView;
    std::shared_ptr<platform::ui::RefreshFooterView> m_footer;
    std::shared_ptr<platform::ui::Button> m_toTopBtn;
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
};
