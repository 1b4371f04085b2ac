#pragma once
// A step of `corvina --demo`: a conversation with the demo partner on the one-to-one chat
// screen over the open offline channel. It sends one line and reports the line's state as
// the offline server's receipt arrives. Main thread.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class DemoChat {
public:
    static constexpr const char* kLine = "你好！晚上见 [/微笑]";

    // The transcript lines; `stopped` ends the wait early.
    std::vector<std::string> run(int partner, const std::string& partnerName, std::chrono::seconds timeout,
                                 const std::function<bool()>& stopped);
};
