#pragma once

#include "shell/ShellNotifications.h"
// The final-vote popup of the debate screen ("BriskoVoteView", a view made by name through
// the screen registry with its frame). The room screen adds it over its view, starts it
// with the record's end time ("yyyy-MM-dd HH:mm:ss", server clock) and the device clock's
// offset from the server's (seconds), and gives it the topic id. A bet posts notification::kBriskoChatsFinalVote
// with the object platform::Value {"<side>": "<topic id>"} (side "1" blue, "2" red).

#include <cstdint>
#include <string>

class IBriskoVoteView {
public:
    virtual ~IBriskoVoteView() = default;
    virtual void startWithFinalTimeTimestamp(const std::string& finalTime, double timestamp) = 0;
    virtual void setTopicID(int32_t topicId) = 0;
    virtual int32_t topicID() const = 0;
};
