#pragma once
// The personal tab as the favourites list's owner. Declared for it; the list enters rooms
// itself and never calls it.

#include <memory>

class Room;

class MyFavoriteViewDelegate {
public:
    virtual ~MyFavoriteViewDelegate() = default;
    virtual void pushAnchorFromFavoriteView(const std::shared_ptr<Room>& /*room*/) {}
};
