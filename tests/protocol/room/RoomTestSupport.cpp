#include "RoomTestSupport.h"
#include "support/Wait.h"

#include <cstring>

namespace roomtest {

Recorder& Recorder::instance() {
    static Recorder r;
    return r;
}

void Recorder::Callback(int nMessage, int nArg0, int nArg1, void* pObject) {
    Event e;
    e.code = nMessage;
    e.arg0 = nArg0;
    e.arg1 = nArg1;
    e.hasRecord = pObject != nullptr;
    e.raw = pObject;
    if (pObject != nullptr) {
        switch (nMessage) {
        case 1125: case 1126: case 1166: {
            std::unique_ptr<_TChatFontInfo> r(static_cast<_TChatFontInfo*>(pObject));
            e.text = r->sCharContent;
            e.font = std::shared_ptr<std::remove_reference_t<decltype(*r)>>(std::move(r));
            break;
        }
        case 1128: case 1129: {
            std::unique_ptr<CGiftItem> r(static_cast<CGiftItem*>(pObject));
            e.gift = std::shared_ptr<std::remove_reference_t<decltype(*r)>>(std::move(r));
            break;
        }
        case 1150: {
            std::unique_ptr<_TAVTempPost> r(static_cast<_TAVTempPost*>(pObject));
            e.text = r->szcon;
            e.notice = std::shared_ptr<std::remove_reference_t<decltype(*r)>>(std::move(r));
            break;
        }
        case 1139: {
            std::unique_ptr<_TAVOddsRes> r(static_cast<_TAVOddsRes*>(pObject));
            e.odds = std::shared_ptr<std::remove_reference_t<decltype(*r)>>(std::move(r));
            break;
        }
        case 1233: {
            std::unique_ptr<_TPrivateMicInfo> r(static_cast<_TPrivateMicInfo*>(pObject));
            e.privateMic = std::shared_ptr<std::remove_reference_t<decltype(*r)>>(std::move(r));
            break;
        }
        case 1234: {
            std::unique_ptr<_TSearchUserInfo> r(static_cast<_TSearchUserInfo*>(pObject));
            e.search = std::shared_ptr<std::remove_reference_t<decltype(*r)>>(std::move(r));
            break;
        }
        case 1324: case 1328: {
            std::unique_ptr<_TBriskoInfo> r(static_cast<_TBriskoInfo*>(pObject));
            e.topic = std::shared_ptr<std::remove_reference_t<decltype(*r)>>(std::move(r));
            break;
        }
        case 1325: {
            std::unique_ptr<CVoiceInfo> r(static_cast<CVoiceInfo*>(pObject));
            e.voice = std::shared_ptr<std::remove_reference_t<decltype(*r)>>(std::move(r));
            break;
        }
        case 1326: {
            std::unique_ptr<std::list<CVoiceInfoPtr>> r(static_cast<std::list<CVoiceInfoPtr>*>(pObject));
            for (const auto& v : *r) e.voices.push_back(*v);
            break;
        }
        case 1330: {
            std::unique_ptr<_TTalkValues9> r(static_cast<_TTalkValues9*>(pObject));
            e.ints.assign(std::begin(r->nValues), std::end(r->nValues));
            break;
        }
        case 0x1319344: case 0x1319351: {
            std::unique_ptr<_TTalkValues4> r(static_cast<_TTalkValues4*>(pObject));
            e.ints.assign(std::begin(r->nValues), std::end(r->nValues));
            break;
        }
        default: {
            // Every other record is a text.
            std::unique_ptr<char[]> r(static_cast<char*>(pObject));
            e.text = r.get();
            break;
        }
        }
    }
    Recorder& self = instance();
    std::function<void(int)> hook;
    {
        std::lock_guard lock(self.m_mutex);
        hook = self.m_hook;
    }
    if (hook) hook(nMessage);
    {
        std::lock_guard lock(self.m_mutex);
        self.m_events.push_back(std::move(e));
    }
    self.m_cv.notify_all();
}

void Recorder::clear() {
    std::lock_guard lock(m_mutex);
    m_events.clear();
    m_hook = nullptr;
}

std::vector<Event> Recorder::events() const {
    std::lock_guard lock(m_mutex);
    return m_events;
}

std::vector<int> Recorder::codes() const {
    std::lock_guard lock(m_mutex);
    std::vector<int> out;
    for (const auto& e : m_events) out.push_back(e.code);
    return out;
}

size_t Recorder::count() const {
    std::lock_guard lock(m_mutex);
    return m_events.size();
}

bool Recorder::waitCount(size_t count) const {
    std::unique_lock lock(m_mutex);
    return testsupport::waitFor(m_cv, lock, [&] { return m_events.size() >= count; });
}

void Recorder::setHook(std::function<void(int)> hook) {
    std::lock_guard lock(m_mutex);
    m_hook = std::move(hook);
}

std::unique_ptr<CRoomSocket> makeClient(const std::string& myID, const std::string& password) {
    Recorder::instance().clear();
    auto client = std::make_unique<CRoomSocket>();
    client->SetCallback(&Recorder::Callback);
    client->SetUserInfo(myID, password);
    client->SetRoomInfo("127.0.0.1", 1, 50001, "");
    return client;
}

int feed(CRoomSocket& client, const peers::Bytes& frame) {
    CBuffer buffer(frame.data(), static_cast<uint32_t>(frame.size()));
    return client.SocketWork(&buffer);
}

}  // namespace roomtest

namespace {
// Tests resolve the carrier probe on loopback: "localhost" answers the first reference.
[[maybe_unused]] const bool g_bProbeOnLoopback =
    (CRoomSocket::SetSPProbe("localhost", "127.0.0.1", "127.0.0.2"), true);
}  // namespace
