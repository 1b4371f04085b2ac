/*
 * Runs two small state machines for the post lists: the follow mode, which a timer resets, and the
 * loading flags of the all list and the my list. A pull on the header reaches
 * reloadTableViewDataSource, which sets the visible list's flag and either asks the delegate for a
 * range of older posts or, a second later, reports that there are none. doneLoadingTableViewData
 * ends both paths by clearing the flag.
 */
#include "debate/chats/BriskoChatsPaging.h"

#include "core/models/BriskoChatMessage.h"
#include "core/models/BriskoRoomInfo.h"
#include "debate/chats/BriskoChatsController.h"
#include "debate/chats/BriskoChatsLists.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/lists/RefreshTableHeaderView.h"
#include "platform/ui/lists/TableView.h"
#include "shell/BriskoChatsControllerDelegate.h"

#include <algorithm>
#include <chrono>

using namespace platform::ui;

BriskoChatsPaging::BriskoChatsPaging(BriskoChatsController& screen) : m_screen(screen) {}

BriskoChatsPaging::~BriskoChatsPaging() = default;

// The header lies directly above the first row: for a table 400 high it spans y -400 to 0, so it
// shows only when the table is pulled down. Its size comes from the first call and is not updated
// later.
void BriskoChatsPaging::layout(TableView& allTable) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!m_refreshHeaderView) {
        const double tableHeight = allTable.frame().size.height;
        m_refreshHeaderView = RefreshTableHeaderView::make({0, -tableHeight, allTable.frame().size.width, tableHeight});
        m_refreshHeaderView->setDelegate(m_screen.share(*this));
        m_refreshHeaderView->setTriggerOffset(-25);
        allTable.addSubview(m_refreshHeaderView);
    }
    m_refreshHeaderView->refreshLastUpdatedDate();
}

// Picks the flag by the style at the time of this call. Only the all list has a pull header to
// close, and its flag is cleared first, so a header that asks again is told that nothing is
// loading.
void BriskoChatsPaging::doneLoadingTableViewData() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_screen.lists().style() == 1) {
        m_myLoading = false;
        return;
    }
    m_allLoading = false;
    if (m_refreshHeaderView)
        m_refreshHeaderView->refreshScrollViewDataSourceDidFinishedLoading(*m_screen.lists().allTableView());
}

void BriskoChatsPaging::reSetTimer() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_mode = 1;
    auto& loop = platform::RunLoop::main();
    // Without the cancel, an earlier timer would end the mode too soon. With scrolls at 0 s and 3
    // s, following resumes at 8 s, not at 5 s.
    loop.cancelPerforms(&m_screen, "autoPlayMessage");
    std::weak_ptr<BriskoChatsPaging> weak = m_screen.share(*this);
    loop.performAfter(
        std::chrono::seconds(5),
        [weak] {
            if (auto self = weak.lock()) self->autoPlayMessage();
        },
        &m_screen, "autoPlayMessage");
}

void BriskoChatsPaging::scrolled(ScrollView& scrollView) {
    if (m_refreshHeaderView) m_refreshHeaderView->refreshScrollViewDidScroll(scrollView);
}

void BriskoChatsPaging::endedDragging(ScrollView& scrollView) {
    if (m_refreshHeaderView) m_refreshHeaderView->refreshScrollViewDidEndDragging(scrollView);
}

void BriskoChatsPaging::refreshTableHeaderDidTriggerRefresh(RefreshTableHeaderView& /*view*/) {
    reloadTableViewDataSource();
}

bool BriskoChatsPaging::refreshTableHeaderDataSourceIsLoading(RefreshTableHeaderView& /*view*/) {
    return m_screen.lists().style() == 1 ? m_myLoading : m_allLoading;
}

// No load time is stored; the header gets the current time whenever it asks.
std::optional<platform::WallTime> BriskoChatsPaging::refreshTableHeaderDataSourceLastUpdated(
    RefreshTableHeaderView& /*view*/) {
    return platform::Clock::current().wall();
}

void BriskoChatsPaging::reloadTableViewDataSource() {
    CORVINA_ASSERT_MAIN_THREAD();
    BriskoChatsLists& lists = m_screen.lists();
    (lists.style() == 1 ? m_myLoading : m_allLoading) = true;
    auto d = m_screen.delegate();
    // The page is counted from the whole list even while the my list is visible. It starts from
    // the second entry, so a list with fewer than two posts goes to the "no more" path, as does a
    // missing delegate.
    const auto& posts = lists.wholeChatEntries().messages;
    if (posts.size() > 1 && d) {
        const int32_t n = posts[1]->index;
        // Done before the request, because an owner that answers within the call would otherwise
        // have its new posts dropped.
        lists.clearBatch();
        if (n > 1) {
            const int32_t topic = m_screen.briRoomInfo() ? m_screen.briRoomInfo()->topicId : 0;
            // Asks for at most 20 posts that end just before n: n = 35 asks for 15 to 34, and n =
            // 8 asks for 1 to 7. With n = 1 nothing older exists and this is skipped.
            d->BriskoChatsLoadMoreMessageWithTopicStartIndexEndIndex(m_screen, topic, std::max(1, n - 20), n - 1);
            return;
        }
    }
    // The loading flag stays set during this second, until noMoreBriskoMessage clears it.
    std::weak_ptr<BriskoChatsPaging> weak = m_screen.share(*this);
    platform::RunLoop::main().performAfter(
        std::chrono::seconds(1),
        [weak] {
            if (auto self = weak.lock()) self->noMoreBriskoMessage();
        },
        &m_screen, "noMoreBriskoMessage");
}

void BriskoChatsPaging::noMoreBriskoMessage() {
    CORVINA_ASSERT_MAIN_THREAD();
    doneLoadingTableViewData();
    Toast::showText("亲，没有更多了哦");
}
