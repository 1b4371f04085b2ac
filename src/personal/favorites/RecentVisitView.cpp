/*
 * Shows the rooms a user visited last, read from the local store without a web request.
 * updateView() passes the session's user id to loadVisitRooms(), which fills m_rooms and reloads
 * the table before it returns. The delegate callbacks only log and change no rows.
 */
#include "personal/favorites/RecentVisitView.h"

#include "core/models/Room.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "platform/foundation/Log.h"
#include "platform/ui/alerts/Toast.h"
#include "shell/ShellTexts.h"
#include "shell/common/ViewControllerCustom.h"

#include <exception>

using namespace platform::ui;

void RecentVisitView::updateView() { loadVisitRooms(sessionUserId()); }

// Login and connection are checked although the rows are local; when either check fails, m_rooms
// keeps what it had. A std::exception from the loading ends in the log and does not reach the
// caller.
void RecentVisitView::loadVisitRooms(int64_t userId) {
    try {
        if (!UserStatus::getGlobalUserStatus()->isLogin()) {
            Toast::showText(texts::kNotSignedIn);
            sayWhyEmpty(texts::kNotSignedIn);
            return;
        }
        if (!custom::connectedToNetWork(*this)) {
            custom::showMsgBox(*this);
            return;
        }
        PDataBase store;
        store.open();
        m_rooms.clear();
        // kVisitCount is passed as the limit and null entries are skipped, so fewer rows than that
        // can appear.
        for (const auto& room : store.getRecentVisitRoomLimitCountSetRowCount(userId, kVisitCount))
            if (room) m_rooms.push_back(room->copyOfListing());
        if (m_rooms.empty()) Toast::showText(kNoVisits);
        reloadTable();
        store.close();
    } catch (const std::exception& e) {
        platform::logf("RecentVisitView: loading the visits failed: {}", e.what());
    }
}

void RecentVisitView::loadRoomListDidFailWithError(RoomList&, const std::optional<std::string>& error) {
    platform::logf("RecentVisitView: list failed: {}", error.value_or(""));
}

void RecentVisitView::loadRoomListDidFinishLoadingWithResult(RoomList&, const std::optional<std::string>& errorMsg) {
    platform::logf("RecentVisitView: list done: {}", errorMsg.value_or("ok"));
}

void RecentVisitView::createFavoriteRoomDidFailWithError(Room&, const std::optional<std::string>& error) {
    platform::logf("RecentVisitView: favourite request failed: {}", error.value_or(""));
}

void RecentVisitView::createFavoriteRoomDidFinishLoadingWithResult(Room&, const std::optional<std::string>& errorMsg) {
    platform::logf("RecentVisitView: favourite request done: {}", errorMsg.value_or("ok"));
}
