#pragma once
// What the topic pager asks of the screen that shows it. Apart from the pager, for the classes
// that only answer it.

#include <memory>

class Brisko;
class BriskoAd;
class BriskoAdView;

class BriskoAdViewDelegate {
public:
    virtual ~BriskoAdViewDelegate() = default;
    virtual void briskoAdViewDidSelectItem(BriskoAdView& /*pager*/, const std::shared_ptr<BriskoAd>& /*item*/) {}
    virtual void pushToRoom(const std::shared_ptr<Brisko>& /*topic*/) {}
    virtual void goToNewTaskView() {}
};
