#pragma once
// The feedback screen ("FeedbackThreadViewController").

#include <string>

class IFeedbackThreadViewController {
public:
    virtual ~IFeedbackThreadViewController() = default;
    // The feedback service's app key.
    virtual void setAppkey(const std::string& appkey) = 0;
};
