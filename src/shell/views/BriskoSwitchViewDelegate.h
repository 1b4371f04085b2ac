#pragma once
// The receiver of a tab strip's taps (BriskoSwitchView). Does nothing unless overridden.

class BriskoSwitchViewDelegate {
public:
    virtual ~BriskoSwitchViewDelegate() = default;
    // The tab at `index` became the selected one.
    virtual void switchButtonClick(int /*index*/) {}
};
