#pragma once
// What a topic tile asks of the screen that shows it. Apart from the tile, for the classes that
// only answer it.

#include <memory>

class Brisko;

class BriskoCellViewDelegate {
public:
    virtual ~BriskoCellViewDelegate() = default;
    virtual void pushToRoom(const std::shared_ptr<Brisko>& /*topic*/) {}
};
