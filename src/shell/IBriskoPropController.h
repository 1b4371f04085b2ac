#pragma once
// The vote-prop exchange screen ("BriskoPropController", made by name) as the room screen
// opens it: the handler gets the chosen tag and count and answers the request's result.

#include <functional>

class IBriskoPropController {
public:
    using SelectHandler = std::function<int(int tag, int count)>;
    virtual ~IBriskoPropController() = default;
    virtual void setSelectHandler(SelectHandler handler) = 0;
};
