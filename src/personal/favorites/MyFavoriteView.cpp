/*
 * Loads the favourite rooms from the web service, shows them as tiles and writes them into the
 * local store. updateView() starts a request through one RoomList, whose callbacks end it: failure
 * or finish takes the progress view away, and a good finish replaces m_rooms, writes the store and
 * reloads the table. The Room callbacks only log.
 */
#include "personal/favorites/MyFavoriteView.h"

#include "core/models/Room.h"
#include "core/models/RoomList.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "platform/PlatformTexts.h"
#include "platform/foundation/Log.h"
#include "platform/ui/alerts/Toast.h"
#include "shell/ShellTexts.h"
#include "shell/common/NavigationItemMargin.h"
#include "shell/common/ViewControllerCustom.h"

using namespace platform::ui;

void MyFavoriteView::viewDidLoad() {
    RoomTileList::viewDidLoad();
    std::weak_ptr<MyFavoriteView> weak = std::static_pointer_cast<MyFavoriteView>(shared_from_this());
    auto button = custom::leftLoginSyleButtonWithTitleTargetAction(*this, texts::kBackToHall, shared_from_this(),
                                                                   [weak](const auto&) {
                                                                       if (auto list = weak.lock())
                                                                           list->rightBtnAction();
                                                                   });
    margin::setRightBarButtonItem(navigationItem(), button);
}

void MyFavoriteView::updateView() { loadMyFavoriteRooms(sessionUserId()); }

// The login check looks at the session, not at userId. Both early returns come before the progress
// view is put up, as no request would follow whose callback could remove it.
void MyFavoriteView::loadMyFavoriteRooms(int64_t userId) {
    auto status = UserStatus::getGlobalUserStatus();
    if (!status->isLogin()) {
        Toast::showText(texts::kNotSignedIn);
        sayWhyEmpty(texts::kNotSignedIn);
        return;
    }
    if (!custom::connectedToNetWork(*this)) {
        custom::showMsgBox(*this);
        return;
    }
    custom::addProgressingViewWithMessage(*this, texts::kLoading);
    m_currentUserId = userId;
    // The list is made once and reused by later loads. Its delegate needs two casts, first down to
    // this class and then to RoomListDelegate, because the screen's base class is not related to
    // that interface.
    if (!m_favoriteRoomlist) {
        m_favoriteRoomlist = std::make_shared<RoomList>();
        m_favoriteRoomlist->setDelegate(
            std::static_pointer_cast<RoomListDelegate>(std::static_pointer_cast<MyFavoriteView>(shared_from_this())));
    }
    m_favoriteRoomlist->loadFavoriteRooms(userId);
}

void MyFavoriteView::loadRoomListDidFailWithError(RoomList&, const std::optional<std::string>& error) {
    platform::logf("MyFavoriteView: favourites failed: {}", error.value_or(""));
    custom::removeProgressingView(*this);
    Toast::showText(kLoadFailed);
    sayWhyEmpty(kLoadFailed);
}

void MyFavoriteView::loadRoomListDidReceiveJsonData(RoomList&, const std::string& json) {
    platform::logf("MyFavoriteView: favourites reply {}", json);
}

void MyFavoriteView::loadRoomListDidFinishLoadingWithResult(RoomList& list,
                                                            const std::optional<std::string>& errorMsg) {
    custom::removeProgressingView(*this);
    // With an error text in the reply, the rows of the last good load stay and the store is not
    // touched.
    if (errorMsg) {
        Toast::showText(*errorMsg);
        reloadTable();
        return;
    }
    m_rooms.clear();
    PDataBase store;
    store.open();
    // One begin and commit enclose the whole batch, so a return added inside the loop would skip
    // both the commit and the close. Rooms are only inserted; one that is no longer a favourite is
    // not removed from the store here.
    store.doBegin();
    for (const auto& room : list.rooms()) {
        // Null entries reach neither the rows nor the store, so a list holding nothing else counts
        // as empty below.
        if (!room) continue;
        m_rooms.push_back(room->copyOfListing());
        store.insertRoomSetTitleSetIconUrlSetMemberCountSetMaxNumberSetRoomClassIdSetRoomDxIPSetRoomWtIPSetRoomPort(
            room->roomId(), room->title(), room->iconUrl(), static_cast<int32_t>(room->memberCount()),
            static_cast<int32_t>(room->maxNumber()), room->roomClassId(), room->dxIp(), room->wtIp(), room->port());
    }
    store.doCommit();
    store.close();
    if (m_rooms.empty()) Toast::showText(kNoFavorites);
    reloadTable();
}

void MyFavoriteView::createFavoriteRoomDidFailWithError(Room&, const std::optional<std::string>& error) {
    platform::logf("MyFavoriteView: favourite request failed: {}", error.value_or(""));
}

void MyFavoriteView::createFavoriteRoomDidReceiveJsonData(Room&, const std::string& json) {
    platform::logf("MyFavoriteView: favourite reply {}", json);
}

void MyFavoriteView::createFavoriteRoomDidFinishLoadingWithResult(Room&, const std::optional<std::string>& errorMsg) {
    platform::logf("MyFavoriteView: favourite request done: {}", errorMsg.value_or("ok"));
}
