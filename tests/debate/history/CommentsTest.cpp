// The past-debate comments: rows and pages, the add form and its sign, the text rules, the
// stale-reply guard, the date the service gives a new comment, the input bar over the keyboard,
// voice comments and their playback.

#include "debate/history/BriskoHisCommentInput.h"
#include "debate/history/BriskoHisCommentViewController.h"
#include "debate/history/HistoryTestSupport.h"
#include "debate/views/BriskoChatsCell.h"
#include "debate/views/BriskoVoiceButton.h"
#include "debate/voice/BriskoVoiceRecording.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/http/Reachability.h"
#include "platform/media/ToneCaptureSource.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/text/Keyboard.h"

using namespace platform::ui;
using Comment = peers::HistoryRoutes::Comment;

namespace {

// The texts are numbered x1, x2 and so on in the order the service lists them, newest first. With
// 25 comments, x1 is the newest and x25 the oldest. The senders are all the same unless a test
// replaces entries.
std::vector<Comment> textComments(size_t count, int64_t from = 3000) {
    std::vector<Comment> out;
    for (size_t i = 0; i < count; ++i) out.push_back({.useridx = from, .text = "x" + std::to_string(i + 1)});
    return out;
}

}  // namespace

// Adds the comment tab to the past-debate fixture. The peer and its history routes play the
// service; the helpers open the tab, read its rows, send a text and pick the add requests out of
// the peer's log.
struct CommentsTest : HistoryTest {
    // Null until a test opens the screen. It shares ownership of the controller, so a test that
    // checks the teardown has to reset it first.
    std::shared_ptr<BriskoHisCommentViewController> comments;

    CommentsTest() {
        // Uploads and file addresses both lead to the loopback peer. The roots are set before a
        // screen is opened, so that no request goes elsewhere.
        ServiceRoots::setUploadHost(peer.baseUrl());
        ServiceRoots::setFileRoot(peer.url("files/"));
        auto status = UserStatus::getGlobalUserStatus();
        // The nickname is part of the add form and is compared there.
        status->setNickname("小明");
        status->setFaceImageUrl(std::nullopt);
    }

    // Opens the past-debate screen and waits for the comments' first reply, which brings
    // `count` comments (none: the no-comment picture shows).
    void openComments(size_t count) {
        open(topic("000"));
        comments = screen->bkHisCommentVC();
        ASSERT_TRUE(comments);
        ASSERT_TRUE(waitForList());
        // With no comments the array is empty both before and after the reply, so its size says
        // nothing. The no-comment picture appearing is the sign that the reply was handled.
        ASSERT_TRUE(runUntil([&] {
            return count == 0 ? !comments->noCommentImageView()->isHidden() : comments->commentArray().size() == count;
        }));
    }

    // Reads the rows by asking the controller as the table's data source, so rows outside the
    // visible area are included.
    std::vector<std::string> topToBottom() {
        std::vector<std::string> out;
        auto& table = *comments->commentTableView();
        for (int r = 0; r < comments->tableViewNumberOfRowsInSection(table, 0); ++r) {
            auto cell = std::dynamic_pointer_cast<BriskoChatsCell>(
                comments->tableViewCellForRowAtIndexPath(table, IndexPath::indexPathForRowInSection(r, 0)));
            // A question mark marks a row that is not a comment cell or has no message, which
            // makes the comparison fail without a crash.
            out.push_back(cell && cell->message() ? cell->message()->messageContent : "?");
        }
        return out;
    }

    // Setting the text directly goes past the limits on typing, so texts that are too long can
    // reach the check made on sending.
    void typeAndSend(const std::string& text) {
        comments->inputTextView()->setText(text);
        comments->input().sendButton()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    }

    // The add requests the peer received.
    std::vector<peers::WebRequest> adds() const {
        std::vector<peers::WebRequest> out;
        for (const auto& r : peer.requests())
            if (r.path == peers::HistoryRoutes::kCommentPath && !r.queryValue("action")) out.push_back(r);
        return out;
    }
};

// The first list reply has been handled when the table has been asked for its rows; the
// reply of an empty page shows the no-comment picture.
#define WAIT_FOR_COMMENTS(n) ASSERT_TRUE(runUntil([&] { return comments->commentArray().size() == (n); }))

TEST_F(CommentsTest, RowsShowTheNewestPageOnTopAndPagesByPulling) {
    // 25 comments make one page of 20 and one of 5.
    history.setComments(textComments(25));
    open(topic("000"));
    comments = screen->bkHisCommentVC();
    WAIT_FOR_COMMENTS(20u);
    auto first = peer.waitPath(peers::HistoryRoutes::kCommentPath);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->method, "POST");
    // The request is a POST, yet the list's parameters travel in the query. The exact string also
    // fixes their order.
    EXPECT_EQ(first->rawQuery, "action=list&topicid=305&page=1&version=1&device=1");
    EXPECT_EQ(comments->currentPage(), 1);
    EXPECT_EQ(comments->totalPage(), 2);
    auto rows = topToBottom();
    // Rows run against the array: the newest comment, x1 at index 0, is the bottom row, and the
    // oldest one loaded is on top.
    EXPECT_EQ(rows.front(), "x20");
    EXPECT_EQ(rows.back(), "x1");
    // The list area runs from 205 to the bottom of the screen's view (fitted below the bar);
    // the comment list leaves 99 points of it for the tool bar.
    EXPECT_EQ(comments->commentTableView()->frame().size.height, screen->view()->bounds().size.height - 205 - 99);
    EXPECT_TRUE(comments->noCommentImageView()->isHidden());

    comments->refreshTableHeaderDidTriggerRefresh(*comments->refreshHeaderView());
    WAIT_FOR_COMMENTS(25u);
    rows = topToBottom();
    EXPECT_EQ(rows.front(), "x25");
    // The five older comments x25 to x21 take rows 0 to 4, so x20 moves from row 0 to row 5.
    EXPECT_EQ(rows[5], "x20");
    EXPECT_EQ(rows.back(), "x1");
    EXPECT_EQ(comments->currentPage(), 2);
    // The last argument skips the first request on this path and so picks the one for page 2.
    auto second = peer.waitPath(peers::HistoryRoutes::kCommentPath, peers::kDefaultWait, 1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->queryValue("page"), "2");

    // No page beyond the last, and none without a network.
    const size_t before = peer.requestCount(peers::HistoryRoutes::kCommentPath);
    comments->refreshTableHeaderDidTriggerRefresh(*comments->refreshHeaderView());
    advance(0.5);
    EXPECT_EQ(toastCount("亲没有更多了奥..."), 1u);
    platform::Reachability::shared().setStatus(platform::Reachability::Status::NotReachable);
    comments->refreshTableHeaderDidTriggerRefresh(*comments->refreshHeaderView());
    advance(0.5);
    EXPECT_EQ(toastCount("无网络连接..."), 1u);
    EXPECT_EQ(peer.requestCount(peers::HistoryRoutes::kCommentPath), before);
}

TEST_F(CommentsTest, PagesCountTwentyAndMarkSendersAndDates) {
    auto list = textComments(21);
    // The first three entries are replaced by the host, the signed-in user and a voice comment;
    // the others stay plain comments of another user.
    list[0] = {.useridx = kHost, .text = "host", .date = "2014-05-01 20:15"};
    list[1] = {.useridx = 1000, .text = "mine", .date = "20140501"};
    list[2] = {.useridx = 3001, .voiceurl = peer.url("files/c.mp3"), .date = "2014-05-01 20:15 x", .seconds = 150};
    history.setComments(list);
    open(topic("000"));
    comments = screen->bkHisCommentVC();
    WAIT_FOR_COMMENTS(20u);
    const auto& held = comments->commentArray();
    // Only a date of exactly this shape gets a slash in place of its space. The eight digits and
    // the date with trailing text below are kept as they came.
    EXPECT_EQ(held[0]->date, "2014-05-01/20:15");
    // The sender type decides how a comment is shown: 2 for the host, 0 for the user's own and 1
    // for anybody else.
    EXPECT_EQ(held[0]->fromType, 2);
    EXPECT_EQ(held[1]->date, "20140501");
    EXPECT_EQ(held[1]->fromType, 0);
    EXPECT_EQ(held[2]->date, "2014-05-01 20:15 x");
    EXPECT_EQ(held[3]->fromType, 1);
    // A voice comment has its bubble, without an upper bound on its width.
    auto bubble = std::dynamic_pointer_cast<BriskoVoiceButton>(comments->voiceBtnArray()[2]);
    ASSERT_TRUE(bubble);
    EXPECT_GT(bubble->frame().size.width, 247.66565);
    EXPECT_EQ(bubble->index(), 2);
    auto& table = *comments->commentTableView();
    // With 20 rows in reverse order, row 17 shows comment 20 - 1 - 17 = 2, the voice comment.
    EXPECT_EQ(comments->tableViewHeightForRowAtIndexPath(table, IndexPath::indexPathForRowInSection(17, 0)), 85);
    comments->refreshTableHeaderDidTriggerRefresh(*comments->refreshHeaderView());
    WAIT_FOR_COMMENTS(21u);
    EXPECT_EQ(comments->currentPage(), 2);

    // The user who is the host sees the own comment as own.
    UserStatus::getGlobalUserStatus()->setUserid(std::to_string(kHost));
    // The first screen is dropped before the second is opened, so that only one comment list is
    // alive.
    window.reset();
    open(topic("000"));
    comments = screen->bkHisCommentVC();
    WAIT_FOR_COMMENTS(20u);
    // Being the author is checked before being the host, so this is 0 and not 2.
    EXPECT_EQ(comments->commentArray()[0]->fromType, 0);
}

TEST_F(CommentsTest, TextCommentIsSignedAddedAndTheListReloaded) {
    history.setComments({});
    openComments(0);
    UserStatus::getGlobalUserStatus()->setLevel(7);
    // The service dates a comment as it comes, local time to the minute.
    const auto minuteNow = [] {
        return platform::DateFormatter("yyyy-MM-dd HH:mm").format(std::chrono::system_clock::now());
    };
    // The minute can change while the comment is on its way, so the service's date may match
    // either the minute before sending or the one after.
    const std::string before = minuteNow();
    // One send has to bring about the whole chain: the signed add, the service storing the
    // comment, and the reload that shows it.
    typeAndSend("好辩题");
    ASSERT_TRUE(runUntil([&] { return comments->commentArray().size() == 1; }));
    const std::string dated = history.comments().at(0).date;
    EXPECT_TRUE(dated == before || dated == minuteNow()) << dated;
    EXPECT_EQ(history.badAdds(), 0);
    const auto added = adds();
    ASSERT_EQ(added.size(), 1u);
    const auto& form = added[0].form;
    ASSERT_EQ(form.size(), 12u);
    // The field order is checked first, because the comparisons below pick the values by position.
    for (size_t i = 0; i < form.size(); ++i) EXPECT_EQ(form[i].first, peers::HistoryRoutes::addFields()[i]);
    EXPECT_EQ(form[1].second, "18");
    EXPECT_EQ(form[3].second, kUser);
    EXPECT_EQ(form[4].second, "小明");
    EXPECT_EQ(form[5].second, "");
    EXPECT_EQ(form[6].second, "0");
    EXPECT_EQ(form[7].second, "7");
    EXPECT_EQ(form[8].second, "");
    // The text travels in Base64, so characters outside ASCII and line breaks survive the form
    // unchanged.
    EXPECT_EQ(form[9].second, platform::base64Encode("好辩题"));
    EXPECT_EQ(form[10].second, "1");
    // The reload names no page, replaces the list and ends at the bottom row.
    const auto requests = peer.requests();
    // Searching from the end finds the latest list request, the reload, and not the one sent when
    // the screen opened.
    const auto reload = std::find_if(requests.rbegin(), requests.rend(),
                                     [](const auto& r) { return r.queryValue("action") == "list"; });
    ASSERT_NE(reload, requests.rend());
    // Compared with the opening request, only the page parameter is absent.
    EXPECT_EQ(reload->rawQuery, "action=list&topicid=305&version=1&device=1");
    EXPECT_EQ(comments->commentArray()[0]->messageContent, "好辩题");
    EXPECT_TRUE(comments->noCommentImageView()->isHidden());
    EXPECT_EQ(comments->inputTextView()->text(), "");
    EXPECT_TRUE(UiTesting::findByClass("ProgressHUD").empty());
}

TEST_F(CommentsTest, AddRefusalsAndBrokenReplies) {
    history.setComments(textComments(2));
    openComments(2);
    struct Case {
        const char* body;
        int status;
        size_t failedToasts;
    } cases[] = {{R"({"code":"A40001","msg":"no"})", 200, 1}, {R"({"code":"A00006"})", 500, 2}, {"oops", 200, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        history.setAddReply(c.body, c.status);
        const size_t sent = adds().size();
        typeAndSend("评论");
        // The input field is emptied after a failed add too, so the typed text is not kept for
        // another try.
        ASSERT_TRUE(runUntil([&] { return adds().size() == sent + 1 && comments->inputTextView()->text().empty(); }));
        // Lets late work finish, so that a reload or a progress display that is still pending
        // cannot escape the checks.
        drain();
        EXPECT_EQ(toastCount("评论失败..."), c.failedToasts);
        EXPECT_TRUE(UiTesting::findByClass("ProgressHUD").empty());
    }
    // None of the failed adds put its text into the shown list.
    EXPECT_EQ(comments->commentArray().size(), 2u);
}

TEST_F(CommentsTest, TextRules) {
    history.setComments(textComments(1));
    openComments(1);
    const std::string fifty(50, 'a');
    // An empty field sends nothing. The check for an empty request log further down covers this
    // call too.
    typeAndSend("");
    UserStatus::getGlobalUserStatus()->setIsLogin(false);
    typeAndSend("好");
    EXPECT_EQ(toastCount(" 请先登录"), 1u);
    UserStatus::getGlobalUserStatus()->setIsLogin(true);
    // 51 characters are one too many, while the 50 sent further down are accepted.
    typeAndSend(fifty + "b");
    EXPECT_EQ(toastCount(" 不能超过50字"), 1u);
    // Spaces and line breaks alone count as an empty message, though the text itself is not empty.
    typeAndSend("   \n");
    EXPECT_EQ(toastCount(" 不能发送空消息"), 1u);
    drain();
    // The four attempts so far, empty, signed out, too long and blank, must not have reached the
    // service.
    EXPECT_TRUE(adds().empty());
    typeAndSend(fifty);
    ASSERT_TRUE(runUntil([&] { return adds().size() == 1; }));
    EXPECT_EQ(adds()[0].formValue("voicetext"), platform::base64Encode(fifty));

    // Typing stops at 50 units; a paste into a shorter text goes in; deleting one always does.
    auto input = comments->inputTextView();
    input->setText(std::string(49, 'a'));
    // The limit counts characters and not bytes: this one takes three bytes in UTF-8 but brings 49
    // only to 50. The next character would be the 51st and is refused.
    EXPECT_TRUE(input->insertText("字"));
    EXPECT_FALSE(input->insertText("b"));
    EXPECT_TRUE(input->deleteBackward());
    input->setText("");
    // The typing limit lets 51 characters into an empty field in one go, which is why sending has
    // to check the length again.
    EXPECT_TRUE(input->insertText(fifty + "b"));
    // Return sends and inserts nothing.
    input->setText("好");
    // False means that the line break was not put into the text. The send it sets off shows in the
    // second add request.
    EXPECT_FALSE(input->insertText("\n"));
    ASSERT_TRUE(runUntil([&] { return adds().size() == 2; }));
    EXPECT_EQ(adds()[1].formValue("voicetext"), platform::base64Encode("好"));
}

TEST_F(CommentsTest, LatePageReplyAfterTheReloadChangesNothing) {
    history.setComments(textComments(25));
    open(topic("000"));
    comments = screen->bkHisCommentVC();
    WAIT_FOR_COMMENTS(20u);
    // The answer for page 2 is held back for 400 milliseconds, so the reload after the new comment
    // overtakes it.
    history.setCommentPageDelay(2, std::chrono::milliseconds(400));
    comments->refreshTableHeaderDidTriggerRefresh(*comments->refreshHeaderView());
    typeAndSend("新评论");
    // The service now has 26 comments. The reload brings the newest 20 of them, with the new one
    // at index 0.
    ASSERT_TRUE(runUntil([&] {
        return comments->commentArray().size() == 20 && comments->commentArray()[0]->messageContent == "新评论";
    }));
    // Waits until the late reply has arrived and been dropped. Without this the checks below could
    // pass before it came in.
    ASSERT_TRUE(runUntil([&] { return comments->droppedListReplies() == 1; }));
    EXPECT_EQ(comments->commentArray().size(), 20u);
    EXPECT_EQ(comments->commentArray()[0]->messageContent, "新评论");
}

TEST_F(CommentsTest, InputBarFollowsTheKeyboardAndSwitchesModes) {
    history.setComments({});
    openComments(0);
    auto bar = comments->toolbarView();
    const double windowHeight = window->bounds().size.height;
    // The bar hangs on the window and not on the screen's own view, so it does not vanish with
    // that view and has to be removed on leaving.
    EXPECT_EQ(bar->superview(), window);
    EXPECT_EQ(bar->frame(), (Rect{0, windowHeight - 40, 320, 40}));
    // Notifications from opening the screen are forgotten here, so the comparison holds only what
    // the focus change posts.
    posted.clear();
    comments->inputTextView()->becomeFirstResponder();
    EXPECT_EQ(posted, (std::vector<std::string>{"StartComment"}));
    advance(0.3);
    // The bar sits on top of the keyboard: 216 for the keyboard and 40 for the bar make 256 from
    // the window's bottom.
    EXPECT_EQ(bar->frame().origin.y, windowHeight - 256);
    EXPECT_EQ(comments->input().keyBoardHeight(), 216);
    comments->inputTextView()->resignFirstResponder();
    advance(0.3);
    EXPECT_EQ(bar->frame().origin.y, windowHeight - 40);

    // The same button switches both ways. The first press swaps the text field and the send button
    // for the speak button.
    comments->input().voiceButton()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_TRUE(comments->input().isSelTalk());
    EXPECT_FALSE(comments->input().speakButton()->isHidden());
    EXPECT_TRUE(comments->inputTextView()->isHidden());
    EXPECT_TRUE(comments->input().sendButton()->isHidden());
    EXPECT_TRUE(screen->list().tableView()->isHidden());  // the comment tab was chosen
    comments->input().voiceButton()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_TRUE(comments->input().speakButton()->isHidden());
    // Going back to text also puts the field into editing, so the user can type without another
    // tap.
    EXPECT_TRUE(comments->inputTextView()->isEditing());

    // Leaving the past-debate screen takes the bar away.
    navigation->popViewControllerAnimated(false);
    // The test's own references would keep the controllers alive after the pop. The bar is still
    // held by a local variable, so its missing parent can be checked afterwards.
    comments.reset();
    screen.reset();
    drain();
    EXPECT_FALSE(bar->superview());
}

TEST_F(CommentsTest, VoiceCommentsAreCheckedRecordedUploadedAndAdded) {
    // A generated tone takes the place of the microphone, so that recording yields real sound in
    // the test.
    platform::media::ToneCaptureSource::install(440, 0.5);
    history.setComments({});
    openComments(0);
    auto speak = comments->input().speakButton();
    // Signed out: nothing is recorded.
    UserStatus::getGlobalUserStatus()->setIsLogin(false);
    speak->sendActionsForControlEvents(ControlEvent::TouchDown);
    EXPECT_EQ(toastCount("请先登录"), 1u);
    EXPECT_FALSE(comments->input().voiceRecording()->isRecording());
    UserStatus::getGlobalUserStatus()->setIsLogin(true);

    struct Case {
        double seconds;
        const char* alert;  // null: sent
    } cases[] = {{2.9, "录音少于3秒无法发表"}, {60.0, nullptr}, {60.5, "录音大于60秒无法发表"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        posted.clear();
        const size_t sent = adds().size();
        speak->sendActionsForControlEvents(ControlEvent::TouchDown);
        // The clock is moved only once the recorder is running, so that the seconds below count as
        // recorded time.
        ASSERT_TRUE(runUntil([&] { return comments->input().voiceRecording()->recorderRunning(); }));
        // What is playing is told to stop before the recording announces its own start, so the two
        // sounds do not overlap.
        EXPECT_EQ(posted, (std::vector<std::string>{"StopBkHisAVPlayer", "StartComment", "BkHisStartPlay"}));
        advance(c.seconds);
        speak->sendActionsForControlEvents(ControlEvent::TouchUpInside);
        // The button is locked from the release until the recording has been dealt with, which
        // keeps a second one from starting in between.
        EXPECT_FALSE(speak->isEnabled());
        if (c.alert) {
            ASSERT_TRUE(runUntil([&] { return UiTesting::topAlert() != nullptr; }));
            auto alert = std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert());
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->title(), c.alert);
            // The alert is closed so that the next case cannot find it still on top.
            UiTesting::tapAlertButton(0);
        } else {
            ASSERT_TRUE(runUntil([&] { return adds().size() == sent + 1; }));
            const auto added = adds();
            const auto& add = added.back();
            EXPECT_EQ(add.formValue("seconds"), "60");
            EXPECT_EQ(add.formValue("voicetext"), "");
            ASSERT_FALSE(files.uploads().empty());
            // Searching backwards from position 0 tests for a prefix. A missing field becomes an
            // empty string and fails the comparison.
            EXPECT_EQ(add.formValue("voiceurl").value_or("").rfind(peer.url("files/"), 0), 0u);
            ASSERT_TRUE(runUntil([&] { return comments->commentArray().size() == 1; }));
        }
        // Each outcome, refused or sent, has to unlock the button and post the stop exactly once,
        // so that other sound can go on.
        EXPECT_TRUE(runUntil([&] { return speak->isEnabled() && count("BkHisStopPlay") == 1; }));
    }
    EXPECT_EQ(history.badAdds(), 0);
}

TEST_F(CommentsTest, PlayingACommentFramesItsSoundAndStopsOnRequest) {
    // A short tone of 0.3 seconds lets the playing come to its natural end within the test.
    const std::string mp3 = toneMp3(0.3);
    files.putFile("c.mp3", mp3);
    history.setComments({{.useridx = 3001, .voiceurl = peer.url("files/c.mp3"), .seconds = 3}});
    openComments(1);
    auto bubble = std::dynamic_pointer_cast<BriskoVoiceButton>(comments->voiceBtnArray()[0]);
    ASSERT_TRUE(bubble);
    posted.clear();
    bubble->playBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    ASSERT_TRUE(runUntil([&] { return count("BkHisStopPlay") == 1; }));
    // The past-debate list is told to stop first, then the start and the end of the comment's
    // sound are posted, each once.
    EXPECT_EQ(posted, (std::vector<std::string>{"StopBkHisAVPlayer", "BkHisStartPlay", "BkHisStopPlay"}));
    // Nothing is written to the store of heard posts.
    PDataBase store;
    ASSERT_TRUE(store.open());
    const auto& heard = *comments->commentArray()[0];
    // The store is asked with the very keys of the comment just played, so an empty result means
    // that hearing it left no record.
    EXPECT_TRUE(store
                    .getVoiceListByUidRoomIdTopicIdIndexVoiceUidVoiceUrl(1000, heard.roomidx, heard.topicID,
                                                                         heard.index, 3001, heard.voiceURL)
                    .empty());
    store.close();

    // "StopBkComAVPlayer" ends what plays.
    audio = platform::media::RecordingAudioDevice::install(platform::media::RecordingAudioDevice::Pace::RealTime);
    bubble->playBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);  // clears the finished bubble
    bubble->playBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    ASSERT_TRUE(comments->voicePlayer());
    posted.clear();
    platform::NotificationCenter::defaultCenter().post("StopBkComAVPlayer");
    // Both the player and the current bubble must be released, or the next tap would be taken for
    // one on a comment still playing.
    EXPECT_FALSE(comments->voicePlayer());
    EXPECT_FALSE(comments->curVoiceButton());
    // The first entry is the test's own post, which the recorder notes too. The second is the
    // answer to it.
    EXPECT_EQ(posted, (std::vector<std::string>{"StopBkComAVPlayer", "BkHisStopPlay"}));

    // A post of the past-debate list stops the comment, and the other way round.
    bubble->playBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    ASSERT_TRUE(comments->voicePlayer());
    // The record was cleared before the stop request, so this one post comes from the play just
    // started.
    EXPECT_EQ(count("StopBkHisAVPlayer"), 1u);
}
