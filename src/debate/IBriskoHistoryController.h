#pragma once
// The past-debate screen ("BriskoHistoryController") as the topic search opens it: made by
// name through the screen registry and given the topic before it is pushed.

#include <memory>

class Brisko;

class IBriskoHistoryController {
public:
    virtual ~IBriskoHistoryController() = default;
    virtual void setBkItem(std::shared_ptr<Brisko> item) = 0;
};
