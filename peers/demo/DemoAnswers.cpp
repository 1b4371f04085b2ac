// The demo service's partners are online and answer: asked who is online, the server says
// everyone asked about is; a line the user sends over the offline channel is acknowledged at
// once, and its receiver answers it a moment later.
#include "peers/chat/OffChatPeer.h"
#include "peers/demo/DemoService.h"
#include "platform/foundation/Charset.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <string>

namespace peers::demo {

namespace {

constexpr auto kAnswerAfter = std::chrono::milliseconds(2000);

// What 小红 says back, in turn; others answer with the second list.
constexpr std::array kPartnerAnswers = {"收到啦～", "我在演示房间看直播呢，你也来吧", "哈哈，你真有意思",
                                        "好呀，晚上见！", "嗯嗯，我也这么觉得"};
constexpr std::array kOtherAnswers = {"你好，我现在有点忙，晚点聊", "好的，收到"};

// The text of a line's "<Tx>" (the XML arrives in GBK).
std::string lineText(const std::string& xmlGbk) {
    const std::string xml = platform::gbkToUtf8(xmlGbk).value_or("");
    const size_t open = xml.find("<Tx>"), close = xml.find("</Tx>");
    return open == std::string::npos || close == std::string::npos || close < open
               ? ""
               : xml.substr(open + 4, close - open - 4);
}

}  // namespace

void DemoService::answerOfflineLines(ServiceClock& clock) {
    // Who is online: everyone asked about ("1_<user>_<room>" keys, blank-separated), as
    // "<key>1</key>" each.
    m_offline.on(offchat::kStatus, [](TcpPeer& peer, const Frame& frame) {
        const std::string query(frame.payload.c_str());
        std::string answer;
        size_t from = 0;
        while (from < query.size()) {
            const size_t end = std::min(query.find(' ', from), query.size());
            if (end > from) {
                const std::string key = query.substr(from, end - from);
                answer += "<" + key + ">1</" + key + ">";
            }
            from = end + 1;
        }
        if (!answer.empty()) peer.send(offchat::statusAnswer(answer), frame.client);
    });
    m_offline.on(offchat::kChat, [&clock, turns = std::make_shared<size_t>(0)](TcpPeer& peer, const Frame& frame) {
        peer.send(offchat::receipt(1, 0, static_cast<int32_t>(frame.sequence)), frame.client);
        offchat::ChatRequest request;
        if (!offchat::readChatRequest(frame, request) || request.tail.toId <= 0) return;
        const std::string heard = lineText(request.xml);
        const bool partner = request.tail.toId == kPartnerNumber;
        std::string answer = heard.find("你好") != std::string::npos
                                 ? "你好呀！"
                                 : (partner ? kPartnerAnswers[(*turns)++ % kPartnerAnswers.size()]
                                            : kOtherAnswers[(*turns)++ % kOtherAnswers.size()]);
        // The answer's envelope: from the receiver back to the sender.
        offchat::Tail tail;
        tail.time = platform::formatDate(platform::Clock::current().wall(), "yyyy-MM-dd HH:mm:ss");
        tail.fromId = request.tail.toId;
        tail.fromName = request.tail.toName;
        tail.fromSex = partner ? 2 : 1;
        tail.toId = request.tail.fromId;
        tail.toName = request.tail.fromName;
        tail.roomIdx = request.tail.roomIdx;
        tail.platform = 1;
        const auto xml = platform::utf8ToGbk("<Log><Tx>" + answer + "</Tx></Log>");
        clock.after(kAnswerAfter, [&peer, client = frame.client, line = offchat::liveChat(xml.value_or(""), tail)] {
            peer.send(line, client);
        });
    });
}

void DemoService::keepOnlyLatestFrames() {
    constexpr size_t kKept = 2000;
    m_login.setKeepLimit(kKept);
    m_offline.setKeepLimit(kKept);
}

}  // namespace peers::demo
