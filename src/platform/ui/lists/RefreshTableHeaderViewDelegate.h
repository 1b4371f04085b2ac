#pragma once
// What a pull-to-refresh header asks of the screen that loads. Apart from the view, for the
// classes that only answer it.

#include "platform/foundation/Clock.h"

#include <optional>

namespace platform::ui {

class RefreshTableHeaderView;

class RefreshTableHeaderViewDelegate {
public:
    virtual ~RefreshTableHeaderViewDelegate() = default;
    virtual void refreshTableHeaderDidTriggerRefresh(RefreshTableHeaderView& /*view*/) {}
    virtual bool refreshTableHeaderDataSourceIsLoading(RefreshTableHeaderView& /*view*/) { return false; }
    // None: the header shows no date.
    virtual std::optional<WallTime> refreshTableHeaderDataSourceLastUpdated(RefreshTableHeaderView& /*view*/) {
        return std::nullopt;
    }
};

}  // namespace platform::ui
