// The transfer engine: one worker thread drives every transfer through one curl multi
// handle. Callers hand it requests and cancellations through a small command queue and
// wake it with curl_multi_wakeup; results travel back to each caller's run loop.

#include "platform/http/CallState.h"
#include "platform/http/Http.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/ProgramEnd.h"
#include "platform/foundation/RunLoop.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace platform::http {

namespace {

// --- Network activity ---------------------------------------------------------------------

std::mutex g_activityMutex;
int g_running = 0;
std::function<void(int)> g_activityObserver;
std::string g_confinedOrigin;                                                                 // under g_activityMutex
std::function<void(const std::string& url, const std::string& error)> g_unreachableObserver;  // likewise

// An exchange that ended without reaching its server: the name not resolved, the connection
// refused or not made in time.
bool unreachable(CURL* easy, CURLcode result) {
    switch (result) {
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT: return true;
        case CURLE_OPERATION_TIMEDOUT: {
            curl_off_t connected = 0;
            return easy != nullptr && curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connected) == CURLE_OK &&
                   connected == 0;
        }
        default: return false;
    }
}

void tellUnreachable(const std::string& url, const std::string& error) {
    std::function<void(const std::string&, const std::string&)> observer;
    {
        std::lock_guard lock(g_activityMutex);
        observer = g_unreachableObserver;
    }
    if (observer) observer(url, error);
}

void changeActivity(int delta) {
    std::function<void(int)> observer;
    int now;
    {
        std::lock_guard lock(g_activityMutex);
        g_running = std::max(0, g_running + delta);
        now = g_running;
        observer = g_activityObserver;
    }
    if (observer) observer(now);
}

// Runs once per call, on the caller's thread: the call no longer counts as running and
// its owner (a queue) may go on.
void endCall(const std::shared_ptr<Call::State>& state) {
    if (state->ended.exchange(true)) return;
    if (state->counted) changeActivity(-1);
    if (state->onEnd) {
        auto onEnd = std::move(state->onEnd);
        state->onEnd = nullptr;
        onEnd();
    }
}

// --- The engine -------------------------------------------------------------------------

// What transfers still running when the program ends fail with.
const std::string kEndedError = "the program is ending";

struct Transfer {
    std::shared_ptr<Call::State> state;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    curl_slist* connectTo = nullptr;  // the confinement's mapping, when one is set
    Response head;                    // the head being received / received
    bool headDelivered = false;
    std::string body;
    uint64_t received = 0;
    bool tooLarge = false;  // the reply went over its bound and was dropped
    curl_off_t lastSent = -1;
    char error[CURL_ERROR_SIZE] = {};
};

// The bound of a reply whose head is `head`: binary content types get the larger one.
uint64_t bodyBound(const Response& head) {
    const std::string type = head.header("Content-Type");
    for (const char* binary : {"image/", "audio/", "video/", "application/octet-stream", "application/zip"})
        if (type.rfind(binary, 0) == 0) return kMaxBinaryBody;
    return kMaxTextBody;
}

// Every host and port of this transfer (and of its redirects) connects to the confined origin.
void confine(Transfer& t, CURL* e) {
    std::string origin;
    {
        std::lock_guard lock(g_activityMutex);
        origin = g_confinedOrigin;
    }
    if (origin.empty()) return;
    t.connectTo = curl_slist_append(nullptr, ("::" + origin).c_str());
    curl_easy_setopt(e, CURLOPT_CONNECT_TO, t.connectTo);
}

// Reads finished replies (see Digest) one after the other on a thread of its own, so that the
// transfer thread keeps the other exchanges going meanwhile. Whatever was handed to it runs
// before end() returns. Started and ended by the transfer engine, with its own thread.
class Reader {
public:
    Reader() = default;
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    void start() {
        m_stop = false;  // the thread is not running: no lock needed
        m_thread = std::thread([this] { run(); });
    }

    void end() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_cv.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }

    void add(std::function<void()> task) {
        {
            std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_cv.notify_one();
    }

private:
    void run() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(m_mutex);
                m_cv.wait(lock, [this] { return m_stop || !m_tasks.empty(); });
                if (m_tasks.empty()) return;
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            task();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_tasks;
    bool m_stop = false;
    std::thread m_thread;
};

class Engine {
public:
    static Engine& shared() {
        static auto* engine = new Engine();  // never destroyed: the program's end stops its threads
        return *engine;
    }

    // Starts the threads when they are not running. The wake-ups happen under the lock, so
    // that end() never cleans the handle up under one.
    void submit(std::shared_ptr<Call::State> state) {
        std::lock_guard lock(m_mutex);
        if (!m_multi) start();
        m_toAdd.push_back(std::move(state));
        curl_multi_wakeup(m_multi);
    }

    void abort(std::shared_ptr<Call::State> state) {
        std::lock_guard lock(m_mutex);
        if (!m_multi) return;
        m_toRemove.push_back(std::move(state));
        curl_multi_wakeup(m_multi);
    }

    // Joins the transfer thread, then the reader; what was still waiting or running fails
    // (kEndedError). A later request starts them again.
    void end() {
        {
            std::lock_guard lock(m_mutex);
            if (!m_multi || m_stopping) return;  // not running, or being ended by another call
            m_stopping = true;
            curl_multi_wakeup(m_multi);
        }
        m_thread.join();
        m_reader.end();
        for (auto& [easy, t] : m_transfers) {
            fail(t->state, kEndedError);
            release(*t);
        }
        m_transfers.clear();
        std::deque<std::shared_ptr<Call::State>> toAdd;
        CURLM* multi = nullptr;
        {
            std::lock_guard lock(m_mutex);
            toAdd.swap(m_toAdd);
            m_toRemove.clear();
            std::swap(multi, m_multi);
            m_stopping = false;
        }
        for (auto& state : toAdd) fail(state, kEndedError);
        curl_multi_cleanup(multi);
    }

private:
    Engine() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        ProgramEnd::enrol(ProgramEnd::Stage::Services, [this] { end(); });
    }

    // Under m_mutex.
    void start() {
        m_multi = curl_multi_init();
        curl_multi_setopt(m_multi, CURLMOPT_MAX_HOST_CONNECTIONS, 0L);
        m_reader.start();
        m_thread = std::thread([this] { run(); });
    }

    static void post(const std::shared_ptr<Call::State>& state, std::function<void()> task) {
        state->loop->perform(std::move(task), state->where, "HTTP reply");
    }

    void run() {
        for (;;) {
            std::deque<std::shared_ptr<Call::State>> toAdd, toRemove;
            {
                std::lock_guard lock(m_mutex);
                if (m_stopping) return;
                toAdd.swap(m_toAdd);
                toRemove.swap(m_toRemove);
            }
            for (auto& s : toAdd)
                if (!s->cancelled) add(s);
            for (auto& s : toRemove) remove(s);

            int running = 0;
            curl_multi_perform(m_multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(m_multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                auto it = m_transfers.find(msg->easy_handle);
                if (it == m_transfers.end()) continue;
                std::unique_ptr<Transfer> t = std::move(it->second);
                m_transfers.erase(it);
                complete(*t, msg->data.result);
                release(*t);
            }
            curl_multi_poll(m_multi, nullptr, 0, 1000, nullptr);
        }
    }

    // Time-outs, certificate checks and redirects.
    static void setLimits(CURL* e, const Request& r) {
        const long timeoutMs = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                     r.timeout > Nanos::zero() ? r.timeout : kDefaultTimeout)
                                                     .count());
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, std::max(1L, timeoutMs));
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, timeoutMs));
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, r.verifyCertificates ? 1L : 0L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, r.verifyCertificates ? 2L : 0L);
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, r.followRedirects ? 1L : 0L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    }

    // The method; a POST or another method with a body sends the request's body.
    static void setMethod(CURL* e, const Request& r) {
        if (r.method == "GET") {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        } else if (r.method == "HEAD") {
            curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        } else {
            if (r.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());  // state keeps it alive
        }
    }

    void add(const std::shared_ptr<Call::State>& state) {
        auto t = std::make_unique<Transfer>();
        t->state = state;
        CURL* e = curl_easy_init();
        if (!e) {
            fail(t->state, "cannot create a transfer");
            return;
        }
        t->easy = e;
        const Request& r = state->request;
        curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
        confine(*t, e);
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
        setLimits(e, r);
        setMethod(e, r);
        for (const auto& [k, v] : r.headers) t->headers = curl_slist_append(t->headers, (k + ": " + v).c_str());
        t->headers = curl_slist_append(t->headers, "Expect:");  // send bodies without waiting
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Engine::onHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Engine::onWrite);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        if (state->callbacks.onUploadProgress && state->loop) {
            curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Engine::onProgress);
            curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
        }
        if (curl_multi_add_handle(m_multi, e) != CURLM_OK) {
            fail(t->state, "cannot start the transfer");
            release(*t);
            return;
        }
        m_transfers.emplace(e, std::move(t));
    }

    void remove(const std::shared_ptr<Call::State>& state) {
        for (auto it = m_transfers.begin(); it != m_transfers.end(); ++it) {
            if (it->second->state == state) {
                release(*it->second);
                m_transfers.erase(it);
                return;
            }
        }
    }

    void release(Transfer& t) {
        if (t.easy) {
            curl_multi_remove_handle(m_multi, t.easy);
            curl_easy_cleanup(t.easy);
            t.easy = nullptr;
        }
        curl_slist_free_all(t.headers);
        curl_slist_free_all(t.connectTo);
        t.headers = nullptr;
        t.connectTo = nullptr;
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        std::string_view line(data, n);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        if (line.rfind("HTTP/", 0) == 0) {
            t->head = Response{};  // a new head (after a redirect or an interim answer)
            const size_t sp = line.find(' ');
            if (sp != std::string_view::npos) t->head.status = std::atoi(std::string(line.substr(sp + 1, 3)).c_str());
        } else if (const size_t colon = line.find(':'); colon != std::string_view::npos) {
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
            t->head.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
        }
        return n;
    }

    static size_t onWrite(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        if (t->state->cancelled) return 0;  // stops the transfer
        t->received += n;
        if (t->received > bodyBound(t->head)) {
            t->tooLarge = true;
            t->body.clear();
            t->body.shrink_to_fit();
            return 0;  // stops the transfer
        }
        deliverHead(*t);
        const auto& state = t->state;
        if (state->loop && state->callbacks.onData) {
            post(state, [state, chunk = std::string(data, n)] {
                if (!state->cancelled) state->callbacks.onData(chunk);
            });
        }
        t->body.append(data, n);
        return n;
    }

    static int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow) {
        auto* t = static_cast<Transfer*>(user);
        if (t->state->cancelled) return 1;
        if (ulnow != t->lastSent && (ulnow > 0 || ultotal > 0)) {
            t->lastSent = ulnow;
            const auto& state = t->state;
            post(state, [state, ulnow, ultotal] {
                if (!state->cancelled)
                    state->callbacks.onUploadProgress(static_cast<uint64_t>(ulnow), static_cast<uint64_t>(ultotal));
            });
        }
        return 0;
    }

    static void deliverHead(Transfer& t) {
        if (t.headDelivered) return;
        t.headDelivered = true;
        if (t.easy) {
            long code = 0;
            curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
            if (code > 0) t.head.status = static_cast<int>(code);
            char* url = nullptr;
            curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &url);
            if (url) t.head.url = url;
        }
        const auto& state = t.state;
        if (state->loop && state->callbacks.onResponse) {
            post(state, [state, head = t.head] {
                if (!state->cancelled) state->callbacks.onResponse(head);
            });
        }
    }

    void complete(Transfer& t, CURLcode result) {
        if (t.tooLarge) {
            fail(t.state,
                 fmt::format("{}: over {} bytes from {}", kReplyTooLarge, bodyBound(t.head), t.state->request.url));
            return;
        }
        if (result != CURLE_OK) {
            std::string text = curl_easy_strerror(result);
            if (t.error[0]) text += std::string(": ") + t.error;
            if (unreachable(t.easy, result)) tellUnreachable(t.state->request.url, text);
            fail(t.state, std::move(text));
            return;
        }
        deliverHead(t);
        const auto& state = t.state;
        if (!state->loop) {
            std::lock_guard lock(state->mutex);
            state->result.ok = true;
            state->result.response = t.head;
            state->result.body = std::move(t.body);
            state->done = true;
            state->cv.notify_all();
            return;
        }
        if (state->callbacks.digest) {
            digest(state, t.head, std::move(t.body));
            return;
        }
        post(state, [state, head = t.head, body = std::move(t.body)] {
            if (state->cancelled) return;
            state->finished = true;
            if (state->callbacks.onFinish) state->callbacks.onFinish(head, body);
            endCall(state);
        });
    }

    // Reads the body on the reader's thread and ends the call on its loop with what the digest
    // made. The state goes back to the loop in every case, so that the caller's callbacks are
    // never destroyed on the reader's thread.
    void digest(const std::shared_ptr<Call::State>& state, Response head, std::string body) {
        m_reader.add([state, head = std::move(head), body = std::move(body)]() mutable {
            std::function<void()> end;
            if (!state->cancelled) end = state->callbacks.digest(head, std::move(body));
            auto loop = state->loop;
            const auto where = state->where;
            loop->perform(
                [state = std::move(state), end = std::move(end)] {
                    if (state->cancelled || !end) return;
                    state->finished = true;
                    end();
                    endCall(state);
                },
                where, "HTTP reply");
        });
    }

    static void fail(const std::shared_ptr<Call::State>& state, std::string error) {
        if (!state->loop) {
            std::lock_guard lock(state->mutex);
            state->result.ok = false;
            state->result.error = std::move(error);
            state->done = true;
            state->cv.notify_all();
            return;
        }
        post(state, [state, error = std::move(error)] {
            if (state->cancelled) return;
            state->finished = true;
            if (state->callbacks.onFailure) state->callbacks.onFailure(error);
            endCall(state);
        });
    }

    Reader m_reader;  // ended after the transfer thread has been joined
    std::mutex m_mutex;
    // Null while the threads are not running; set and cleared under m_mutex while the transfer
    // thread is not running, so that thread reads it without the lock.
    CURLM* m_multi = nullptr;
    std::deque<std::shared_ptr<Call::State>> m_toAdd, m_toRemove;
    bool m_stopping = false;                                           // under m_mutex
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> m_transfers;  // worker thread only
    std::thread m_thread;
};

}  // namespace

void Call::cancel() {
    if (m_state->finished || m_state->cancelled.exchange(true)) return;
    Engine::shared().abort(m_state);
    endCall(m_state);
}

bool Call::isCancelled() const { return m_state->cancelled; }
bool Call::isFinished() const { return m_state->finished; }

// Internal entry for the request queue: a call that starts later, or now.
std::shared_ptr<Call::State> makeCallState(Request request, Callbacks callbacks, const std::source_location& where) {
    auto state = std::make_shared<Call::State>();
    state->request = std::move(request);
    state->callbacks = std::move(callbacks);
    state->where = where;
    state->loop = RunLoop::current().shared_from_this();
    return state;
}

void launch(const std::shared_ptr<Call::State>& state) {
    if (state->cancelled) return;
    state->counted = true;
    changeActivity(+1);
    Engine::shared().submit(state);
}

CallPtr start(Request request, Callbacks callbacks, const std::source_location& where) {
    auto state = makeCallState(std::move(request), std::move(callbacks), where);
    launch(state);
    return std::make_shared<Call>(state);
}

Result send(Request request) {
    auto state = std::make_shared<Call::State>();
    state->request = std::move(request);
    Engine::shared().submit(state);
    std::unique_lock lock(state->mutex);
    // The transfer's own time-out bounds this wait.
    state->cv.wait(lock, [&] { return state->done; });
    return std::move(state->result);
}

int runningRequests() {
    std::lock_guard lock(g_activityMutex);
    return g_running;
}

void setActivityObserver(std::function<void(int running)> observer) {
    std::lock_guard lock(g_activityMutex);
    g_activityObserver = std::move(observer);
}

void setUnreachableObserver(std::function<void(const std::string& url, const std::string& error)> observer) {
    std::lock_guard lock(g_activityMutex);
    g_unreachableObserver = std::move(observer);
}

void confineTo(std::string origin) {
    std::lock_guard lock(g_activityMutex);
    g_confinedOrigin = std::move(origin);
}

std::string confinedOrigin() {
    std::lock_guard lock(g_activityMutex);
    return g_confinedOrigin;
}

void endTransfers() { Engine::shared().end(); }

}  // namespace platform::http
