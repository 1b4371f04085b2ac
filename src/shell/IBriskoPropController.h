#pragma once
// The vote-prop exchange screen ("BriskoPropController", made by name through the screen
// registry). The room screen gives it the handler that sends a purchase, wraps it in a
// navigation controller and presents it. The handler takes the dialog's button tag (1
// confirm, 2 cancel) and the count of props, and answers 0 when the request went out (the
// screen then closes) or anything else to keep the screen open.

#include <functional>

class IBriskoPropController {
public:
    using SelectHandler = std::function<int(int tag, int count)>;
    virtual ~IBriskoPropController() = default;
    virtual void setSelectHandler(SelectHandler handler) = 0;
};
