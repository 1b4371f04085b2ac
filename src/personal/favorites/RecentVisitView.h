#pragma once
// The rooms the signed-in user entered last (the newest ten), read from the local store,
// three tiles to a row. Opened from the side menu, the hall's collection screen and as the
// second segment of the personal tab. Main thread.

#include "core/models/RoomDelegate.h"
#include "core/models/RoomListDelegate.h"
#include "personal/favorites/RecentVisitViewDelegate.h"
#include "personal/favorites/RoomTileList.h"
#include "shell/IRecentVisitView.h"
#include "shell/ShellTexts.h"

#include <cstdint>
#include <memory>

class RecentVisitView : public RoomTileList, public IRecentVisitView, public RoomListDelegate, public RoomDelegate {
public:
    static constexpr const char* kNoVisits = "您最近未访问过房间";
    static constexpr int32_t kVisitCount = 10;

    static std::shared_ptr<RecentVisitView> make() { return std::make_shared<RecentVisitView>(); }

    std::string className() const override { return "RecentVisitView"; }

    // IRecentVisitView
    void setIsFromMenuView(bool fromMenu) override { RoomTileList::setIsFromMenuView(fromMenu); }
    void updateView() override;
    void rightBtnAction() override { RoomTileList::rightBtnAction(); }

    void loadVisitRooms(int64_t userId);

    const std::vector<std::shared_ptr<Room>>& visitArray() const { return m_rooms; }
    // Kept for the record's shape; never set.
    int64_t currentUserId() const { return m_currentUserId; }
    std::shared_ptr<RecentVisitViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<RecentVisitViewDelegate>& d) { m_delegate = d; }

    // RoomListDelegate and RoomDelegate: logged only.
    void loadRoomListDidFailWithError(RoomList& list, const std::optional<std::string>& error) override;
    void loadRoomListDidFinishLoadingWithResult(RoomList& list, const std::optional<std::string>& errorMsg) override;
    void createFavoriteRoomDidFailWithError(Room& room, const std::optional<std::string>& error) override;
    void createFavoriteRoomDidFinishLoadingWithResult(Room& room, const std::optional<std::string>& errorMsg) override;

protected:
    std::string listTitle() const override { return texts::kRecentVisits; }
    std::string emptyText() const override { return kNoVisits; }

private:
    int64_t m_currentUserId = 0;
    std::weak_ptr<RecentVisitViewDelegate> m_delegate;
};
