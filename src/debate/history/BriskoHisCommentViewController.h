#pragma once
// The comment page of the past-debate screen: the topic's comments page by page (the first
// comment at the bottom, older pages pulled in at the top), and an input bar in the
// application window for text comments and hold-to-talk voice comments. The past-debate
// screen embeds its view under the tab strip, gives it the topic and the area, and shows or
// hides the input bar with its own view. The two screens pause each other's sound through
// notifications. The input bar with text and voice comments is its part BriskoHisCommentInput.
// Main thread; the recording's worker threads hand back to it.

#include "core/web/PRequestDeletegate.h"
#include "debate/history/BriskoHisCommentViewControllerDelegate.h"
#include "debate/views/BriskoVoiceButtonDelegate.h"
#include "platform/http/Http.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/RefreshTableHeaderViewDelegate.h"
#include "platform/ui/lists/TableViewDelegates.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class Brisko;
class BriskoChatMessage;
class BriskoVoiceButton;
class BriskoHisCommentInput;
class PRequest;
class ReplyEnvelope;
class VoiceBubblePlayer;

namespace platform {
class Value;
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
class View;
}  // namespace platform::ui

class BriskoHisCommentViewController : public platform::ui::ViewController,
                                       public PRequestDeletegate,
                                       public platform::ui::TableViewDataSource,
                                       public platform::ui::TableViewDelegate,
                                       public platform::ui::RefreshTableHeaderViewDelegate,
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

    // The input bar (in the application window), with text and voice comments; its text view
    // and the bar itself, for the past-debate screen.
    BriskoHisCommentInput& input() const { return *m_input; }
    const std::shared_ptr<platform::ui::TextView>& inputTextView() const;
    const std::shared_ptr<platform::ui::View>& toolbarView() const;

    // The list.
    void requestList(bool withPage, int page);
    void requestDidFinishLoadingWithResult(PRequest& request, const std::string& data) override;
    void requestDidFailWithError(PRequest& request, const std::string& error) override;
    void refreshTableHeaderDidTriggerRefresh(platform::ui::RefreshTableHeaderView& view) override;
    bool refreshTableHeaderDataSourceIsLoading(platform::ui::RefreshTableHeaderView& view) override;
    std::optional<platform::WallTime> refreshTableHeaderDataSourceLastUpdated(
        platform::ui::RefreshTableHeaderView& view) override;
    void toTopBtnAction();

    // Playback.
    void didClickVoiceButton(BriskoVoiceButton& button) override;
    void voiceButtonDidFinishPlayingSuccessfully(BriskoVoiceButton& button, bool flag) override;
    void voiceButtonPlaybackDidFail(BriskoVoiceButton& button) override;
    void stopBkComAVPlayer();
    // The comment that plays falls silent before a recording starts.
    void silenceForRecording();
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
    const std::shared_ptr<platform::ui::TableView>& commentTableView() const { return m_commentTableView; }
    const std::shared_ptr<platform::ui::ImageView>& noCommentImageView() const { return m_noCommentImageView; }
    const std::shared_ptr<platform::ui::Button>& toTopBtn() const { return m_toTopBtn; }
    const std::shared_ptr<platform::ui::RefreshTableHeaderView>& refreshHeaderView() const {
        return m_refreshHeaderView;
    }

    // For the input bar: the list asked for again from the newest comment (after one was
    // added), and a part's own shared handle, which shares the page's life so that the part's
    // delegates and callbacks end with it.
    void reloadNewest();
    template <class Part>
    std::shared_ptr<Part> share(Part& part) {
        return std::shared_ptr<Part>(shared_from_this(), &part);
    }

private:
    std::weak_ptr<BriskoHisCommentViewController> weakSelf();
    void handleList(const ReplyEnvelope& reply);
    void appendComments(const std::vector<platform::Value>& list);
    void listFailed();
    void endHeaderLoading();
    std::shared_ptr<VoiceBubblePlayer> makeVoicePlayer();
    double rowHeight(const BriskoChatMessage& message);

    std::shared_ptr<Brisko> m_bkItem;
    std::weak_ptr<BriskoHisCommentViewControllerDelegate> m_delegate;
    platform::ui::Rect m_vFrame;

    std::shared_ptr<platform::ui::TableView> m_commentTableView;
    std::shared_ptr<platform::ui::ImageView> m_noCommentImageView;
    std::shared_ptr<platform::ui::Button> m_toTopBtn;
    std::shared_ptr<platform::ui::RefreshTableHeaderView> m_refreshHeaderView;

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

    std::shared_ptr<VoiceBubblePlayer> m_voice;
    std::unique_ptr<BriskoHisCommentInput> m_input;
};
