// Lines per second of the room's message HTML (a chat line with two faces, a link and a user
// fragment; a system line with the payment words) and room reports per second through the
// event road to the posted line, with a room of 5,000 users in the session.

#include "core/config/FaceSpecial.h"
#include "core/config/SensitiveCharacterXmlParser.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/NotificationCenter.h"
#include "protocol/room/RoomMessages.h"
#include "protocol/room/TChatFontInfo.h"
#include "room/AnchorView.h"
#include "room/chat/AnchorChatLines.h"
#include "room/html/MessageUtil.h"
#include "room/life/AnchorLeave.h"
#include "room/road/RoomEventRoad.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <condition_variable>
#include <mutex>

namespace {

// Measures how fast room messages become HTML, and how fast chat reports travel from the socket
// callback to a posted notification. The benchmarks share one global session, filled once with
// faces, sensitive words and user records such as the ones made here. Two of them call the
// MessageUtil formatters directly, while the third feeds reports in batches and waits on a
// condition variable until as many lines have been posted.
platform::Value person(int level) {
    return platform::Value::dictionary({{"USER_POPEDOM_LEVEL", platform::Value(std::to_string(level))},
                                        {"USER_GENDER", "男"},
                                        {"USER_IS_KING", 0},
                                        {"USER_VP", 0x3}});
}

// The benchmark library may call a benchmark function several times while it settles on an
// iteration count, and all three functions call this one, so the flag keeps the session from being
// rebuilt. It is a plain bool and relies on the callers sharing one thread.
void fillSession() {
    static bool done = false;
    if (done) return;
    done = true;
    auto status = UserStatus::getGlobalUserStatus();
    status->setUserid("1000");
    status->setUsername("tester");
    status->setPassword("secret");
    platform::Value faces(platform::Value::Dictionary{});
    // The two-digit padding makes the keys match the codes in kChatText: 1 gives /[MRF_100001 with
    // f01.png, and 23 gives /[MRF_100023 with f23.png.
    for (int i = 1; i <= 99; ++i) faces.set(fmt::format("/[MRF_1000{:02}", i), fmt::format("f{:02}.png", i));
    status->setDicFacesMap(faces);
    status->setDicNoImageFacesMap(platform::Value(platform::Value::Dictionary{}));
    std::vector<std::shared_ptr<FaceSpecial>> specials;
    platform::Value specialMap(platform::Value::Dictionary{});
    for (int i = 0; i < 40; ++i) {
        auto face = std::make_shared<FaceSpecial>();
        // The doubled brace is fmt's escape for a single one, so the first key is /{S0.
        face->hk = fmt::format("/{{S{}", i);
        face->cn = fmt::format("[特{}]", i);
        specialMap.set(*face->hk, *face->cn);
        specials.push_back(face);
    }
    status->setFacesname(specials);
    status->setDicFaceSpecialMap(specialMap);
    auto words = SensitiveCharacterXmlParser::make();
    std::vector<std::string> list;
    for (int i = 0; i < 200; ++i) list.push_back(fmt::format("敏感词{}", i));
    words->setStrArray(list);
    status->setSensitiveXmlParser(words);
    platform::Value users(platform::Value::Dictionary{});
    // Ids run from 2000 to 6999 and levels repeat from 0 to 39. User 3234, looked up by
    // BM_ChatLine, is entry 1234 and has level 34.
    for (int i = 0; i < 5000; ++i) users.set(std::to_string(2000 + i), person(i % 40));
    status->setRoomUserMap(UserStatus::RoomUserMap::OnlineUsers, std::move(users));
}

const std::string kChatText = "大家好/[MRF_100001 看看 http://www.corvina.cn/room?id=5 /[MRF_100023 好不好";

void BM_ChatLine(benchmark::State& state) {
    fillSession();
    auto status = UserStatus::getGlobalUserStatus();
    for (auto _ : state) {
        const platform::Value user = status->roomUser(UserStatus::RoomUserMap::OnlineUsers, "3234");
        // Held in locals so that the raw pointers passed to the face formatter stay valid during
        // the call.
        const auto faces = status->sharedDicFacesMap();
        const auto noImage = status->sharedDicNoImageFacesMap();
        // Escaping comes first: done after the formatters, it would also escape the tags they add.
        std::string text = MessageUtil::formatChatMessage2Recharge(MessageUtil::escapeHtml(kChatText));
        text = MessageUtil::formatFace2HtmlFacesMapNoImageFacesMap(text, faces.get(), noImage.get());
        text = MessageUtil::formatRebotMessage2Html(text);
        std::string line = MessageUtil::formatUser2HtmlUserIdUserName(&user, "3234", std::string("张三")) + " " + text;
        benchmark::DoNotOptimize(line);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChatLine);

void BM_SystemLine(benchmark::State& state) {
    fillSession();
    for (auto _ : state) {
        std::string line =
            MessageUtil::formatSystemMessage2Html("系统提示:您的币不足，请充值! 办理vip享受更多特权，或升级VIP");
        benchmark::DoNotOptimize(line);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SystemLine);

// Chat reports from the receive thread's callback to "PublicMessage".
void BM_EventsThroughTheRoad(benchmark::State& state) {
    fillSession();
    auto anchor = AnchorView::make();
    anchor->view();
    anchor->chatLines().setM_bShowPubChat(true);
    std::mutex mutex;
    std::condition_variable cv;
    int64_t posted = 0;
    auto& center = platform::NotificationCenter::defaultCenter();
    // The address of posted serves as the observer's key, and the same address removes it after
    // the loop.
    center.addObserver("PublicMessage", &posted, [&](const platform::Notification&) {
        std::lock_guard lock(mutex);
        ++posted;
        cv.notify_all();
    });
    constexpr int kBatch = 1000;
    int64_t expected = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            auto* font = new _TChatFontInfo;
            // Stepping by 7 spreads the senders over the whole user map without repeating one
            // within a batch: report 714 comes from 6998 and report 715 wraps to 2005.
            font->nFromUserID = 2000 + (i * 7) % 5000;
            font->sFromName = "张三";
            font->sToName = "所有人";
            font->sCharContent = kChatText;
            font->nMsgType = 3;
            RoomSocketMessageCallback(ROOM_MSG_PUBLIC_CHAT, 1, 0, font);
        }
        expected += kBatch;
        // Taken only after the batch is handed in, because the observer needs the same mutex to
        // count.
        std::unique_lock lock(mutex);
        // There is no timeout, so every report must lead to a post: one that is filtered out would
        // leave this waiting forever. The target is cumulative, 1000 after the first round and
        // 2000 after the second.
        cv.wait(lock, [&] { return posted >= expected; });
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    center.removeObserversOf(&posted);
    anchor->leave().setIsExitRoom(true);
    // The queue is drained while the anchor view is still alive, after the room has been marked as
    // left.
    g_RoomEventQueue.waitUntilAllOperationsAreFinished();
}
BENCHMARK(BM_EventsThroughTheRoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
