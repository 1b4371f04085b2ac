/*
 * Shows the people one user follows, or that user's fans, and lets rows be followed or unfollowed.
 * The opener sets the user and the "1" or other flag before the screen is shown; viewDidLoad turns
 * the flag into the list's type, and each appearance fetches the rows again. Replies fill a shared
 * array that the table callbacks read by row. A tap on a row opens or returns to that person's
 * profile, while the cell's follow control changes the entry at once and undoes it if the request
 * is not taken.
 */
#include "personal/profile/showFellowOrFansViewController.h"

#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "personal/PersonalNotifications.h"
#include "personal/profile/BCFansFellowCell.h"
#include "personal/profile/FollowRequest.h"
#include "personal/profile/PersonalInfo.h"
#include "personal/profile/ProfileStack.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PercentEscape.h"
#include "platform/foundation/Value.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Screen.h"
#include "shell/common/ViewControllerCustom.h"

#include <algorithm>
#include <chrono>

using namespace platform::ui;

namespace {

// Escapes the reserved characters, so that an "&" or "=" inside a value cannot end it or start
// another parameter.
std::string queryValue(std::string_view text) {
    return platform::percentEscape(text, platform::kUrlReservedCharacters);
}

}  // namespace

std::shared_ptr<showFellowOrFansViewController> showFellowOrFansViewController::make() {
    return std::make_shared<showFellowOrFansViewController>();
}

showFellowOrFansViewController::~showFellowOrFansViewController() {
    // Requests still running have no screen left to report to. The handlers hold only weak shares,
    // so a pending request does not delay this destructor.
    if (m_listCall) m_listCall->cancel();
    for (const auto& call : m_followCalls) call->cancel();
}

std::shared_ptr<showFellowOrFansViewController> showFellowOrFansViewController::self() {
    // Needs the screen to be owned by a shared_ptr already, as make() does it. It cannot be used
    // in the constructor or the destructor.
    return std::static_pointer_cast<showFellowOrFansViewController>(shared_from_this());
}

void showFellowOrFansViewController::loadView() { setView(View::make(Screen::mainScreen().bounds())); }

void showFellowOrFansViewController::viewDidLoad() {
    // The button belongs to this screen's navigation item; a strong share in its handler would
    // make the screen keep itself alive.
    std::weak_ptr<showFellowOrFansViewController> weak = self();
    navigationItem().setLeftBarButtonItem(
        custom::leftBarItemSyleButtonWithTitleTargetAction(*this, "", nullptr, [weak](const auto&) {
            if (auto screen = weak.lock()) screen->backAction();
        }));
    view()->setBackgroundColor(Color::fromHexString(kBackground));
    // The type chosen here is also what selectRow goes by: 0 changes an entry's myConcern, 1 its
    // isConcern.
    if (m_isconcern == "1") {
        custom::customTitle(*this, "关注");
        m_showType = 0;
    } else {
        custom::customTitle(*this, "粉丝");
        m_showType = 1;
    }
    m_dataListArray.clear();
    // The whole view, which the navigation controller places below an opaque bar; under a
    // translucent one, the bar's height becomes the list's top inset.
    m_tableView = TableView::make(view()->bounds(), TableViewStyle::Plain);
    m_tableView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    m_tableView->setBackgroundColor(Color::whiteColor());
    m_tableView->setShowsVerticalScrollIndicator(false);
    m_tableView->setShowsHorizontalScrollIndicator(false);
    m_tableView->setScrollEnabled(true);
    m_tableView->setDataSource(self());
    m_tableView->setDelegate(self());
    view()->addSubview(m_tableView);
}

void showFellowOrFansViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Fetching on each appearance, not once on loading, brings the rows up to date after a return
    // from a profile.
    getFellowOrFansDateFromUserIdxAnd(m_userIdx, m_isconcern);
}

void showFellowOrFansViewController::backAction() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// The list -----------------------------------------------------------------------------

void showFellowOrFansViewController::getFellowOrFansDateFromUserIdxAnd(const std::string& userIdx,
                                                                       const std::string& isconcern) {
    auto request = platform::http::get(ServiceRoots::webRoot() + kListPath + "?uidx=" + queryValue(userIdx) +
                                       "&isconcern=" + queryValue(isconcern));
    request.timeout = std::chrono::seconds(kTimeoutSeconds);
    // Appearing again while a fetch is running drops the older one, so its rows cannot replace the
    // newer ones.
    if (m_listCall) m_listCall->cancel();
    std::weak_ptr<showFellowOrFansViewController> weak = self();
    m_listCall = platform::http::start(
        std::move(request),
        {.onFailure = [](const std::string& error) { platform::logf("fans and follows list failed: {}", error); },
         // The list is read on the HTTP client's thread.
         .digest = platform::http::readJson([weak](const platform::http::Response&, platform::http::JsonReply& json) {
             auto screen = weak.lock();
             if (!screen) return;
             const auto& reply = json.json;
             // A reply without readable JSON is told to the user. JSON that is not an array is
             // passed over in silence, and in both cases the rows already shown stay.
             if (!reply) {
                 Toast::showText(kListFailed);
                 return;
             }
             if (!reply->isArray()) return;
             // The old rows go only once an array has come. An empty array therefore gives an
             // empty list.
             screen->m_dataListArray.clear();
             for (const auto& item : reply->arrayValue()) {
                 if (!item.isDictionary()) {
                     platform::log("fans and follows list: an entry that is not an object is skipped");
                     continue;
                 }
                 auto entry = std::make_shared<BCFanFellowEntity>();
                 entry->uid = item["uid"].stringValue();
                 entry->PhotoUrl = item["PhotoUrl"].stringValue();
                 entry->uidx = item["uidx"].stringValue();
                 entry->isConcern = item["isConcern"].stringValue();
                 entry->nickName = item["nickname"].stringValue();
                 // Not read from the reply: each entry starts as followed, and selectRow changes
                 // it when a row of the follows list is tapped.
                 entry->myConcern = "1";
                 screen->m_dataListArray.push_back(std::move(entry));
             }
             screen->m_tableView->reloadData();
         })});
}

int showFellowOrFansViewController::tableViewNumberOfRowsInSection(TableView&, int) {
    return static_cast<int>(m_dataListArray.size());
}

double showFellowOrFansViewController::tableViewHeightForRowAtIndexPath(TableView&, const IndexPath&) {
    return kRowHeight;
}

std::shared_ptr<TableViewCell> showFellowOrFansViewController::tableViewCellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    // The cast gives null both when there is no cell to reuse and when it is of another class;
    // either way a new one is made.
    auto cell =
        std::dynamic_pointer_cast<BCFansFellowCell>(tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) {
        // The handler is given once, when the cell is made, and stays through its reuse. It holds
        // the screen weakly, since the screen's own table holds the cells.
        std::weak_ptr<showFellowOrFansViewController> weak = self();
        cell = BCFansFellowCell::initWithStyleReuseIdentifierSelectHandler(
            TableViewCellStyle::Default, kCellIdentifier, [weak](int index, const std::string& uidx, bool follow) {
                if (auto screen = weak.lock()) screen->selectRow(index, uidx, follow);
            });
        cell->setBackgroundColor(Color::fromHexString(kBackground));
    }
    // Set on each use, since a reused cell still has the index of its former row, and selectRow
    // finds the entry by that index.
    cell->setIndex(indexPath.row);
    cell->setType(m_showType);
    // A row past the array's end, for example after the list became shorter, still gets a cell,
    // only without new data.
    if (indexPath.row >= 0 && indexPath.row < static_cast<int>(m_dataListArray.size()))
        cell->setDic(m_dataListArray[static_cast<size_t>(indexPath.row)]);
    return cell;
}

void showFellowOrFansViewController::tableViewDidSelectRowAtIndexPath(TableView& tableView,
                                                                      const IndexPath& indexPath) {
    tableView.deselectRowAtIndexPathAnimated(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(m_dataListArray.size())) return;
    const auto& entry = *m_dataListArray[static_cast<size_t>(indexPath.row)];
    auto navigation = navigationController();
    // A profile of that person further down (whose list led here) is returned to.
    if (navigation && profilestack::returnTo<PersonalInfo>(
                          *navigation, [&](const PersonalInfo& shown) { return shown.selfId() == entry.uidx; }))
        return;
    auto profile = PersonalInfo::make();
    // selfId is the person to show and otherId the signed-in user, or empty when there is none.
    // The profile's follow button sends them as target and follower.
    profile->setSelfId(entry.uidx);
    profile->setOtherId(UserStatus::getGlobalUserStatus()->userid().value_or(""));
    profile->setUserFaceUrl("http://" + entry.PhotoUrl);
    if (navigation) navigation->pushViewControllerAnimated(profile, true);
}

// Following ----------------------------------------------------------------------------

void showFellowOrFansViewController::selectRow(int index, const std::string& uidx, bool follow) {
    m_otherId = uidx;
    if (index < 0 || index >= static_cast<int>(m_dataListArray.size())) return;
    auto entry = m_dataListArray[static_cast<size_t>(index)];
    // Index and uidx must agree. If row 3 now holds someone else after a reload, nothing is
    // changed or sent.
    if (entry->uidx != uidx) return;  // the list changed under the row
    std::string& flag = m_showType == 1 ? entry->isConcern : entry->myConcern;
    const std::string before = flag;
    // The entry changes before the answer comes. With "0" before and a follow tapped, it is "1"
    // while the request runs and goes back to "0" if it is refused or fails.
    flag = follow ? "1" : "0";
    // A reload may replace the entries while the request runs. Held weakly, an entry that is gone
    // is simply not restored.
    std::weak_ptr<BCFanFellowEntity> weakEntry = entry;
    const bool fans = m_showType == 1;
    request(follow, m_otherId, m_userIdx, UserStatus::getGlobalUserStatus()->password().value_or(""),
            [weakEntry, fans, before](bool taken) {
                if (taken) return;
                if (auto e = weakEntry.lock()) (fans ? e->isConcern : e->myConcern) = before;
            });
}

void showFellowOrFansViewController::followUserMyIdPwd(const std::string& targetId, const std::string& myId,
                                                       const std::string& pwd) {
    request(true, targetId, myId, pwd, nullptr);
}

void showFellowOrFansViewController::cancleFollowUserMyIdPwd(const std::string& targetId, const std::string& myId,
                                                             const std::string& pwd) {
    request(false, targetId, myId, pwd, nullptr);
}

void showFellowOrFansViewController::request(bool follow, const std::string& targetId, const std::string& myId,
                                             const std::string& pwd, std::function<void(bool taken)> done) {
    if (myId == targetId) {
        // Nothing is sent for oneself, but done still hears false, so that selectRow's early
        // change is undone.
        Toast::showText(follow ? kNoSelfFollow : kNoSelfUnfollow);
        if (done) done(false);
        return;
    }
    // Ended calls are cleared before each new one, which keeps the array from growing. Calls still
    // running stay, so several rows can be changed side by side and the destructor can cancel
    // them.
    std::erase_if(m_followCalls, [](const auto& call) { return call->isFinished() || call->isCancelled(); });
    std::weak_ptr<showFellowOrFansViewController> weak = self();
    m_followCalls.push_back(
        FollowRequest::send(targetId, myId, pwd, !follow, [weak, follow, done](FollowRequest::Outcome outcome) {
            auto screen = weak.lock();
            const bool taken = outcome == FollowRequest::Outcome::Succeeded;
            // Called before the screen is checked, as the undoing depends on the entry alone. It
            // also comes before the reload, so the rows are drawn from settled flags.
            if (done) done(taken);
            if (!screen) return;
            if (taken) {
                if (follow)
                    screen->followUserSuccessed();
                else
                    screen->cancelFollowUserSuccessed();
                screen->m_tableView->reloadData();
            } else if (outcome == FollowRequest::Outcome::Refused) {
                // Only a refusal is told to the user. A request that failed outright shows nothing
                // here, though done has already undone the change.
                Toast::showText(kFollowFailed);
            }
        }));
}

void showFellowOrFansViewController::followUserSuccessed() {
    // Both directions post the same notification by name alone, so an observer learns that the
    // number may have changed but not which way.
    platform::NotificationCenter::defaultCenter().post(notification::kLoadFellowNumber);
}

void showFellowOrFansViewController::cancelFollowUserSuccessed() {
    platform::NotificationCenter::defaultCenter().post(notification::kLoadFellowNumber);
}
