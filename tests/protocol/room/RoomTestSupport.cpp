/*
 * Records what the room client reports through its plain-function callback and gives tests a
 * client to drive. A report enters Callback on the reporting thread, its record is taken over and
 * copied into an Event, the hook runs, and then the event is stored and waiting threads are woken.
 * All tests share one recorder, so makeClient clears it before building a client. A mutex guards
 * the events and the hook.
 */
#include "RoomTestSupport.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <cstring>

namespace roomtest {

// The function-local static is built on first use, and C++ makes that safe when several threads
// get here together.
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
    // Keep this for comparing addresses only: the record is handed over just below, so the pointer
    // must not be followed later.
    e.raw = pObject;
    if (pObject != nullptr) {
        // The record as the room screen takes it over; a copy of what it said stays here.
        const platform::Value record = TakeRoomRecord(nMessage, pObject);
        // ADD_FAILURE marks the test as failed but does not return, so the event is still stored
        // and waiting tests go on.
        if (record.isNull()) ADD_FAILURE() << "code " << nMessage << " came with a record of no known type";
        if (record.isString()) e.text = record.string();
        // The record holds one type, so the requests for other types give null and leave those
        // fields empty.
        e.font = record.object<_TChatFontInfo>();
        e.gift = record.object<CGiftItem>();
        e.notice = record.object<_TAVTempPost>();
        e.odds = record.object<_TAVOddsRes>();
        e.privateMic = record.object<_TPrivateMicInfo>();
        e.search = record.object<_TSearchUserInfo>();
        e.topic = record.object<_TBriskoInfo>();
        e.voice = record.object<CVoiceInfo>();
        if (e.font) e.text = e.font->sCharContent;
        if (e.notice) e.text = e.notice->szcon;
        if (const auto list = record.object<std::list<CVoiceInfoPtr>>())
            for (const auto& v : *list) e.voices.push_back(*v);
        if (const auto counts = record.object<_TTalkValues9>())
            e.ints.assign(std::begin(counts->nValues), std::end(counts->nValues));
        if (const auto values = record.object<_TTalkValues4>())
            e.ints.assign(std::begin(values->nValues), std::end(values->nValues));
    }
    Recorder& self = instance();
    std::function<void(int)> hook;
    {
        std::lock_guard lock(self.m_mutex);
        // The hook is copied under the lock and run outside it. A slow hook then blocks no reader,
        // and a hook that calls back into the recorder does not deadlock.
        hook = self.m_hook;
    }
    if (hook) hook(nMessage);
    {
        std::lock_guard lock(self.m_mutex);
        self.m_events.push_back(std::move(e));
    }
    self.m_cv.notify_all();
}

// This drops the hook too, so set a hook after clear() or makeClient(), not before.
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

// More events than asked for also satisfy the wait. The result is false when the time runs out
// first.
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

// Dispatch runs on the calling thread, and the buffer lives only for this call.
int feed(CRoomSocket& client, const peers::Bytes& frame) {
    CBuffer buffer(frame.data(), static_cast<uint32_t>(frame.size()));
    return client.SocketWork(&buffer);
}

}  // namespace roomtest

namespace {
// Tests resolve the carrier probe on loopback: "localhost" answers the first reference.
[[maybe_unused]] const bool g_bProbeOnLoopback = (CRoomSocket::SetSPProbe("localhost", "127.0.0.1", "127.0.0.2"), true);
}  // namespace
