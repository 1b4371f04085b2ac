/*
 * Drives the http client against servers that run inside the test process and checks both sides of
 * each exchange. Most tests route replies on a WebPeer, start a request with a Recorder's
 * callbacks, turn the run loop with runUntil until the Recorder has a last event, then compare the
 * events with what the peer captured. Callbacks are delivered while the test turns the loop, so a
 * Recorder has no lock; state shared with server, transfer or worker threads is atomic, under a
 * mutex, or read after a join. Raw socket servers add what needs finer control: a reset after the
 * request, and replies too large to hold.
 */
#include "platform/http/Http.h"
#include "platform/http/RequestQueue.h"

#include "peers/base/RefusingPort.h"
#include "peers/base/TcpPeer.h"
#include "peers/base/WebPeer.h"
#include "platform/foundation/Charset.h"
#include "platform/foundation/ProgramEnd.h"
#include "platform/foundation/RunLoop.h"
#include "support/MainTurns.h"
#include "support/Wait.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

using namespace platform;
using namespace std::chrono_literals;
using peers::WebPeer;
using peers::WebReply;
using peers::WebRequest;

namespace {

using testsupport::runUntil;

// Records every callback of one request, in order.
struct Recorder {
    // One word for each callback, in arrival order: "response", "data", "failure" or "finish".
    // Tests compare the whole list, so an extra or missing callback shows as well as a wrong
    // order.
    std::vector<std::string> events;
    // Written when the response begins and again at the finish, so after a finished request it
    // holds what onFinish was given.
    http::Response head;
    std::vector<std::string> chunks;
    std::string body, error;
    uint64_t lastSent = 0, lastTotal = 0;

    // The returned callbacks hold `this`, so the Recorder must stay at its address for as long as
    // the call can still deliver. `afterEach` runs after the event is recorded, so within it
    // events.back() names the callback in progress.
    http::Callbacks callbacks(std::function<void(Recorder&)> afterEach = {}) {
        // Holds its own copy of `afterEach`, and each callback below holds a copy of this lambda,
        // so nothing refers to the argument once callbacks() has returned.
        auto after = [this, afterEach] {
            if (afterEach) afterEach(*this);
        };
        return {
            .onResponse =
                [this, after](const http::Response& r) {
                    head = r;
                    events.push_back("response");
                    after();
                },
            .onData =
                [this, after](std::string_view c) {
                    chunks.emplace_back(c);
                    events.push_back("data");
                    after();
                },
            .onFailure =
                [this, after](const std::string& e) {
                    error = e;
                    events.push_back("failure");
                    after();
                },
            .onFinish =
                [this, after](const http::Response& r, const std::string& b) {
                    head = r;
                    body = b;
                    events.push_back("finish");
                    after();
                },
            .onUploadProgress =
                [this](uint64_t sent, uint64_t total) {
                    // Progress adds nothing to `events`: how often it is reported may vary, and
                    // the exact event lists the tests expect must not depend on it.
                    lastSent = sent;
                    lastTotal = total;
                },
        };
    }
    // Looks only at the last event: {"response", "data"} is still running, {"response", "data",
    // "finish"} has ended. With no events yet the emptiness test comes first, as back() on an
    // empty vector is undefined.
    bool ended() const { return !events.empty() && (events.back() == "finish" || events.back() == "failure"); }
};

std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) out += p;
    return out;
}

}  // namespace

// Sends the same awkward value through a GET query and a POST form, once for each encoding, and
// checks the raw escapes as well as the decoded text. Checking only the decoded text would miss an
// error that the sender and the peer both make.
TEST(Http, QueryAndFormTextsRoundTripInUtf8AndGb18030) {
    struct Case {
        TextEncoding encoding;
        const char* escapedChinese;  // "中" as it must travel
    };
    // Mixes characters outside ASCII, a space, and marks that have a meaning in URLs or forms;
    // left unescaped, the & alone would split the value in two.
    const std::string value = "中文 a&b=c+d/e?f;g:h@i$j";
    for (const Case c : {Case{TextEncoding::Utf8, "%E4%B8%AD"}, Case{TextEncoding::Gb18030, "%D6%D0"}}) {
        SCOPED_TRACE(encodingName(c.encoding));
        WebPeer peer;
        peer.route("/search.aspx", WebReply::json(R"({"code":"A00006"})"));
        Recorder get, post;
        auto g = http::start(http::get(peer.url("search.aspx?fixed=1"), {{"key word", value}, {"p", "1"}}, c.encoding),
                             get.callbacks());
        auto p = http::start(http::formPost(peer.url("search.aspx"), {{"z", value}, {"a", "2"}}, c.encoding),
                             post.callbacks());
        // Both calls run at once and both Recorders are awaited, so neither can still deliver into
        // a Recorder that the next round of the loop has destroyed.
        ASSERT_TRUE(runUntil([&] { return get.ended() && post.ended(); }));
        EXPECT_EQ(get.events.back(), "finish");
        EXPECT_EQ(post.events.back(), "finish");

        auto gr = peer.waitPath("/search.aspx", peers::kDefaultWait, 0);
        auto pr = peer.waitPath("/search.aspx", peers::kDefaultWait, 1);
        ASSERT_TRUE(gr && pr);
        // The two requests may reach the peer in either order, so they are told apart by method
        // and not by their place in the capture.
        const WebRequest& getReq = gr->method == "GET" ? *gr : *pr;
        const WebRequest& postReq = gr->method == "GET" ? *pr : *gr;
        // rfind with position 0 matches only at the very start, so this is a "starts with" check:
        // the query already in the address comes first, joined by &, and the space in the key
        // travels as %20 and not as +.
        EXPECT_EQ(getReq.rawQuery.rfind(std::string("fixed=1&key%20word=") + c.escapedChinese, 0), 0u)
            << getReq.rawQuery;
        // The tail of the value after its space, with each reserved mark escaped: & as %26, = as
        // %3D, + as %2B, / as %2F and so on.
        EXPECT_NE(getReq.rawQuery.find("a%26b%3Dc%2Bd%2Fe%3Ff%3Bg%3Ah%40i%24j"), std::string::npos) << getReq.rawQuery;
        // One pair from the address (fixed=1) and two from the parameter list.
        ASSERT_EQ(getReq.query.size(), 3u);
        EXPECT_EQ(getReq.query[1].first, "key word");
        // The peer undoes the percent escapes but leaves the bytes in the request's encoding, so
        // they are converted to UTF-8 before the comparison.
        EXPECT_EQ(toUtf8(getReq.query[1].second, c.encoding), value);
        EXPECT_EQ(getReq.query[2], (std::pair<std::string, std::string>("p", "1")));

        EXPECT_EQ(postReq.header("Content-Type"), "application/x-www-form-urlencoded");
        ASSERT_EQ(postReq.form.size(), 2u);
        EXPECT_EQ(postReq.form[0].first, "z");  // the caller's order, not sorted
        EXPECT_EQ(toUtf8(postReq.form[0].second, c.encoding), value);
        EXPECT_EQ(postReq.form[1].second, "2");
    }
}

TEST(Http, QueryBuildingKeepsAnExistingQueryAndOrder) {
    // The joining mark depends on the address: ? when it has no query yet, & when it has one.
    EXPECT_EQ(http::urlWithQuery("http://h/a.aspx", {{"p", "1"}}), "http://h/a.aspx?p=1");
    // An address with a query gains the joining & even when there is nothing to add.
    EXPECT_EQ(http::urlWithQuery("http://h/a.aspx?x=1", {}), "http://h/a.aspx?x=1&");
    EXPECT_EQ(http::queryString({{"b", "1"}, {"a", "x y"}}), "b=1&a=x%20y");
    EXPECT_EQ(http::queryString({}), "");
}

// Uploads three text fields and one binary file, then checks the parts as the peer split them and
// the progress as the sender counted it.
TEST(Http, MultipartCarriesAMegabyteOfBinaryByteForByteWithFieldsInOrder) {
    std::string blob(1 << 20, '\0');
    // The fixed seed makes the generator yield the same bytes on each run, so a failure can be
    // repeated.
    std::mt19937 random(7);
    for (char& ch : blob) ch = static_cast<char>(random());
    // Puts a line break, two dashes and the first 20 characters of the boundary in place of 60
    // random bytes. A splitter that looks for less than the full delimiter would cut the file
    // here, and the part count or the content check below would fail.
    blob.replace(1000, 60,
                 "\r\n--" + std::string(http::kMultipartBoundary.substr(0, 20)));  // boundary-like bytes inside

    WebPeer peer;
    peer.route("/api/index.php", WebReply::json(R"({"ret":0})"));
    Recorder rec;
    auto call =
        http::start(http::multipartPost(peer.url("api/index.php"), {{"uid", "42"}, {"name", "名字"}, {"id", "7"}},
                                        {{"uploadedfile", "voice.mp3", "audio/mpeg", blob}}),
                    rec.callbacks());
    ASSERT_TRUE(runUntil([&] { return rec.ended(); }));
    ASSERT_EQ(rec.events.back(), "finish") << rec.error;
    EXPECT_EQ(rec.body, R"({"ret":0})");

    auto req = peer.waitPath("/api/index.php");
    ASSERT_TRUE(req);
    EXPECT_EQ(req->header("Content-Type"), "multipart/form-data; boundary=" + std::string(http::kMultipartBoundary));
    // The three fields come first in the order given, and the file follows them.
    ASSERT_EQ(req->parts.size(), 4u);
    EXPECT_EQ(req->parts[0].name, "uid");
    EXPECT_EQ(req->parts[0].content, "42");
    EXPECT_EQ(req->parts[1].content, "名字");
    EXPECT_EQ(req->parts[2].name, "id");
    EXPECT_EQ(req->parts[3].name, "uploadedfile");
    EXPECT_EQ(req->parts[3].filename, "voice.mp3");
    EXPECT_EQ(req->parts[3].contentType, "audio/mpeg");
    // Compared inside EXPECT_TRUE so that a mismatch does not print a megabyte of binary, as
    // EXPECT_EQ would.
    EXPECT_TRUE(req->parts[3].content == blob);
    // The upload total counts the whole multipart body, with delimiters and part headers, and not
    // just the file's bytes.
    EXPECT_EQ(rec.lastTotal, req->body.size());
    // The last progress report must be the complete one, with everything sent.
    EXPECT_EQ(rec.lastSent, rec.lastTotal);
}

TEST(Http, MultipartTextFieldsCanTravelInGb18030) {
    const std::string body = http::multipartBody({{"nick", "中"}}, {}, TextEncoding::Gb18030);
    // D6 D0 is 中 in GB18030. The blank line before it ends the part's headers and the line break
    // after it belongs to the next delimiter, so the match shows that the content is these two
    // bytes and nothing else.
    EXPECT_NE(body.find("\r\n\r\n\xD6\xD0\r\n"), std::string::npos);
    // The last delimiter is marked by two dashes after the boundary, then a line break.
    EXPECT_EQ(body.substr(body.size() - 4), "--\r\n");
}

TEST(Http, StalledPeerGivesTheTimeOutFailureWithinBounds) {
    WebPeer peer;
    peer.route("/slow", WebReply::json("{}"));
    // Far longer than the 300 ms allowed below, so only the request's own time-out can end the
    // exchange.
    peer.injectDelay("/slow", 30s);  // cut short when the peer goes away

    http::Request request = http::get(peer.url("slow"));
    request.timeout = 300ms;
    Recorder rec;
    const Nanos began = Clock::now();
    auto call = http::start(request, rec.callbacks());
    ASSERT_TRUE(runUntil([&] { return rec.ended(); }));
    const Nanos took = Clock::now() - began;
    // No "response" before the failure: the peer stalls before it sends any headers.
    EXPECT_EQ(rec.events, std::vector<std::string>{"failure"});
    EXPECT_NE(rec.error.find("Timeout"), std::string::npos) << rec.error;
    // The lower bound sits a little under 300 ms to leave room for timer rounding, and still shows
    // that the failure was not immediate. The upper bound is wide for a busy machine, yet far
    // below the peer's 30 s.
    EXPECT_GE(took, 250ms);
    EXPECT_LT(took, 5s);

    const Nanos syncBegan = Clock::now();
    // The same request, time-out included, through the blocking call. It returns its failure in
    // the Result and needs no turn of the loop here.
    http::Result result = http::send(request);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("Timeout"), std::string::npos);
    EXPECT_LT(Clock::now() - syncBegan, 5s);
}

// The program's end joins the transfer thread: the requests still running fail (the
// asynchronous one on its loop, the synchronous one in its thread), and a request made
// afterwards starts the transfer thread again.
TEST(Http, ProgramEndFailsRunningRequestsAndALaterOneStillWorks) {
    WebPeer peer;
    peer.route("/slow", WebReply::json("{}"));
    peer.injectDelay("/slow", 30s);  // cut short when the peer goes away
    peer.route("/fast", WebReply::json(R"({"ok":1})"));
    Recorder rec;
    auto call = http::start(http::get(peer.url("slow")), rec.callbacks());
    // Written by the thread below and read only after sync.join(), which orders the two accesses.
    http::Result waited;
    std::thread sync([&] { waited = http::send(http::get(peer.url("slow"))); });
    // Indexes 0 and 1 are the first and second arrivals on the path. Waiting for both makes sure
    // that both requests are in flight when the program's end runs; one made later would count as
    // new and start the transfer thread again.
    ASSERT_TRUE(peer.waitPath("/slow", peers::kDefaultWait, 0) && peer.waitPath("/slow", peers::kDefaultWait, 1));
    ProgramEnd::run(testsupport::kWaitBound);
    sync.join();
    EXPECT_FALSE(waited.ok);
    EXPECT_EQ(waited.error, "the program is ending");
    // The asynchronous failure is delivered by the loop, so the loop has to turn after
    // ProgramEnd::run has returned.
    ASSERT_TRUE(runUntil([&] { return rec.ended(); }));
    EXPECT_EQ(rec.events, std::vector<std::string>{"failure"});
    EXPECT_EQ(rec.error, "the program is ending");

    Recorder later;
    auto again = http::start(http::get(peer.url("fast")), later.callbacks());
    ASSERT_TRUE(runUntil([&] { return later.ended(); }));
    // The complete normal sequence, which shows that the restarted transfer thread delivers every
    // stage.
    EXPECT_EQ(later.events, (std::vector<std::string>{"response", "data", "finish"}));
    EXPECT_EQ(later.body, R"({"ok":1})");
}

// Nothing turns the loop here: http::send blocks the calling thread until the whole reply is in.
TEST(Http, SynchronousRequestReturnsStatusHeadersAndBody) {
    WebPeer peer;
    WebReply reply = WebReply::text("<xml/>", "text/xml");
    reply.headers.emplace_back("X-Server", "peer");
    peer.route("/config.xml", reply);
    http::Result result = http::send(http::get(peer.url("config.xml")));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.response.status, 200);
    // Header names are looked up without regard to case: the peer sends X-Server and the lookup
    // asks for x-server.
    EXPECT_EQ(result.response.header("x-server"), "peer");
    EXPECT_EQ(result.body, "<xml/>");
}

// An HTTP error status is an answer and not a failure: the exchange ends in onFinish with the
// status and body intact, and the caller has to check the status itself. onFailure is kept for
// exchanges without a usable reply.
TEST(Http, ErrorStatusStillReportsItAndFinishes) {
    WebPeer peer;
    peer.route("/broken", WebReply::text("oops, not json", "text/html", 500));
    peer.route("/fine", WebReply::json("{}"));
    // Overrides the status of the routed reply, so a path that would answer 200 answers 404.
    peer.injectStatus("/fine", 404);
    Recorder broken, fine;
    auto a = http::start(http::get(peer.url("broken")), broken.callbacks());
    auto b = http::start(http::get(peer.url("fine")), fine.callbacks());
    ASSERT_TRUE(runUntil([&] { return broken.ended() && fine.ended(); }));
    EXPECT_EQ(broken.events, (std::vector<std::string>{"response", "data", "finish"}));
    EXPECT_EQ(broken.head.status, 500);
    EXPECT_EQ(broken.head.header("Content-Type"), "text/html");
    EXPECT_EQ(broken.body, "oops, not json");
    EXPECT_EQ(fine.head.status, 404);
    EXPECT_EQ(fine.events.back(), "finish");
}

TEST(Http, ChunksArriveInOrderAsTheyAreSent) {
    WebPeer peer;
    WebReply reply;
    reply.chunks = {"<first>", "<second>", "<third>", "<fourth>"};
    // The pause between pieces keeps them from all arriving in one read, which the chunk count
    // below relies on.
    reply.chunkGap = 30ms;
    reply.contentType = "text/plain";
    peer.route("/stream", reply);
    Recorder rec;
    auto call = http::start(http::get(peer.url("stream")), rec.callbacks());
    ASSERT_TRUE(runUntil([&] { return rec.ended(); }));
    ASSERT_EQ(rec.events.back(), "finish") << rec.error;
    EXPECT_EQ(rec.events.front(), "response");
    // Two and not four, because neighbouring pieces may still be merged on the way; the count is
    // open but the joined text is not.
    EXPECT_GE(rec.chunks.size(), 2u);  // delivered as they came, not at the end
    EXPECT_EQ(join(rec.chunks), "<first><second><third><fourth>");
    // The finish hands over the whole body even though onData has already delivered it piece by
    // piece.
    EXPECT_EQ(rec.body, join(rec.chunks));
}

// Cancels one call before any answer and another from inside its own callback, then runs a third
// to show that the loop and the transfers still work. The activity observer records the count of
// running requests at each change.
TEST(Http, CancelStopsEveryCallback) {
    WebPeer peer;
    WebReply slow = WebReply::json("{}");
    slow.delay = 30s;
    peer.route("/slow", slow);
    WebReply stream;
    stream.chunks = {"a", "b", "c", "d"};
    stream.chunkGap = 50ms;
    peer.route("/stream", stream);
    peer.route("/fast", WebReply::json("{}"));

    std::vector<int> activity;
    http::setActivityObserver([&](int n) { activity.push_back(n); });

    Recorder waiting;  // cancelled before any answer
    auto a = http::start(http::get(peer.url("slow")), waiting.callbacks());
    // Waits until the request is at the server, so that the cancel hits a transfer under way and
    // not one still to be sent.
    ASSERT_TRUE(peer.waitPath("/slow"));
    a->cancel();
    EXPECT_TRUE(a->isCancelled());

    // Declared before it is assigned because the callback captures it by reference. The callback
    // runs once the loop turns, after start() has returned and `b` is set.
    http::CallPtr b;  // cancelled from its own first chunk
    Recorder streaming;
    b = http::start(http::get(peer.url("stream")), streaming.callbacks([&](Recorder& r) {
        // The same hook also runs after "response", so the test for "data" lets that event pass
        // and cancels at the first chunk.
        if (r.events.back() == "data") b->cancel();
    }));
    ASSERT_TRUE(runUntil([&] { return !streaming.chunks.empty(); }));

    Recorder after;  // a later request on the same loop still works
    auto c = http::start(http::get(peer.url("fast")), after.callbacks());
    ASSERT_TRUE(runUntil([&] { return after.ended(); }));
    // One more turn, so that a late callback from a cancelled call would show in the checks below.
    RunLoop::main().runOnce();
    // The observer refers to the local `activity`, so it is taken off before the vector goes away.
    http::setActivityObserver(nullptr);

    EXPECT_TRUE(waiting.events.empty());
    // The stream has four pieces, but nothing follows the one whose callback cancelled the call,
    // neither "data" nor an ending.
    EXPECT_EQ(streaming.events, (std::vector<std::string>{"response", "data"}));
    // Cancelled and finished are separate states: a cancelled call does not count as finished.
    EXPECT_FALSE(b->isFinished());
    EXPECT_EQ(http::runningRequests(), 0);
    EXPECT_EQ(activity, (std::vector<int>{1, 0, 1, 0, 1, 0}));  // start, cancel, start, cancel, start, end
}

// Five requests go through a queue with one slot, the third to a server that resets it. The
// failure must free the slot like a success does, or requests 3 and 4 would never run.
TEST(Http, QueueWithOneSlotRunsInOrderAndSurvivesAFailure) {
    WebPeer peer;
    std::atomic<int> inFlight{0}, maxInFlight{0};
    peer.route("/q/*", [&](const WebRequest& r) {
        const int now = ++inFlight;
        int seen = maxInFlight.load();
        // Raises the maximum to `now` unless it is already as high. When another thread gets in
        // first, the failed exchange reloads `seen` and the test runs again: with now = 2 and seen
        // = 1 it stores 2, while a reload of 3 ends the loop.
        while (now > seen && !maxInFlight.compare_exchange_weak(seen, now)) {
        }
        --inFlight;
        return WebReply::json("{\"path\":\"" + r.path + "\"}");
    });
    peers::TcpPeer resetter;  // accepts and resets: a transport failure
    resetter.onConnect([](peers::TcpPeer& p, int client) { p.close(client, true); });

    http::RequestQueue queue(1);
    std::vector<std::string> order;
    bool empty = false;
    queue.setOnEmpty([&] { empty = true; });
    // The callbacks take `i` by value, as they run long after the loop has moved on, but `order`
    // by reference.
    for (int i = 0; i < 5; ++i) {
        const std::string url = i == 2 ? "http://127.0.0.1:" + std::to_string(resetter.port()) + "/q/2"
                                       : peer.url("q/" + std::to_string(i));
        queue.add(http::get(url),
                  {
                      .onFailure = [&order, i](const std::string&) { order.push_back(std::to_string(i) + " failed"); },
                      .onFinish = [&order, i](const http::Response&,
                                              const std::string&) { order.push_back(std::to_string(i)); },
                  });
    }
    // Checked before the loop has turned: add() starts a request at once while a slot is free, so
    // one is running and four wait.
    EXPECT_EQ(queue.runningCount(), 1u);
    EXPECT_EQ(queue.waitingCount(), 4u);
    ASSERT_TRUE(runUntil([&] { return empty; }));
    EXPECT_EQ(order, (std::vector<std::string>{"0", "1", "2 failed", "3", "4"}));
    const auto requests = peer.requests();
    // Request 2 went to the resetting server, so this peer saw four, and its third capture is
    // /q/3.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[2].path, "/q/3");
    EXPECT_EQ(maxInFlight.load(), 1);
}

// Fills both slots, leaves two requests waiting and cancels them all. Neither kind may call back,
// and the queue must still take new work afterwards.
TEST(Http, CancelAllSilencesQueuedAndRunningRequests) {
    WebPeer peer;
    WebReply slow = WebReply::json("{}");
    slow.delay = 30s;
    peer.route("/slow", slow);
    int callbacks = 0;
    {
        http::RequestQueue queue(2);
        http::Callbacks count{.onFailure = [&](const std::string&) { ++callbacks; },
                              .onFinish = [&](const http::Response&, const std::string&) { ++callbacks; }};
        for (int i = 0; i < 4; ++i) queue.add(http::get(peer.url("slow")), count);
        // Index 1 is the second arrival, so both running requests have reached the server before
        // the cancel.
        ASSERT_TRUE(peer.waitPath("/slow", peers::kDefaultWait, 1));
        queue.cancelAll();
        EXPECT_EQ(queue.runningCount(), 0u);
        EXPECT_EQ(queue.waitingCount(), 0u);
        // The queue has let go of its requests and the transfers themselves have stopped too, with
        // no turn of the loop in between.
        EXPECT_EQ(http::runningRequests(), 0);
        Recorder after;
        // Nothing is routed at this path, so the peer answers 404, which is enough to show that
        // the queue still runs and delivers.
        queue.add(http::get(peer.url("nothing-here")), after.callbacks());
        ASSERT_TRUE(runUntil([&] { return after.ended(); }));
        EXPECT_EQ(after.head.status, 404);
    }
    // Checked after the block, so the queue's destruction is covered as well.
    EXPECT_EQ(callbacks, 0);
    // Only the two that held slots were ever sent; the waiting pair never reached the server.
    EXPECT_EQ(peer.requestCount("/slow"), 2u);
}

TEST(Http, ConnectionFailureIsReportedNotFinished) {
    peers::TcpPeer resetter;
    resetter.onConnect([](peers::TcpPeer& p, int client) { p.close(client, true); });
    Recorder rec;
    auto call = http::start(http::get("http://127.0.0.1:" + std::to_string(resetter.port()) + "/x"), rec.callbacks());
    ASSERT_TRUE(runUntil([&] { return rec.ended(); }));
    // With no answer there is no "response" event, and a failure is never followed by a finish.
    EXPECT_EQ(rec.events, std::vector<std::string>{"failure"});
    EXPECT_FALSE(rec.error.empty());
    // A text that is no URL comes back as a failed Result, in the same way as a transport error.
    EXPECT_FALSE(http::send(http::get("not a url at all")).ok);
}

namespace {

// Accepts each connection and resets it once the client's request has arrived, so that the
// client has surely connected: a reset sent at once can reach a loaded client while it still
// finishes its connect, which then reads as a refused connection.
class RequestResetter {
public:
    // Binds to port 0, which `address` holds from its zero initialisation, so the system picks a
    // free port and getsockname reads it back. m_port keeps 0 unless bind, getsockname and listen
    // all succeed. The thread starts last because serve() uses m_listener.
    RequestResetter() {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
            ::listen(m_listener, 8) == 0)
            m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~RequestResetter() {
        ::shutdown(m_listener, SHUT_RDWR);  // wakes the accept
        // Joined before the listener is closed; otherwise the descriptor number could be reused
        // while serve() still accepts on it.
        m_thread.join();
        ::close(m_listener);
    }
    // The thread holds `this`, and the object owns a descriptor, so a copy would close the same
    // socket twice.
    RequestResetter(const RequestResetter&) = delete;
    RequestResetter& operator=(const RequestResetter&) = delete;
    int port() const { return m_port; }

private:
    void serve() {
        for (;;) {
            // Fails once the destructor has shut the listener down, which is how the loop ends.
            const int fd = ::accept(m_listener, nullptr, nullptr);
            if (fd < 0) return;
            // Waits until the connection has something to read, for at most 10 s, so a client that
            // sends nothing cannot hold the thread for good.
            pollfd request{fd, POLLIN, 0};
            ::poll(&request, 1, 10'000);
            // Lingering switched on with a time of zero makes close() drop the connection with a
            // reset in place of the normal end.
            const linger reset{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            ::close(fd);
        }
    }
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
};

}  // namespace

// Only an exchange that never reached its server (refused, not connected in time) is told to the
// unreachable observer, on the transfer thread before the failure arrives; a server that answers
// badly, resets the connection or stalls after accepting it was reached.
TEST(Http, OnlyExchangesThatNeverReachTheirServerAreToldAsUnreachable) {
    WebPeer peer;
    peer.route("/broken", WebReply::text("oops", "text/html", 500));
    peer.route("/slow", WebReply::json("{}"));
    peer.injectDelay("/slow", 30s);  // cut short when the peer goes away
    RequestResetter resetter;
    const peers::RefusingPort nothing;
    ASSERT_NE(nothing.port(), 0);
    const std::string refused = fmt::format("http://127.0.0.1:{}/x", nothing.port());

    // Written by the observer on the transfer thread and read by the test, hence the mutex.
    struct Told {
        std::mutex mutex;
        std::vector<std::string> urls;
        bool offLoop = true;
    };
    // The observer holds its own share, so the record outlives the test's scope if the observer is
    // still set when an assertion returns early.
    auto told = std::make_shared<Told>();
    http::setUnreachableObserver([told](const std::string& url, const std::string& error) {
        std::lock_guard lock(told->mutex);
        told->urls.push_back(url);
        // Once false it stays false, so a single report made on the main loop, or without an error
        // text, is still seen after all the cases.
        told->offLoop = told->offLoop && &RunLoop::current() != &RunLoop::main() && !error.empty();
    });
    struct Case {
        std::string url;
        bool unreachable;
    };
    const std::vector<Case> cases{{refused, true},
                                  {peer.url("broken"), false},
                                  {"http://127.0.0.1:" + std::to_string(resetter.port()) + "/x", false},
                                  {peer.url("slow"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        {
            // Each case starts from an empty list. The lock has its own small scope because the
            // observer needs it while the request runs.
            std::lock_guard lock(told->mutex);
            told->urls.clear();
        }
        http::Request request = http::get(c.url);
        // Only the stalled exchange needs its time-out; the others end by themselves, and a
        // short bound on them would let a loaded machine end one before it had connected.
        request.timeout = c.url == peer.url("slow") ? 1s : 10s;
        Recorder rec;
        auto call = http::start(request, rec.callbacks());
        ASSERT_TRUE(runUntil([&] { return rec.ended(); }));
        std::lock_guard lock(told->mutex);
        // No further wait is needed: the observer is told before the failure is delivered, so the
        // list is complete once the Recorder has ended.
        EXPECT_EQ(told->urls, c.unreachable ? std::vector<std::string>{c.url} : std::vector<std::string>{});
    }
    EXPECT_TRUE(told->offLoop);
    http::setUnreachableObserver(nullptr);
}

// Checks the test server itself: file replies with their type, 404 for paths it must not serve,
// and a multipart body whose last delimiter lacks the closing dashes.
TEST(WebPeer, ServesFilesAndCapturesRawMultipartWithoutClosingDelimiter) {
    namespace fs = std::filesystem;
    // CORVINA_HOME must be set in the environment: getenv returns null otherwise, and a path
    // cannot be made from null.
    const fs::path dir = fs::path(std::getenv("CORVINA_HOME")) / "www";
    fs::create_directories(dir / "img");
    // The length of 6 is given because the text holds a zero byte, where a plain C string would
    // end after four. The temporary stream closes at the end of the statement, so the file is
    // complete before it is requested.
    std::ofstream(dir / "img" / "a.png", std::ios::binary) << std::string("\x89PNG\0\x01", 6);
    WebPeer peer;
    peer.serveFiles("/files", dir);

    http::Result file = http::send(http::get(peer.url("files/img/a.png")));
    ASSERT_TRUE(file.ok);
    EXPECT_EQ(file.body, std::string("\x89PNG\0\x01", 6));
    EXPECT_EQ(file.response.header("Content-Type"), "image/png");
    EXPECT_EQ(http::send(http::get(peer.url("files/img/missing.png"))).response.status, 404);
    // Joined to the served directory, this path would lead out of it and back to the very file
    // fetched above, yet the answer is 404.
    EXPECT_EQ(http::send(http::get(peer.url("files/../www/img/a.png"))).response.status, 404);

    const std::string b(http::kMultipartBoundary);
    http::Request post;
    post.method = "POST";
    post.url = peer.url("form");
    post.headers = {{"Content-Type", "multipart/form-data; boundary=" + b}};
    // Built by hand so that the body ends in an ordinary delimiter, without the two dashes that
    // mark the last one.
    post.body = "--" + b + "\r\nContent-Disposition: form-data; name=\"uid\"\r\n\r\n1\r\n--" + b +
                "\r\nContent-Disposition: form-data; name=\"id\"\r\n\r\n2\r\n--" + b + "\r\n";
    http::Result posted = http::send(post);
    ASSERT_TRUE(posted.ok) << posted.error;
    auto req = peer.waitPath("/form");
    ASSERT_TRUE(req);
    EXPECT_EQ(req->body, post.body);
    // Both parts are found, because a delimiter follows the second one even though the closing
    // mark is absent.
    ASSERT_EQ(req->parts.size(), 2u);
    EXPECT_EQ(req->parts[1].name, "id");
    EXPECT_EQ(req->parts[1].content, "2");
}

namespace {

// The process's peak resident memory, in bytes, since it was last reset.
uint64_t peakResident() {
    // The kernel reports this line in kB, hence the factor: "VmHWM:    2048 kB" gives 2,097,152.
    // stoull skips the blanks before the number and stops at the unit. Without such a line the
    // result is 0.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    return 0;
}

// Writing 5 to clear_refs sets the peak back to the current resident size. Without it, an earlier
// and larger peak in the same process would hide the growth being measured.
void resetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A loopback web server that answers one request with `bytes` bytes of a JSON array of numbers
// made as they are written, so that the server holds none of it; it stops when the client does.
class StreamingServer {
public:
    // The port is chosen by the system and read back with getsockname. The thread gets its own
    // copies of the arguments, as it runs on after the constructor has returned.
    StreamingServer(std::string contentType, size_t bytes) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(addr);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), len);
        ::listen(m_listener, 1);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this, contentType, bytes] { serve(contentType, bytes); });
    }
    // Shutting the listener down frees a thread still waiting in accept. If a client is being
    // served, the join waits until serve() has sent everything or the client has gone.
    ~StreamingServer() {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/big"; }

private:
    void serve(const std::string& contentType, size_t bytes) {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        char request[4096];
        // The request is read and ignored: the reply is the same whatever was asked.
        [[maybe_unused]] const ssize_t got = ::recv(client, request, sizeof(request), 0);
        // The opening [ travels with the headers and is already the first byte of the body, which
        // is why the count below starts at 1.
        std::string out = "HTTP/1.1 200 OK\r\nContent-Type: " + contentType +
                          "\r\nContent-Length: " + std::to_string(bytes) + "\r\nConnection: close\r\n\r\n[";
        // Grows to 64 KB, that is 8192 copies of an 8-byte number with its comma.
        std::string piece;
        while (piece.size() < 64 * 1024) piece += "1234567,";
        // `sent` counts body bytes only. For 3 MB (3,145,728 bytes) that is the [, 47 whole pieces
        // and a last one of 65,535 bytes. This one lacks its final comma, and its last digit
        // becomes the ], so the array is well formed and exactly as long as announced.
        for (size_t sent = 1; sent < bytes;) {
            const size_t n = std::min(piece.size(), bytes - sent);
            out.append(piece, 0, n);
            if (sent + n == bytes) out.back() = ']';
            // MSG_NOSIGNAL turns a vanished client into an error return; without it the signal
            // would end the test process. A failed or short send stops the reply.
            if (::send(client, out.data(), out.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(out.size())) break;
            sent += n;
            // The buffer is emptied but keeps its capacity, so the server needs room for only
            // about one piece at a time.
            out.clear();
        }
        ::close(client);
    }

    int m_listener = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
};

// One reply to stream. `taken` says whether it is within the bound for its content type and so
// must arrive whole.
struct BodyCase {
    const char* name;
    const char* contentType;
    size_t bytes;
    bool taken;
};

}  // namespace

// A reply over its bound ends the exchange with a clear error soon after the bound is passed,
// without holding the reply, and the run loop turns all the while; replies within it arrive whole.
TEST(Http, RepliesOverTheirBoundFailCleanlyWithoutHoldingThem) {
    // The bound depends on the content type: 5 MB fail as XML but pass as a picture. The bytes
    // sent are the same digits in each case; only the announced type and the length differ.
    const BodyCase cases[] = {
        {"50 MB of JSON numbers", "application/json", 50u << 20, false},
        {"5 MB of XML", "text/xml", 5u << 20, false},
        {"3 MB of JSON", "application/json", 3u << 20, true},
        {"5 MB picture", "image/jpeg", 5u << 20, true},
    };
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, as each one accepts a single client.
        StreamingServer server(c.contentType, c.bytes);
        resetPeakResident();
        // Read straight after the reset, so the difference taken later is the growth during this
        // exchange alone.
        const uint64_t before = peakResident();
        Recorder rec;
        int turns = 0;
        const Nanos began = Clock::now();
        auto call = http::start(http::get(server.url()), rec.callbacks());
        ASSERT_TRUE(runUntil([&] {
            // Counts how often the condition is looked at, which stands for the turns of the loop.
            ++turns;
            return rec.ended();
        }));
        EXPECT_LT(Clock::now() - began, 5s);
        EXPECT_GT(turns, 3);  // the loop took the chunks as they came
        EXPECT_LT(peakResident() - before, uint64_t{100} << 20);
        if (c.taken) {
            EXPECT_EQ(rec.events.back(), "finish") << rec.error;
            EXPECT_EQ(rec.body.size(), c.bytes);
            EXPECT_EQ(rec.body.back(), ']');
        } else {
            EXPECT_EQ(rec.events.back(), "failure");
            // Matched as a prefix, so the message may go on after the constant.
            EXPECT_EQ(rec.error.rfind(http::kReplyTooLarge, 0), 0u) << rec.error;
            EXPECT_TRUE(rec.body.empty());
        }
    }
}

namespace {

// About `bytes` of a JSON reply listing rooms, well inside the reader's element bound.
std::string roomListJson(size_t bytes) {
    // Produces an object whose data.results is an array of rooms, numbered from 10000 by their
    // index.
    std::string out = R"({"code":"A00006","data":{"results":[)";
    // Stops about 200 bytes short, which leaves room for the last entry and the closing brackets.
    // The subtraction is unsigned, so `bytes` must be at least 200. An entry takes some 80 to 85
    // characters, so 4,000,000 bytes hold well over the 30,000 rooms that a test below asks for.
    for (int i = 0; out.size() < bytes - 200; ++i)
        out += fmt::format(R"({}{{"roomid":"{}","title":"room number {:08}","icon":"uploads/{}_picture.jpg"}})",
                           i ? "," : "", 10000 + i, i, i);
    return out + "]}}";
}

}  // namespace

// A reply read as JSON is read on a worker: the loop keeps turning while 4 MB are read, and
// the value arrives whole; a reply over the bound fails as any other does.
TEST(Http, JsonRepliesAreReadOffTheLoop) {
    WebPeer peer;
    const std::string big = roomListJson(4'000'000);
    peer.route("/rooms", WebReply::json(big));
    // The same text is read once here to get a yardstick from this very machine, so the limit
    // below needs no fixed number of milliseconds.
    const Nanos parse = testsupport::cpuTimeOf([&] { ASSERT_TRUE(Value::fromJson(big)); });
    // Empty until the reader hands its reply over, so has_value() doubles as the sign that the
    // call is done.
    std::optional<http::JsonReply> got;
    auto call = http::start(http::get(peer.url("rooms")),
                            {.digest = http::readJson([&](const http::Response& r, http::JsonReply& reply) {
                                 EXPECT_EQ(r.status, 200);
                                 got = std::move(reply);
                             })});
    // The main thread's CPU time in its longest turn stays well under what reading the reply
    // takes (CPU time: a busy machine stretches neither).
    const Nanos longest = testsupport::longestMainTurn([&] { return got.has_value(); }).longest;
    ASSERT_TRUE(got);
    // Had the loop read the reply itself, one of its turns would have cost about the whole of
    // `parse`; half of that separates the two cases clearly.
    EXPECT_LT(longest, parse / 2) << "longest turn " << std::chrono::duration<double, std::milli>(longest).count()
                                  << " ms, reading " << std::chrono::duration<double, std::milli>(parse).count()
                                  << " ms";
    ASSERT_TRUE(got->json) << got->error;
    // The original text is kept beside the value read from it.
    EXPECT_EQ(got->body.size(), big.size());
    const Value& results = (*got->json)["data"]["results"];
    ASSERT_GT(results.arrayValue().size(), 30'000u);
    // Ids follow the index, so the last of n rooms is 10000 + n - 1 (three rooms end at 10002). A
    // list cut short or out of order would not match.
    EXPECT_EQ(results.arrayValue().back()["roomid"].stringValue(),
              std::to_string(10000 + results.arrayValue().size() - 1));

    // Not JSON: the reason; over the bound: the failure, and the digest never runs.
    peer.route("/page", WebReply::text("<html>"));
    // Without the reset, the value from the first request would satisfy the next wait at once.
    got.reset();
    call = http::start(
        http::get(peer.url("page")),
        {.digest = http::readJson([&](const http::Response&, http::JsonReply& reply) { got = std::move(reply); })});
    ASSERT_TRUE(runUntil([&] { return got.has_value(); }));
    // A body that is not JSON does not fail the exchange: the reader is still called, with no
    // value, the reason in `error` and the text in `body`.
    EXPECT_FALSE(got->json);
    EXPECT_FALSE(got->error.empty());
    EXPECT_EQ(got->body, "<html>");

    StreamingServer server("application/json", 50u << 20);
    resetPeakResident();
    const uint64_t before = peakResident();
    std::string error;
    bool read = false;
    const Nanos began = Clock::now();
    // A bare digest and not readJson: it takes the body and returns what the loop should run
    // afterwards, here an empty function. It is present only to show that it is not called.
    call = http::start(http::get(server.url()), {.onFailure = [&](const std::string& e) { error = e; },
                                                 .digest =
                                                     [&](const http::Response&, std::string) {
                                                         read = true;
                                                         return std::function<void()>();
                                                     }});
    ASSERT_TRUE(runUntil([&] { return !error.empty(); }));
    EXPECT_LT(Clock::now() - began, 5s);
    EXPECT_LT(peakResident() - before, uint64_t{100} << 20);
    EXPECT_EQ(error.rfind(http::kReplyTooLarge, 0), 0u) << error;
    EXPECT_FALSE(read);
}

// A call cancelled while its reply is read never ends: nothing reaches the caller.
TEST(Http, CancelledWhileReadingDeliversNothing) {
    WebPeer peer;
    peer.route("/rooms", WebReply::json(roomListJson(1'000'000)));
    // The atomics pass between the worker and the loop. `delivered` is plain because only the
    // function handed back to the loop would set it.
    std::atomic<bool> reading{false}, cancelled{false}, read{false};
    bool delivered = false;
    auto call = http::start(http::get(peer.url("rooms")), {.digest = [&](const http::Response&, std::string body) {
                                reading = true;
                                // Wakes the loop so that runUntil looks at the flag again and does
                                // not sleep on.
                                RunLoop::main().wakeUp();
                                // Held until the loop has cancelled the call.
                                while (!cancelled) std::this_thread::yield();
                                // The reading goes on to its end after the cancel; what is dropped
                                // is its result.
                                http::JsonReply::read(std::move(body));
                                read = true;
                                RunLoop::main().wakeUp();
                                // This would run on the loop if the call were still alive, so
                                // `delivered` shows whether the cancel was respected.
                                return std::function<void()>([&] { delivered = true; });
                            }});
    ASSERT_TRUE(runUntil([&] { return reading.load(); }));
    call->cancel();
    // Set only after cancel() has returned. The other way round, the worker could finish and hand
    // its result back before the call was cancelled.
    cancelled = true;
    // The digest refers to locals of this test, so the worker has to be past them before the test
    // may return.
    ASSERT_TRUE(runUntil([&] { return read.load(); }));
    RunLoop::current().runFor(50ms);  // what the worker handed back has run by now
    EXPECT_FALSE(delivered);
    EXPECT_FALSE(call->isFinished());
}
