/*
 * Shows the user's conversation with the feedback staff as a table, with contact fields above it
 * and an input bar below. Messages go out through sendFeedback(); a successful post triggers a
 * fetch, and getFinishedWithError() takes over the client's thread and reloads the table. Pulling
 * the table down fetches too, through the refresh header and startFetch(). Two flags link these
 * steps: m_shouldScrollToBottom decides whether new content scrolls to the end, and m_reloading
 * tells the header that a fetch is running. Two fixed greetings come before the thread, so table
 * rows and thread entries differ by two.
 */
#include "personal/feedback/FeedbackThreadViewController.h"

#include "core/session/UserStatus.h"
#include "personal/PersonalSettingsKeys.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/lists/RefreshTableHeaderView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/text/TextMetrics.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellTexts.h"
#include "shell/common/ViewControllerCustom.h"

#include <chrono>

using namespace platform::ui;
using platform::Value;

namespace {

constexpr const char* kLoadingEndTag = "feedbackLoadingEnd";
// The fields in this strip are 30 high and start at 5, which leaves 5 above and below them.
constexpr double kContactHeight = 40;

// An empty string counts as digits only, and has to: deleting in a field arrives as an empty
// replacement.
bool digitsOnly(const std::string& text) { return text.find_first_not_of("0123456789") == std::string::npos; }

// Falls back to a quarter of a second when the notification carries no duration.
double keyboardDuration(const platform::Notification& notification) {
    const Value duration = notification.userInfo[Keyboard::AnimationDurationUserInfoKey];
    return duration.isNull() ? 0.25 : duration.doubleValue();
}

}  // namespace

std::shared_ptr<FeedbackThreadViewController> FeedbackThreadViewController::make() {
    return std::make_shared<FeedbackThreadViewController>();
}

FeedbackThreadViewController::~FeedbackThreadViewController() {
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    // Drops a pending end-of-loading step that getFinishedWithError() scheduled under this object.
    platform::RunLoop::main().cancelPerforms(this);
    // The shared client outlives the screen; it holds its delegate weakly, so it never calls
    // a screen that is gone, and another screen that took the client since keeps it.
}

std::shared_ptr<FeedbackThreadViewController> FeedbackThreadViewController::self() {
    return std::static_pointer_cast<FeedbackThreadViewController>(shared_from_this());
}

// Measures with the 14-point font that the cells use for their text; changing one without the
// other would cut off or pad long messages. The 60 on top is the room left for the date line and
// the spacing, so text 34 high gives a row of 94.
double FeedbackThreadViewController::rowHeightForContent(const std::string& content) {
    const Size size = TextMetrics::sizeWithFontConstrainedToSizeLineBreakMode(
        content, Font::systemFontOfSize(14), {kTextWidth, 10000}, LineBreakMode::WordWrapping);
    return size.height + 60;
}

void FeedbackThreadViewController::loadView() {
    auto root = View::make(Screen::mainScreen().bounds());
    setView(root);
}

// The order matters: the refresh header takes its size from the table, setQQandPhoneNumber() fills
// fields that setupTableView() creates, and updateTableView() reads the thread only after
// setFeedbackClient() has set m_configured.
void FeedbackThreadViewController::viewDidLoad() {
    // The table is placed below the bar here, and the pull to refresh starts from offset 0.
    setAutomaticallyAdjustsScrollViewInsets(false);
    custom::customTitle(*this, texts::kFeedback);
    std::weak_ptr<FeedbackThreadViewController> weak = self();
    navigationItem().setLeftBarButtonItem(
        custom::leftBarItemSyleButtonWithTitleTargetAction(*this, "", nullptr, [weak](const auto&) {
            if (auto s = weak.lock()) s->backToPrevious();
        }));
    // The plain feedback form, for a longer text.
    navigationItem().setRightBarButtonItem(
        custom::leftLoginSyleButtonWithTitleTargetAction(*this, kFormTitle, nullptr, [weak](const auto&) {
            auto s = weak.lock();
            auto form = ScreenRegistry::makeViewController("FeedBack");
            if (s && form && s->navigationController())
                s->navigationController()->pushViewControllerAnimated(form, true);
        }));
    view()->setBackgroundColor(Color::colorWithPatternImage(Image::imageNamed("messages_tableview_background")));
    setupTableView();
    if (!m_refreshHeader) {
        const double width = m_tableView->bounds().size.width;
        const double height = m_tableView->bounds().size.height;
        // Placed one table height above the first row, so it is out of sight until the table is
        // pulled down.
        m_refreshHeader = RefreshTableHeaderView::make({0, -height, width, height});
        m_refreshHeader->setDelegate(self());
        m_tableView->addSubview(m_refreshHeader);
    }
    m_refreshHeader->refreshLastUpdatedDate();
    setupToolbar();
    customizeNavigationBar();
    setFeedbackClient();
    updateTableView();
    handleKeyboard();
    setQQandPhoneNumber();
    m_shouldScrollToBottom = true;
}

void FeedbackThreadViewController::setupTableView() {
    // From the top of the view: under an opaque bar the view begins below it, under a
    // translucent one the table's top inset keeps the first rows clear of it.
    const Rect bounds = view()->bounds();
    // Leaves kBarHeight free at the bottom for the input bar that setupToolbar() adds.
    m_tableView = TableView::make({0, 0, bounds.size.width, bounds.size.height - kBarHeight});
    // The view is loaded at the screen's height and then fitted below the navigation bar: the
    // thread and the input bar under it follow its bottom.
    m_tableView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    m_tableView->setBackgroundColor(Color::clearColor());
    m_tableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    m_tableView->setDataSource(self());
    m_tableView->setDelegate(self());

    // The contact fields above the thread.
    auto contacts = View::make({0, 0, bounds.size.width, kContactHeight});
    // Each field takes half the width less 15. In a view 320 wide that is 145: the first spans 10
    // to 155 and the second 165 to 310, with 10 at both edges and between them.
    auto makeField = [&](double x, const char* placeholder) {
        auto field = TextField::make({x, 5, bounds.size.width / 2 - 15, 30});
        field->setBorderStyle(TextField::BorderStyle::RoundedRect);
        field->setFont(Font::systemFontOfSize(14));
        field->setKeyboardType(KeyboardType::NumberPad);
        field->setPlaceholder(placeholder);
        contacts->addSubview(field);
        return field;
    };
    m_qqField = makeField(10, "QQ号码");
    m_phoneField = makeField(bounds.size.width / 2 + 5, "电话号码");
    m_tableView->setTableHeaderView(contacts);
    view()->addSubview(m_tableView);
}

void FeedbackThreadViewController::setupToolbar() {
    const Rect bounds = view()->bounds();
    const double top = bounds.size.height - kBarHeight;
    m_toolBar = View::make({0, top, bounds.size.width, kBarHeight});
    // The flexible top margin keeps the bar at the bottom edge when the view is fitted to a new
    // height.
    m_toolBar->setAutoresizingMask(View::FlexibleWidth | View::FlexibleTopMargin);
    m_toolBar->setBackgroundColor(Color(0.149, 0.149, 0.149, 1));

    // In a view 320 wide the field spans 8 to 242 and the button 248 to 312, so a change to one
    // offset needs the other checked.
    m_textField = TextField::make({8, 5, bounds.size.width - 86, 30});
    m_textField->setBackgroundColor(Color::whiteColor());
    m_textField->setBorderStyle(TextField::BorderStyle::RoundedRect);
    m_textField->setFont(Font::systemFontOfSize(14));
    m_textField->setReturnKeyType(ReturnKeyType::Send);
    // An empty view 5 wide, shown permanently, that keeps the typed text off the field's left
    // border.
    m_textField->setLeftView(View::make({0, 0, 5, 30}));
    m_textField->setLeftViewMode(TextField::ViewMode::Always);
    m_textField->setDelegate(self());
    m_toolBar->addSubview(m_textField);

    m_sendButton = Button::make({bounds.size.width - 72, 5, 64, 30});
    m_sendButton->setTitleForState("发送", ControlStates::Normal);
    m_sendButton->titleLabel()->setFont(Font::systemFontOfSize(14));
    m_sendButton->setBackgroundImageForState(Image::imageNamed("UMSend.png"), ControlStates::Normal);
    m_sendButton->setBackgroundImageForState(Image::imageNamed("send_selected.png"), ControlStates::Highlighted);
    std::weak_ptr<FeedbackThreadViewController> weak = self();
    m_sendButton->addAction(
        [weak](const auto&) {
            if (auto s = weak.lock()) s->sendFeedback();
        },
        ControlEvent::TouchUpInside);
    m_toolBar->addSubview(m_sendButton);
    view()->addSubview(m_toolBar);
}

void FeedbackThreadViewController::customizeNavigationBar() {
    auto navigation = navigationController();
    // Without a navigation controller there is no bar to style, and the rest of the setup goes on.
    if (!navigation) return;
    // Systems before 7.0 get a picture as the bar's background, later ones a tint colour.
    if (Device::currentDevice().systemVersionNumber() < 7.0)
        navigation->navigationBar()->setBackgroundImage(Image::imageNamed("customNavigationBar.png"));
    else
        navigation->navigationBar()->setTintColor(Color::fromHexString("#3d82c9"));
}

void FeedbackThreadViewController::setFeedbackClient() {
    // Starts from an empty array so that the row count has something to work on even when the
    // function returns early below.
    m_feedbackData = Value::array();
    auto& client = platform::services::FeedbackClient::sharedInstance();
    // Without a key the user is warned and m_configured is not set, so the places that check it
    // don't read the client's thread or make this screen its delegate again.
    if (m_appkey.empty()) {
        AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
            "提示", "反馈服务的应用标识(appkey)尚未设置，无法使用用户反馈。", nullptr, "OK")
            ->show();
        return;
    }
    client.setAppkey(m_appkey, std::static_pointer_cast<platform::services::FeedbackClientDelegate>(self()));
    m_configured = true;
    // The greetings carry the type of a staff reply, so they are drawn on the left like real
    // answers.
    m_topicDic1 = Value::dictionary({{"type", Value("dev_reply")}, {"content", Value(kGreeting1)}});
    m_topicDic2 = Value::dictionary({{"type", Value("dev_reply")}, {"content", Value(kGreeting2)}});
    m_feedbackData = client.topicAndReplies();
}

void FeedbackThreadViewController::updateTableView() {
    if (m_configured) m_feedbackData = platform::services::FeedbackClient::sharedInstance().topicAndReplies();
    m_tableView->reloadData();
}

// Called once, from viewDidLoad(); a second call would register the handlers twice. They stay
// until the destructor, not just while the screen is visible.
void FeedbackThreadViewController::handleKeyboard() {
    auto& center = platform::NotificationCenter::defaultCenter();
    std::weak_ptr<FeedbackThreadViewController> weak = self();
    center.addObserver(Keyboard::WillShowNotification, this, [weak](const platform::Notification& n) {
        if (auto s = weak.lock()) s->keyboardWillShow(n);
    });
    center.addObserver(Keyboard::WillHideNotification, this, [weak](const platform::Notification& n) {
        if (auto s = weak.lock()) s->keyboardWillHide(n);
    });
    // Made here but attached to the view only while the keyboard is up, so that at other times it
    // doesn't take part in handling touches.
    m_tap = TapGestureRecognizer::make([weak](const auto&) {
        if (auto s = weak.lock()) s->m_textField->resignFirstResponder();
    });
}

// Moves the bar to sit on the keyboard and shortens the table to end where the bar begins. Were
// the view 416 high, the keyboard 216 and the bar 40, the bar would go to 160 and the table would
// be 160 high.
void FeedbackThreadViewController::keyboardWillShow(const platform::Notification& notification) {
    const double keyboard = Keyboard::endFrame(notification).size.height;
    const Rect bounds = view()->bounds();
    std::weak_ptr<FeedbackThreadViewController> weak = self();
    View::animateWithDurationAnimationsCompletion(
        keyboardDuration(notification),
        [weak, bounds, keyboard] {
            auto s = weak.lock();
            if (!s) return;
            Rect bar = s->m_toolBar->frame();
            bar.origin.y = bounds.size.height - keyboard - bar.size.height;
            s->m_toolBar->setFrame(bar);
            Rect table = s->m_tableView->frame();
            table.size.height = bounds.size.height - keyboard - kBarHeight;
            s->m_tableView->setFrame(table);
        },
        [weak](bool) {
            auto s = weak.lock();
            // Scrolling waits for the end of the animation, when the table has its final height;
            // earlier, the last row would be lined up with the wrong bottom edge.
            if (s && s->m_shouldScrollToBottom) s->scrollToLastRow();
        });
    // The notification can come again while the keyboard is already up, so the recognizer is added
    // only if it isn't attached to a view.
    if (m_tap && !m_tap->view()) view()->addGestureRecognizer(m_tap);
}

// Undoes keyboardWillShow(): the bar returns to the bottom edge, the table gets its full height
// back and the tap recognizer is detached.
void FeedbackThreadViewController::keyboardWillHide(const platform::Notification& notification) {
    const Rect bounds = view()->bounds();
    std::weak_ptr<FeedbackThreadViewController> weak = self();
    View::animateWithDurationAnimationsCompletion(
        keyboardDuration(notification),
        [weak, bounds] {
            auto s = weak.lock();
            if (!s) return;
            Rect bar = s->m_toolBar->frame();
            bar.origin.y = bounds.size.height - bar.size.height;
            s->m_toolBar->setFrame(bar);
            Rect table = s->m_tableView->frame();
            table.size.height = bounds.size.height - kBarHeight;
            s->m_tableView->setFrame(table);
        },
        nullptr);
    if (m_tap) view()->removeGestureRecognizer(m_tap);
}

void FeedbackThreadViewController::setQQandPhoneNumber() {
    auto& defaults = platform::UserDefaults::standard();
    const Value phone = defaults.objectForKey(settings::kSaveUMPhoneNumber);
    const Value qq = defaults.objectForKey(settings::kSaveUMQQNumber);
    // A number that was not saved, or is stored as something other than a string, leaves its field
    // blank.
    if (phone.isString()) m_phoneField->setText(phone.string());
    if (qq.isString()) m_qqField->setText(qq.string());
    // As their delegate, this screen lets the two fields accept digits only.
    m_phoneField->setDelegate(self());
    m_qqField->setDelegate(self());
}

void FeedbackThreadViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // The client answers one delegate: back from the plain form, which took it, take it again.
    if (m_configured)
        platform::services::FeedbackClient::sharedInstance().setAppkey(
            m_appkey, std::static_pointer_cast<platform::services::FeedbackClientDelegate>(self()));
    // As if the user had pulled the table down past the header's trigger.
    m_tableView->setContentOffset({0, m_refreshHeader->triggerOffset() - 1});
    // Reports the end of a drag just as scrollViewDidEndDraggingWillDecelerate() does for a real
    // one, so the fetch on appearing takes the same path through the header as a pull by hand.
    m_refreshHeader->refreshScrollViewDidEndDragging(*m_tableView);
}

void FeedbackThreadViewController::backToPrevious() { dismissViewControllerAnimatedCompletion(true); }

void FeedbackThreadViewController::endEditing() {
    m_textField->resignFirstResponder();
    m_phoneField->resignFirstResponder();
    m_qqField->resignFirstResponder();
}

// Reached from both the send button and the keyboard's return key. An empty message ends here,
// before anything is posted or saved. The text stays in the field until postFinishedWithError()
// reports success, so a failed message can be sent again.
void FeedbackThreadViewController::sendFeedback() {
    endEditing();
    const std::string message = m_textField->text();
    if (message.empty()) return;
    const auto userid = UserStatus::getGlobalUserStatus()->userid();
    // The user's id goes along when there is one; otherwise the remark is an empty dictionary.
    const Value remark = userid ? Value::dictionary({{"用户id", Value(*userid)}}) : Value::dictionary();
    const Value post = Value::dictionary(
        {{"content", Value(message)},
         {"contact", Value::dictionary({{"QQ", Value(m_qqField->text())}, {"电话", Value(m_phoneField->text())}})},
         {"remark", remark}});
    platform::services::FeedbackClient::sharedInstance().post(post);
    endEditing();
    // A pull to refresh may have cleared this; it is set again so that the fetch after a
    // successful post scrolls to the new message.
    m_shouldScrollToBottom = true;
    // The contact numbers are kept whether or not the post succeeds, and setQQandPhoneNumber()
    // fills them in when the screen is next loaded.
    auto& defaults = platform::UserDefaults::standard();
    defaults.setObjectForKey(Value(m_phoneField->text()), settings::kSaveUMPhoneNumber);
    defaults.setObjectForKey(Value(m_qqField->text()), settings::kSaveUMQQNumber);
    defaults.synchronize();
}

// Shared with the plain form. One particular error means that there is no feedback service and has
// its own text; other errors get the general one.
void FeedbackThreadViewController::showNotSent(const std::string& error) {
    AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
        "提示", error == platform::services::FeedbackClient::kNotAvailable ? kNoFeedbackService : kNotSent, nullptr,
        "确定")
        ->show();
}

void FeedbackThreadViewController::postFinishedWithError(const std::string& error) {
    if (!error.empty()) {
        // The message stays in its field, and the person is told it did not go.
        platform::logf("FeedbackThreadViewController: post failed: {}", error);
        showNotSent(error);
        return;
    }
    m_textField->setText("");
    // Calls the client directly instead of startFetch(), which would clear m_shouldScrollToBottom
    // and leave the sent message out of view.
    platform::services::FeedbackClient::sharedInstance().get();
}

void FeedbackThreadViewController::startFetch() {
    // Someone who pulls the table down is looking at its top, so the result must not throw them to
    // the end.
    m_shouldScrollToBottom = false;
    // Set before the request so that the header is already told of a running fetch if the answer
    // comes quickly.
    m_reloading = true;
    platform::services::FeedbackClient::sharedInstance().get();
}

void FeedbackThreadViewController::getFinishedWithError(const std::string& error) {
    if (error.empty()) {
        if (m_configured) m_feedbackData = platform::services::FeedbackClient::sharedInstance().topicAndReplies();
        // With an empty thread the rows already on screen stay as they are.
        if (!m_feedbackData.arrayValue().empty()) m_tableView->reloadData();
        if (m_shouldScrollToBottom) scrollToLastRow();
    } else {
        platform::logf("FeedbackThreadViewController: fetch failed: {}", error);
    }
    std::weak_ptr<FeedbackThreadViewController> weak = self();
    // Runs after success and failure alike, since the header would otherwise stay in its loading
    // state. The delay counts from the answer, so m_reloading remains true for kLoadingEndDelay
    // after it.
    platform::RunLoop::main().performAfter(
        platform::secondsToNanos(kLoadingEndDelay),
        [weak] {
            auto s = weak.lock();
            if (!s) return;
            s->m_reloading = false;
            s->m_refreshHeader->refreshScrollViewDataSourceDidFinishedLoading(*s->m_tableView);
        },
        this, kLoadingEndTag);
}

void FeedbackThreadViewController::scrollToLastRow() {
    const int rows = m_tableView->numberOfRowsInSection(0);
    // The two greetings keep the count at two or more once the table has loaded; the check covers
    // a table without rows. With three thread entries there are five rows, and row 4 is scrolled
    // to.
    if (rows > 1)
        m_tableView->scrollToRowAtIndexPathAtScrollPositionAnimated(IndexPath::indexPathForRowInSection(rows - 1, 0),
                                                                    TableViewScrollPosition::Bottom, true);
}

Value FeedbackThreadViewController::entryAt(int row) const {
    if (row == 0) return m_topicDic1;
    if (row == 1) return m_topicDic2;
    const auto& thread = m_feedbackData.arrayValue();
    // Row 2 is the first entry of the thread, index 0. The bounds check matters because the thread
    // can be replaced before the table reloads: with three entries, row 5 maps to index 3 and gets
    // an empty value.
    const size_t index = static_cast<size_t>(row - 2);
    return index < thread.size() ? thread[index] : Value();
}

int FeedbackThreadViewController::tableViewNumberOfRowsInSection(TableView&, int) {
    // Counts the two greetings, so this must stay in step with the offset in entryAt().
    return static_cast<int>(m_feedbackData.arrayValue().size()) + 2;
}

std::shared_ptr<TableViewCell> FeedbackThreadViewController::tableViewCellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    const Value entry = entryAt(indexPath.row);
    const bool staff = entry["type"].stringValue() == "dev_reply";
    // Staff and user messages use separate identifiers because the alignment is set only when a
    // cell is created; with a shared one, a reused cell could show a message on the wrong side. An
    // entry with a missing or different type counts as the user's.
    const char* identifier = staff ? kLeftCellId : kRightCellId;
    auto cell = tableView.dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        cell = TableViewCell::make(TableViewCellStyle::Subtitle, identifier);
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(Color::clearColor());
        cell->textLabel()->setFont(Font::systemFontOfSize(14));
        cell->textLabel()->setNumberOfLines(0);
        cell->textLabel()->setTextAlignment(staff ? TextAlignment::Left : TextAlignment::Right);
        cell->detailTextLabel()->setFont(Font::systemFontOfSize(11));
        cell->detailTextLabel()->setTextAlignment(staff ? TextAlignment::Left : TextAlignment::Right);
    }
    // Text and date are set on reused cells too. The greetings have no date of their own.
    cell->textLabel()->setText(entry["content"].stringValue());
    cell->detailTextLabel()->setText(entry["datetime"].stringValue());
    return cell;
}

double FeedbackThreadViewController::tableViewHeightForRowAtIndexPath(TableView&, const IndexPath& indexPath) {
    return rowHeightForContent(entryAt(indexPath.row)["content"].stringValue());
}

void FeedbackThreadViewController::scrollViewDidScroll(ScrollView& scrollView) {
    // The table has this screen as its delegate before viewDidLoad() creates the header, so a
    // scroll in between finds none.
    if (m_refreshHeader) m_refreshHeader->refreshScrollViewDidScroll(scrollView);
}

void FeedbackThreadViewController::scrollViewDidEndDraggingWillDecelerate(ScrollView& scrollView, bool) {
    if (m_refreshHeader) m_refreshHeader->refreshScrollViewDidEndDragging(scrollView);
}

void FeedbackThreadViewController::refreshTableHeaderDidTriggerRefresh(RefreshTableHeaderView&) { startFetch(); }

bool FeedbackThreadViewController::refreshTableHeaderDataSourceIsLoading(RefreshTableHeaderView&) {
    // True from startFetch() until the delayed step in getFinishedWithError() has run, not just
    // until the answer arrives.
    return m_reloading;
}

std::optional<platform::WallTime> FeedbackThreadViewController::refreshTableHeaderDataSourceLastUpdated(
    RefreshTableHeaderView&) {
    // No time of the last fetch is stored; the header gets the moment at which it asks.
    return platform::Clock::current().wall();
}

bool FeedbackThreadViewController::textFieldShouldReturn(TextField&) {
    // The message field and both contact fields share this delegate, so return in any of them
    // sends the message.
    sendFeedback();
    return true;
}

bool FeedbackThreadViewController::textFieldShouldChangeCharactersInRangeReplacementString(
    TextField& field, Range, const std::string& replacement) {
    // A replacement is taken or refused as a whole: pasting "12-3" into a contact field changes
    // nothing. The message field takes any text.
    if (&field == m_phoneField.get() || &field == m_qqField.get()) return digitsOnly(replacement);
    return true;
}
