#pragma once
// The personal tab as the recent-visit list's owner. Declared for it; the list enters rooms
// itself and never calls it.

#include <memory>

class Room;

class RecentVisitViewDelegate {
public:
    virtual ~RecentVisitViewDelegate() = default;
    virtual void pushAnchorFromRecentVisitView(const std::shared_ptr<Room>& /*room*/) {}
};
