#pragma once
// The final-vote popup ("BriskoVoteView", made by name with the room view's bounds) as the
// room screen drives it. The choice is posted as "BriskoChatsFinalVote" with
// {topic id text: "1" or "2"}.

#include <cstdint>
#include <string>

class IBriskoVoteView {
public:
    virtual ~IBriskoVoteView() = default;
    // The debate's final time text and the clock offset (device minus server, seconds).
    virtual void setFinalTimeTimestamp(const std::string& finalTime, double timestamp) = 0;
    virtual void setTopicID(int32_t topicId) = 0;
};
