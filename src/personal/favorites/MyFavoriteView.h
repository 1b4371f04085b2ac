#pragma once
// The signed-in user's favourite rooms as the web service lists them, three tiles to a row;
// the loaded rooms are also written into the local room table (so that entering one puts
// it into the recent visits). Opened from the side menu (with "返回大厅") and as the first
// segment of the personal tab. Main thread.

#include "core/models/RoomDelegate.h"
#include "core/models/RoomListDelegate.h"
#include "personal/favorites/MyFavoriteViewDelegate.h"
#include "personal/favorites/RoomTileList.h"
#include "shell/IMyFavoriteView.h"
#include "shell/ShellTexts.h"

#include <cstdint>
#include <memory>

class RoomList;

class MyFavoriteView : public RoomTileList, public IMyFavoriteView, public RoomListDelegate, public RoomDelegate {
public:
    static constexpr const char* kLoadFailed = "获取收藏的房间信息失败";
    static constexpr const char* kNoFavorites = "您还未收藏房间,快去收藏吧";

    static std::shared_ptr<MyFavoriteView> make() { return std::make_shared<MyFavoriteView>(); }

    void viewDidLoad() override;
    std::string className() const override { return "MyFavoriteView"; }

    // IMyFavoriteView
    void setIsFromMenuView(bool fromMenu) override { RoomTileList::setIsFromMenuView(fromMenu); }
    void updateView() override;

    void loadMyFavoriteRooms(int64_t userId);

    const std::vector<std::shared_ptr<Room>>& favoriteArray() const { return m_rooms; }
    const std::shared_ptr<RoomList>& favoriteRoomlist() const { return m_favoriteRoomlist; }
    int64_t currentUserId() const { return m_currentUserId; }
    std::shared_ptr<MyFavoriteViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<MyFavoriteViewDelegate>& d) { m_delegate = d; }

    // RoomListDelegate
    void loadRoomListDidFailWithError(RoomList& list, const std::optional<std::string>& error) override;
    void loadRoomListDidReceiveJsonData(RoomList& list, const std::string& json) override;
    void loadRoomListDidFinishLoadingWithResult(RoomList& list, const std::optional<std::string>& errorMsg) override;
    // RoomDelegate
    void createFavoriteRoomDidFailWithError(Room& room, const std::optional<std::string>& error) override;
    void createFavoriteRoomDidReceiveJsonData(Room& room, const std::string& json) override;
    void createFavoriteRoomDidFinishLoadingWithResult(Room& room, const std::optional<std::string>& errorMsg) override;

protected:
    std::string listTitle() const override { return texts::kMyFavourites; }
    std::string emptyText() const override { return kNoFavorites; }

private:
    std::shared_ptr<RoomList> m_favoriteRoomlist;
    int64_t m_currentUserId = 0;
    std::weak_ptr<MyFavoriteViewDelegate> m_delegate;
};
