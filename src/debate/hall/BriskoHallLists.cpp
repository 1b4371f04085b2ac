// The debate hall's tabs, topic lists, ads and table.
#include "debate/hall/BriskoViewController.h"
#include "debate/views/BriskoAdView.h"
#include "debate/views/BriskoCellView.h"
#include "platform/ui/lists/RefreshFooterView.h"
#include "platform/ui/lists/RefreshTableHeaderView.h"
#include "platform/ui/lists/TableView.h"

#include "core/models/Room.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "core/web/ReplyEnvelope.h"
#include "debate/models/BKRoomListPage.h"
#include "debate/models/Brisko.h"
#include "debate/models/BriskoAd.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/http/Http.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/views/BriskoSwitchView.h"

#include <chrono>

using namespace platform::ui;
using platform::Value;

namespace {

platform::http::Request serviceRequest(const std::string& url) {
    auto request = platform::http::get(url);
    request.timeout = std::chrono::duration_cast<platform::Nanos>(
        std::chrono::duration<double>(BriskoViewController::kServiceTimeoutSeconds));
    return request;
}

// A direct subview of `parent` with `tag` (the tiles' own buttons carry tags as well).
std::shared_ptr<View> childWithTag(const std::shared_ptr<View>& parent, int tag) {
    for (const auto& child : parent->subviews())
        if (child->tag() == tag) return child;
    return nullptr;
}

}  // namespace

// Tabs -------------------------------------------------------------------------------------------

void BriskoViewController::loadSwithItemInfo() {
    custom::addProgressingViewWithMessage(*this, "加载中");
    std::weak_ptr<ViewController> weak = weak_from_this();
    m_tabListCall = platform::http::start(
        serviceRequest(ServiceRoots::webRoot() + kTabListPath),
        {
            .onFailure =
                [weak](const std::string& error) {
                    if (auto self = std::static_pointer_cast<BriskoViewController>(weak.lock()))
                        self->tabListReply(false, {}, error);
                },
            .digest =
                platform::http::readJson([weak](const platform::http::Response&, platform::http::JsonReply& reply) {
                    if (auto self = std::static_pointer_cast<BriskoViewController>(weak.lock()))
                        self->tabListReply(true, std::move(reply), {});
                }),
        });
}

void BriskoViewController::tabListReply(bool ok, platform::http::JsonReply reply, const std::string& error) {
    m_tabListCall.reset();
    custom::removeProgressingView(*this);
    if (!ok) {
        platform::logf("getTalkRadioTab failed: {}", error);
        return;
    }
    const auto& json = reply.json;
    if (!json || !ReplyEnvelope::succeeded(*json)) {
        platform::logf("getTalkRadioTab: {}", reply.body);
        return;
    }
    const Value& results = (*json)["data"]["results"];
    m_bkSwitchInfoArray.clear();
    if (results.isArray())
        for (const auto& entry : results.arrayValue())
            if (entry.isDictionary()) m_bkSwitchInfoArray.push_back(entry);
    std::weak_ptr<ViewController> weak = weak_from_this();
    platform::dispatch::async(platform::dispatch::mainQueue(), [weak] {
        if (auto self = std::static_pointer_cast<BriskoViewController>(weak.lock())) self->loadSwithItemView();
    });
    loadRoomList();
}

void BriskoViewController::loadSwithItemView() {
    if (m_bkSwitchInfoArray.empty()) return;
    std::vector<std::string> titles;
    for (const auto& entry : m_bkSwitchInfoArray) titles.push_back(entry["name"].stringValue());
    m_bkSwitchView = BriskoSwitchView::initWithFrameTitleArrayWidth({0, 0, view()->bounds().size.width, kStripHeight},
                                                                    titles, kTabWidth);
    m_bkSwitchView->setDelegate(std::dynamic_pointer_cast<BriskoSwitchViewDelegate>(shared_from_this()));
    m_tableView->reloadData();
}

void BriskoViewController::ensureLoader() {
    if (m_roomlist) return;
    m_roomlist = std::make_shared<BKRoomListPage>();
    m_roomlist->setDelegate(std::dynamic_pointer_cast<BKRoomListPageDelegate>(shared_from_this()));
}

void BriskoViewController::loadRoomList() {
    if (m_bkSwitchInfoArray.empty()) return;
    m_currentRadioTypeID = m_bkSwitchInfoArray.front()["typeid"].stringValue();
    m_needRemoveRoomListData = true;
    custom::addProgressingViewWithMessage(*this, "加载中...");
    ensureLoader();
    m_roomlist->loadTotalBKRoomListRadioType(m_currentPage, m_currentRadioTypeID);
}

void BriskoViewController::reloadShownPages() {
    m_needRemoveRoomListData = true;
    ensureLoader();
    // After a reply without topics the list holds no page; one page is still asked for, as
    // "tpage" 0 would ask for nothing.
    m_roomlist->loadTotalBKRoomListRadioType(std::max(1, m_currentPage), m_currentRadioTypeID);
}

void BriskoViewController::switchButtonClick(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_bkSwitchInfoArray.size()) return;
    m_currentRadioTypeID = m_bkSwitchInfoArray[static_cast<size_t>(index)]["typeid"].stringValue();
    if (m_currentRadioTypeID != kNoLiveTab) m_noLiveBkImageview->setHidden(true);
    reloadShownPages();
}

void BriskoViewController::pulltoRefresh() {
    if (!custom::connectedToNetWork(*this)) {
        custom::removeProgressingView1(*this);
        m_refreshHeaderView->refreshScrollViewDataSourceDidFinishedLoading(*m_tableView);
        return;
    }
    ensureLoader();
    m_needRemoveRoomListData = true;
    m_roomlist->loadBKRoomListRadioType(1, m_currentRadioTypeID);
    downBriskoAdInfo();
}

void BriskoViewController::refreshViewBeginRefreshing(RefreshFooterView& footer) {
    if (m_currentPage < m_totalPage) {
        loadMoreDate();
        return;
    }
    std::weak_ptr<View> weak = footer.shared_from_this();
    platform::dispatch::after(std::chrono::milliseconds(500), platform::dispatch::mainQueue(), [weak] {
        if (auto view = std::static_pointer_cast<RefreshFooterView>(weak.lock())) view->endRefreshing();
    });
}

void BriskoViewController::loadMoreDate() {
    ensureLoader();
    m_roomlist->loadBKRoomListRadioType(m_currentPage + 1, m_currentRadioTypeID);
}

void BriskoViewController::finishRefreshControls() {
    m_refreshHeaderView->refreshScrollViewDataSourceDidFinishedLoading(*m_tableView);
    m_refreshFooterView->endRefreshing();
}

// List replies -----------------------------------------------------------------------------------

void BriskoViewController::loadBKRoomListDidReceiveJsonData(BKRoomListPage&, const std::string& text) {
    platform::logf("getTalkRoomList: {} bytes", text.size());
}

std::shared_ptr<Room> BriskoViewController::copyOf(const Room& room) {
    auto copy = std::make_shared<Room>();
    copy->setRoomId(room.roomId());
    copy->setIconUrl(room.iconUrl());
    copy->setTitle(room.title());
    copy->setDxIp(room.dxIp());
    copy->setWtIp(room.wtIp());
    copy->setPort(room.port());
    copy->setMaxNumber(room.maxNumber());
    copy->setMemberCount(room.memberCount());
    copy->setRoomClassId(room.roomClassId());
    copy->setVisitTime(room.visitTime());
    copy->setBkTitle(room.bkTitle());
    copy->setIsHistory(room.isHistory());
    copy->setBkIconUrl(room.bkIconUrl());
    copy->setBkTopicId(room.bkTopicId());
    copy->setBkMainUserId(room.bkMainUserId());
    copy->setBkMasterId(room.bkMasterId());
    copy->setBkStatus(room.bkStatus());
    copy->setPlayNum(room.playNum());
    copy->setVideoUrl(room.videoUrl());
    copy->setAudioUrl(room.audioUrl());
    copy->setCoverState(room.coverState());
    return copy;
}

void BriskoViewController::loadBKRoomListDidFinishLoadingWithResult(BKRoomListPage& loader,
                                                                    const std::optional<std::string>& error) {
    custom::removeProgressingView(*this);
    if (error) {
        platform::logf("getTalkRoomList refused: {}", *error);
        if (m_currentRadioTypeID == kNoLiveTab) m_noLiveBkImageview->setHidden(false);
        custom::removeProgressingView1(*this);
        m_roomArray.clear();
        m_tableView->reloadData();
        m_needRemoveRoomListData = false;
        finishRefreshControls();
        return;
    }
    if (loader.radiosTypeID().stringValue() != m_currentRadioTypeID) {
        custom::removeProgressingView1(*this);
        m_needRemoveRoomListData = false;
        finishRefreshControls();
        return;
    }
    m_shouldRemindNetIsWrong = false;
    if (m_needRemoveRoomListData) {
        m_roomArray.clear();
        m_currentPage = 1;
        m_needRemoveRoomListData = false;
    }
    m_totalPage = loader.totalPage();
    for (const int32_t state : {Brisko::kStateLive, Brisko::kStateNotBegun, Brisko::kStateOver})
        for (const auto& room : loader.rooms())
            if (room && room->bkStatus() == state) m_roomArray.push_back(copyOf(*room));
    m_tableView->reloadData();
    custom::removeProgressingView1(*this);
    m_currentPage = static_cast<int32_t>((m_roomArray.size() + kPageSize - 1) / kPageSize);
    finishRefreshControls();
    m_noLiveBkImageview->setHidden(true);
}

void BriskoViewController::loadBKRoomListDidFailWithError(BKRoomListPage&, const std::optional<std::string>& error) {
    platform::logf("getTalkRoomList failed: {}", error.value_or(""));
    custom::removeProgressingView(*this);
    custom::removeProgressingView1(*this);
    m_needRemoveRoomListData = false;
    finishRefreshControls();
    if (m_shouldRemindNetIsWrong) Toast::showText(kLoadFailed);
}

// Ads --------------------------------------------------------------------------------------------

void BriskoViewController::downBriskoAdInfo() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    m_adCall = platform::http::start(
        serviceRequest(ServiceRoots::webRoot() + kAdPath),
        {
            .onFailure =
                [weak](const std::string& error) {
                    if (auto self = std::static_pointer_cast<BriskoViewController>(weak.lock()))
                        self->adReply(false, {}, error);
                },
            .digest =
                platform::http::readJson([weak](const platform::http::Response&, platform::http::JsonReply& reply) {
                    if (auto self = std::static_pointer_cast<BriskoViewController>(weak.lock()))
                        self->adReply(true, std::move(reply), {});
                }),
        });
}

void BriskoViewController::adReply(bool ok, platform::http::JsonReply reply, const std::string& error) {
    m_adCall.reset();
    if (!ok) {
        platform::logf("Error message = {}", error);
        return;
    }
    const auto& json = reply.json;
    if (!json) {
        platform::log("parser update JsonData failed...please check!");
        return;
    }
    if (!json->isDictionary()) return;
    const Value& results = (*json)["data"]["results"];
    std::vector<std::shared_ptr<BriskoAd>> ads;
    if (results.isArray())
        for (const auto& entry : results.arrayValue())
            if (auto ad = BriskoAd::initWithJsonData(entry)) ads.push_back(std::move(ad));
    m_adArray = std::move(ads);
    m_tableView->reloadData();
}

// The table ---------------------------------------------------------------------------------------

int BriskoViewController::tableViewNumberOfRowsInSection(TableView&, int) {
    return static_cast<int>((m_roomArray.size() + 1) / 2) + 1;
}

double BriskoViewController::tableViewHeightForRowAtIndexPath(TableView&, const IndexPath& indexPath) {
    if (indexPath.row == 0)
        return UserStatus::getGlobalUserStatus()->isCheck() ? kReviewFirstRowHeight : kFirstRowHeight;
    return kRowHeight;
}

std::shared_ptr<TableViewCell> BriskoViewController::tableViewCellForRowAtIndexPath(TableView& tableView,
                                                                                    const IndexPath& indexPath) {
    const double width = view()->bounds().size.width;
    if (indexPath.row == 0) {
        // Made anew each time it is shown.
        auto cell = TableViewCell::make(TableViewCellStyle::Default, "");
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(Color::clearColor());
        auto content = cell->contentView();
        // The row's full height at once, so that the strip below the pager takes touches
        // before the cell is laid out.
        content->setFrame({0, 0, width, tableViewHeightForRowAtIndexPath(tableView, indexPath)});
        double stripTop = 0;
        if (!UserStatus::getGlobalUserStatus()->isCheck()) {
            auto pager = BriskoAdView::initWithFrameDelegateAdItems(
                {0, 0, 320, kPagerHeight}, std::dynamic_pointer_cast<BriskoAdViewDelegate>(shared_from_this()),
                m_adArray);
            content->addSubview(pager);
            stripTop = kPagerHeight;
        }
        if (m_bkSwitchView) {
            m_bkSwitchView->setFrame({0, stripTop, width, kStripHeight});
            content->addSubview(m_bkSwitchView);
        }
        return cell;
    }

    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = TableViewCell::make(TableViewCellStyle::Default, kCellIdentifier);
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(Color::clearColor());
    }
    auto content = cell->contentView();
    content->setFrame({0, 0, width, kRowHeight});
    if (!childWithTag(content, kDividerTag)) {
        auto divider = ImageView::initWithImage(Image::imageNamed(kDividerImage));
        divider->setFrame({0, 125, Screen::mainScreen().bounds().size.width, 2});
        divider->setTag(kDividerTag);
        content->addSubview(divider);
    }
    auto self = std::dynamic_pointer_cast<BriskoCellViewDelegate>(shared_from_this());
    const size_t left = static_cast<size_t>(indexPath.row) * 2 - 2;
    struct Slot {
        int tag;
        double x;
        size_t index;
    };
    for (const Slot slot : {Slot{kLeftTileTag, 7.5, left}, Slot{kRightTileTag, 164.5, left + 1}}) {
        auto tile = std::dynamic_pointer_cast<BriskoCellView>(childWithTag(content, slot.tag));
        if (slot.index >= m_roomArray.size()) {
            if (tile) tile->removeFromSuperview();
            continue;
        }
        if (!tile) {
            tile = BriskoCellView::initWithFrame({slot.x, 0, 147, kRowHeight});
            tile->setDelegate(self);
            tile->setTag(slot.tag);
            tile->button()->setTitleForState(std::to_string(slot.tag), ControlStates::Normal);
            content->addSubview(tile);
        }
        tile->setBrisko(Brisko::itemWithRoom(m_roomArray[slot.index]));
    }
    return cell;
}

void BriskoViewController::scrollViewDidScroll(ScrollView& scrollView) {
    if (m_refreshHeaderView) m_refreshHeaderView->refreshScrollViewDidScroll(scrollView);
}

void BriskoViewController::scrollViewDidEndDraggingWillDecelerate(ScrollView& scrollView, bool) {
    if (m_refreshHeaderView) m_refreshHeaderView->refreshScrollViewDidEndDragging(scrollView);
}

void BriskoViewController::refreshTableHeaderDidTriggerRefresh(RefreshTableHeaderView&) {
    std::weak_ptr<ViewController> weak = weak_from_this();
    platform::dispatch::after(std::chrono::milliseconds(500), platform::dispatch::mainQueue(), [weak] {
        if (auto self = std::static_pointer_cast<BriskoViewController>(weak.lock())) self->pulltoRefresh();
    });
}

bool BriskoViewController::refreshTableHeaderDataSourceIsLoading(RefreshTableHeaderView&) { return false; }

std::optional<platform::WallTime> BriskoViewController::refreshTableHeaderDataSourceLastUpdated(
    RefreshTableHeaderView&) {
    return platform::Clock::current().wall();
}
