#pragma once
// What a load-more footer tells the screen that loads. Apart from the view, for the classes
// that only answer it.

namespace platform::ui {

class RefreshFooterView;

class RefreshFooterViewDelegate {
public:
    virtual ~RefreshFooterViewDelegate() = default;
    virtual void refreshViewBeginRefreshing(RefreshFooterView& /*view*/) {}
};

}  // namespace platform::ui
