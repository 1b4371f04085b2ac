/*
 * Drives the HTTP request class in two ways: some checks read the address or body it builds
 * without sending anything, the others send it to a local WebPeer that answers by path and keeps
 * what it received. A networked case registers a route, connects a request whose delegate is a
 * Recorder, runs the loop until the Recorder or the request itself shows the end, and then
 * compares both sides. The network activity count is shared by the whole program, so the cases
 * that read exact values rely on earlier requests having ended. The synchronous request at the end
 * needs no delegate and no loop, because it returns the body directly.
 */
#include "core/session/ApplicationHelper.h"
#include "core/web/PRequest.h"
#include "core/web/PSynchronousRequest.h"

#include "peers/base/WebPeer.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/app/Application.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace platform;
using namespace std::chrono_literals;
using peers::WebPeer;
using peers::WebReply;

namespace {

using testsupport::runUntil;

// Writes each callback as a word into one list in the order of arrival, so a case can check order,
// number and last event from the same place. The payloads are kept beside it for comparing bytes.
struct Recorder : PRequestDeletegate {
    std::vector<std::string> events, chunks;
    std::string result, error;
    bool replyIsJson = false;
    std::string replyCode;
    int status = 0;
    bool throwOnData = false;
    void requestDidReceiveResponse(PRequest&, const http::Response& r) override {
        status = r.status;
        events.push_back("response");
    }
    void requestDidReceiveRawData(PRequest&, std::string_view chunk) override {
        chunks.emplace_back(chunk);
        events.push_back("data");
        // Thrown after the chunk and its event are stored, so a case can still see that the data
        // arrived.
        if (throwOnData) throw std::runtime_error("gone");
    }
    void requestDidFailWithError(PRequest&, const std::string& e) override {
        error = e;
        events.push_back("failure");
    }
    void requestDidFinishLoadingWithResult(PRequest& request, const std::string& data) override {
        result = data;
        const ReplyEnvelope reply = request.takeReply(data);  // read by the HTTP client's worker
        replyIsJson = reply.isJson();
        replyCode = reply.code();
        // Pushed last: ended() becomes true with this entry, and by then the result and the reply
        // fields are already filled.
        events.push_back("finish");
    }
    // Looks at the last event alone. An empty list counts as not ended, so a wait that starts
    // before the first callback keeps going.
    bool ended() const { return !events.empty() && (events.back() == "finish" || events.back() == "failure"); }
    size_t count(const std::string& e) const { return std::count(events.begin(), events.end(), e); }
};
// Adds nothing to Recorder. It exists to be a different class, which the case about foreign
// delegates needs.
struct OtherRecorder : Recorder {};

// Shortens the long factory call. The delegate may be null for cases that just read the built
// body, and without headers the request keeps its own content type.
std::shared_ptr<PRequest> make(std::string url, std::string method, Value params, int type,
                               const std::shared_ptr<PRequestDeletegate>& d, http::Headers headers = {}) {
    return PRequest::requestWithURLHttpMethodParamsPostDataTypeHttpHeaderFieldsDelegate(
        std::move(url), std::move(method), std::move(params), type, std::move(headers), d);
}

// Two dashes, the boundary and a line end. The closing delimiter has two more dashes after the
// boundary, so it can't be built from this constant and is spelled out where it is expected.
const std::string kDelim = "--664jqnlrjquhovcypfwu93vbskgb158a17ucvicnbyuj4wp\r\n";

}  // namespace

TEST(PRequest, AddressRules) {
    struct Case {
        const char* url;
        const char* method;
        Value params;
        const char* expected;
    };
    // A GET address gets '?' before its parameters, or '&' if it already holds a '?', and that
    // joint is added even when there are no parameters. A POST address stays as it is. Parameters
    // keep the order of insertion (z before a), numbers become text, and a value such as "a&b= c"
    // becomes a%26b%3D%20c, with the space as %20 and not as a plus.
    const Case cases[] = {
        {"http://h/a.aspx", "GET", Value::dictionary({{"p", "1"}}), "http://h/a.aspx?p=1"},
        {"http://h/fav.aspx?uid=1&rid=2", "GET", Value(), "http://h/fav.aspx?uid=1&rid=2&"},
        {"http://h/a.aspx", "GET", Value::dictionary(), "http://h/a.aspx?"},
        {"http://h/a.aspx?", "POST", Value::dictionary({{"p", "1"}}), "http://h/a.aspx?"},
        {"http://h/a.aspx", "GET", Value::dictionary({{"q", "a&b= c"}}), "http://h/a.aspx?q=a%26b%3D%20c"},
        {"http://h/a.aspx", "GET", Value::dictionary({{"z", "1"}, {"a", "x/y?;:@+$"}}),
         "http://h/a.aspx?z=1&a=x%2Fy%3F%3B%3A%40%2B%24"},
        {"http://h/a.aspx", "GET", Value::dictionary({{"n", 12}}), "http://h/a.aspx?n=12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(PRequest::serializeURLParamsHttpMethodCfStringEncoding(c.url, c.params, c.method, TextEncoding::Utf8),
                  c.expected);
    }
    // The capture has to exist before the call, otherwise the line logged for an empty dictionary
    // would be missed. The result is still an empty string and not an error.
    LogCapture logs;
    EXPECT_EQ(PRequest::stringFromDictionaryCfStringEncoding(Value::dictionary(), TextEncoding::Utf8), "");
    EXPECT_TRUE(logs.contains("stringFromDictionary error...please check"));
}

// The escapes are taken from the encoded bytes, so the encoding decides their number: 中 is three
// bytes in UTF-8 (E4 B8 AD) and two in GB18030 (D6 D0).
TEST(PRequest, ChineseEscapesInUtf8OrGb18030) {
    const Value params = Value::dictionary({{"key", "中文"}});
    EXPECT_EQ(PRequest::stringFromDictionaryCfStringEncoding(params, TextEncoding::Utf8), "key=%E4%B8%AD%E6%96%87");
    EXPECT_EQ(PRequest::stringFromDictionaryCfStringEncoding(params, TextEncoding::Gb18030), "key=%D6%D0%CE%C4");

    WebPeer peer;
    peer.route("/search.aspx", WebReply::json("{}"));
    auto d = std::make_shared<Recorder>();
    auto r = make(peer.url("search.aspx"), "GET", params, PRequest::kPostDataForm, d);
    // Set after the parameters were handed over, yet the peer must see GB18030 escapes. The query
    // therefore may not be fixed in UTF-8 when the request is created.
    r->setCfStringEncoding(TextEncoding::Gb18030);
    r->connect();
    ASSERT_TRUE(runUntil([&] { return d->ended(); }));
    auto got = peer.waitPath("/search.aspx");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->rawQuery, "key=%D6%D0%CE%C4");
}

TEST(PRequest, FormPostBodies) {
    WebPeer peer;
    peer.route("/f.aspx", WebReply::json("{}"));
    struct Case {
        Value params;
        std::string body;
    };
    // Form bodies escape like addresses, with %20 for the space. An empty dictionary gives an
    // empty body, and the form content type is sent all the same.
    const Case cases[] = {
        {Value::dictionary({{"uid", "7"}, {"name", "小 明"}}), "uid=7&name=%E5%B0%8F%20%E6%98%8E"},
        {Value::dictionary(), ""},
    };
    size_t n = 0;
    for (const auto& c : cases) {
        auto d = std::make_shared<Recorder>();
        make(peer.url("f.aspx"), "POST", c.params, PRequest::kPostDataForm, d)->connect();
        ASSERT_TRUE(runUntil([&] { return d->ended(); }));
        // The last argument picks which request on this path is meant, counted from zero. Both
        // rows use one path, so the first pass reads request 0 and the second request 1; a fixed 0
        // would check the first body twice.
        auto got = peer.waitPath("/f.aspx", 5s, n++);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->method, "POST");
        EXPECT_EQ(got->body, c.body);
        EXPECT_EQ(got->header("Content-Type"), "application/x-www-form-urlencoded");
    }
}

TEST(PRequest, MultipartBodiesAreByteExact) {
    // Text fields only: a delimiter after each part and no closing delimiter.
    auto r = make("http://h/u.aspx", "POST", Value::dictionary({{"uid", "12"}, {"id", "9"}}),
                  PRequest::kPostDataMultipart, nullptr);
    EXPECT_EQ(r->postBody(), kDelim + "Content-Disposition: form-data; name=\"uid\"\r\n\r\n12\r\n" + kDelim +
                                 "Content-Disposition: form-data; name=\"id\"\r\n\r\n9\r\n" + kDelim);

    // Data parts follow the text parts; the last one ends with the closing delimiter.
    const std::string png("\x89PNG\r\n\x1a\n\0\x01", 10);
    // Filled as pic, uid, voice, but the body is expected as uid, pic, voice: text parts move to
    // the front and the data parts keep their order among themselves.
    Value params = Value::dictionary();
    params.set("pic", Value::object(std::make_shared<PRequestImage>(PRequestImage{png})));
    params.set("uid", "12");
    // The length is given because the bytes contain a zero: "ID3", 0 and 0xff make 5. Without it
    // the string would end after "ID3", and the case would no longer show that zeros survive.
    params.set("voice", Value::bytes(std::string("ID3\0\xff", 5)));
    // The same request already built a body above. The next postBody() has to follow the new
    // parameters, so an earlier result must not be reused.
    r->setParams(params);
    const std::string expected =
        kDelim + "Content-Disposition: form-data; name=\"uid\"\r\n\r\n12\r\n" + kDelim +
        "Content-Disposition: form-data; name=\"pic\"; filename=\"file.png\"\r\nContent-Type: image/png\r\n"
        "Content-Transfer-Encoding: binary\r\n\r\n" +
        png + "\r\n" + kDelim +
        "Content-Disposition: form-data; name=\"voice\"\r\nContent-Type: content/unknown\r\n"
        "Content-Transfer-Encoding: binary\r\n\r\n" +
        std::string("ID3\0\xff", 5) + "\r\n--664jqnlrjquhovcypfwu93vbskgb158a17ucvicnbyuj4wp--\r\n";
    EXPECT_EQ(r->postBody(), expected);

    // Over the wire: the peer receives the same bytes and the multipart type.
    WebPeer peer;
    peer.route("/u.aspx", WebReply::json("{}"));
    auto d = std::make_shared<Recorder>();
    auto sent = make(peer.url("u.aspx"), "POST", params, PRequest::kPostDataMultipart, d);
    sent->connect();
    ASSERT_TRUE(runUntil([&] { return d->ended(); }));
    auto got = peer.waitPath("/u.aspx");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->body, expected);
    EXPECT_EQ(got->header("Content-Type"),
              "multipart/form-data; boundary=664jqnlrjquhovcypfwu93vbskgb158a17ucvicnbyuj4wp");
    // Asserted before indexing. Index 1 is the picture, since uid is the first part.
    ASSERT_EQ(got->parts.size(), 3u);
    EXPECT_EQ(got->parts[1].filename, "file.png");
}

TEST(PRequest, MultipartTextInGb18030AndHeaderOverride) {
    auto r = make("http://h/r.aspx", "POST", Value::dictionary({{"c", "中"}}), PRequest::kPostDataMultipart, nullptr);
    // This setter governs the text inside multipart parts, while the query case above uses
    // setCfStringEncoding for its escapes. The part's text is written as raw bytes: D6 D0 stands
    // between the blank line and the line end, without percent signs.
    r->setPRequestStringEncoding(TextEncoding::Gb18030);
    EXPECT_NE(r->postBody().find("\r\n\r\n\xD6\xD0\r\n"), std::string::npos);

    WebPeer peer;
    peer.route("/r.aspx", WebReply::json("{}"));
    auto d = std::make_shared<Recorder>();
    // The caller's header is spelled in lower case and still has to replace the multipart type
    // that the request would set. A header with a new name is simply added.
    make(peer.url("r.aspx"), "POST", Value::dictionary({{"c", "1"}}), PRequest::kPostDataMultipart, d,
         {{"content-type", "text/plain"}, {"X-Sign", "ABC"}})
        ->connect();
    ASSERT_TRUE(runUntil([&] { return d->ended(); }));
    auto got = peer.waitPath("/r.aspx");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->header("Content-Type"), "text/plain");
    EXPECT_EQ(got->header("X-Sign"), "ABC");
}

TEST(PRequest, OneCallbackPerChunkAndAllBytesAtTheEnd) {
    WebPeer peer;
    WebReply reply;
    reply.chunks = {"{\"code\":", "\"A00006\",", "\"data\":{}}"};
    // The pause keeps the three writes apart on the connection. Without it they could arrive
    // merged, and the exact comparison of chunks below would fail.
    reply.chunkGap = 100ms;
    peer.route("/c.aspx", reply);
    auto d = std::make_shared<Recorder>();
    auto r = make(peer.url("c.aspx"), "GET", Value(), PRequest::kPostDataForm, d);
    r->connect();
    r.reset();  // a running request keeps itself alive
    ASSERT_TRUE(runUntil([&] { return d->ended(); }));
    EXPECT_EQ(d->chunks, reply.chunks);
    EXPECT_EQ(d->events.front(), "response");
    EXPECT_EQ(d->count("finish"), 1u);
    EXPECT_EQ(d->result, "{\"code\":\"A00006\",\"data\":{}}");
    EXPECT_TRUE(d->replyIsJson);
    EXPECT_EQ(d->replyCode, "A00006");
}

// A 500 is a complete HTTP exchange, so it ends in "finish" with the status and body available.
// Delegates have to look at the status themselves to notice it.
TEST(PRequest, ServerErrorStillFinishesWithItsBody) {
    WebPeer peer;
    peer.route("/e.aspx", WebReply::text("oops", "text/html", 500));
    auto d = std::make_shared<Recorder>();
    make(peer.url("e.aspx"), "GET", Value(), PRequest::kPostDataForm, d)->connect();
    ASSERT_TRUE(runUntil([&] { return d->ended(); }));
    EXPECT_EQ(d->status, 500);
    EXPECT_EQ(d->events.back(), "finish");
    EXPECT_EQ(d->count("failure"), 0u);
    EXPECT_EQ(d->result, "oops");
    EXPECT_FALSE(d->replyIsJson);
}

TEST(PRequest, StalledServerTimesOutWithOneFailure) {
    EXPECT_EQ(PRequest::kTimeout, 10s);
    WebPeer peer;
    WebReply slow = WebReply::json("{}");
    // Longer than the default limit of 10 seconds as well as the 300 ms set below, so the reply
    // can't arrive before either limit and turn the expected failure into a finish.
    slow.delay = 20s;
    peer.route("/slow.aspx", slow);
    auto d = std::make_shared<Recorder>();
    auto r = make(peer.url("slow.aspx"), "GET", Value(), PRequest::kPostDataForm, d);
    EXPECT_EQ(r->timeoutInterval(), 10s);
    r->setTimeoutInterval(300ms);
    r->connect();
    // The count rises inside connect(), before the loop has run.
    EXPECT_EQ(ApplicationHelper::networkActivityCount(), 1);
    ASSERT_TRUE(runUntil([&] { return d->ended(); }));
    // Comparing the whole list rules out a response event before the failure and a second failure
    // after it.
    EXPECT_EQ(d->events, std::vector<std::string>{"failure"});
    EXPECT_FALSE(r->isConnected());
    EXPECT_EQ(ApplicationHelper::networkActivityCount(), 0);
}

TEST(PRequest, ActivityCountReturnsToZero) {
    auto& app = ui::Application::sharedApplication();
    WebPeer peer;
    WebReply slow = WebReply::json("{}");
    // Long enough for all three requests to be still running when the count of 3 is read.
    slow.delay = 50ms;
    peer.route("/a.aspx", slow);
    std::vector<std::shared_ptr<Recorder>> ds;
    std::vector<std::shared_ptr<PRequest>> rs;
    for (int i = 0; i < 3; ++i) {
        ds.push_back(std::make_shared<Recorder>());
        rs.push_back(make(peer.url("a.aspx"), "GET", Value(), PRequest::kPostDataForm, ds.back()));
        rs.back()->connect();
    }
    EXPECT_EQ(ApplicationHelper::networkActivityCount(), 3);
    EXPECT_TRUE(app.isNetworkActivityIndicatorVisible());
    rs[0]->disconnect();
    rs[0]->disconnect();  // counted once per connection
    EXPECT_EQ(ApplicationHelper::networkActivityCount(), 2);
    ASSERT_TRUE(runUntil([&] { return ds[1]->ended() && ds[2]->ended(); }));
    EXPECT_EQ(ApplicationHelper::networkActivityCount(), 0);
    EXPECT_FALSE(app.isNetworkActivityIndicatorVisible());
    // A request that was disconnected by its owner reports nothing, neither finish nor failure.
    // Checked after the other two have ended, when a late callback would have had time to arrive.
    EXPECT_TRUE(ds[0]->events.empty());
}

// The count stops at zero: one increase and two decreases leave 0, not -1. If it went below, the
// next increase would only bring it back to 0 and the indicator would stay hidden during a real
// request.
TEST(PRequest, CounterTable) {
    auto& app = ui::Application::sharedApplication();
    ApplicationHelper::increaseNetworkActivityIndicator();
    ApplicationHelper::decreaseNetworkActivityIndicator();
    ApplicationHelper::decreaseNetworkActivityIndicator();
    EXPECT_EQ(ApplicationHelper::networkActivityCount(), 0);
    EXPECT_FALSE(app.isNetworkActivityIndicatorVisible());
    ApplicationHelper::increaseNetworkActivityIndicator();
    EXPECT_EQ(ApplicationHelper::networkActivityCount(), 1);
    EXPECT_TRUE(app.isNetworkActivityIndicatorVisible());
    // Gives the shared count back as it was found, for the cases that expect exact values.
    ApplicationHelper::decreaseNetworkActivityIndicator();
}

TEST(PRequest, ClearedOrForeignDelegateIsSilencedButTheExchangeEnds) {
    WebPeer peer;
    peer.route("/s.aspx", WebReply::json("{}"));
    auto d = std::make_shared<Recorder>();
    auto other = std::make_shared<OtherRecorder>();
    auto cleared = make(peer.url("s.aspx"), "GET", Value(), PRequest::kPostDataForm, d);
    cleared->setDelegate(nullptr);
    auto foreign = make(peer.url("s.aspx"), "GET", Value(), PRequest::kPostDataForm, d);
    // The request was made with a Recorder, and this delegate is of another class. It must hear
    // nothing, and neither must the delegate it replaced.
    foreign->setDelegate(other);
    cleared->connect();
    foreign->connect();
    // No events are recorded here, so ended() would never become true. The wait watches the
    // connections instead.
    ASSERT_TRUE(runUntil([&] { return !cleared->isConnected() && !foreign->isConnected(); }));
    EXPECT_TRUE(d->events.empty());
    EXPECT_TRUE(other->events.empty());
    EXPECT_EQ(ApplicationHelper::networkActivityCount(), 0);
}

TEST(PRequest, ThrowingDelegateIsLoggedAndTheRequestGoesOn) {
    WebPeer peer;
    peer.route("/t.aspx", WebReply::json("{\"code\":\"A00006\"}"));
    auto d = std::make_shared<Recorder>();
    // After the throw the last event is "data", so the wait below can end only if the request
    // carries on to its final callback.
    d->throwOnData = true;
    LogCapture logs;
    make(peer.url("t.aspx"), "GET", Value(), PRequest::kPostDataForm, d)->connect();
    ASSERT_TRUE(runUntil([&] { return d->ended(); }));
    EXPECT_TRUE(logs.contains("delegate release..."));
    EXPECT_EQ(d->result, "{\"code\":\"A00006\"}");
}

TEST(PRequest, SynchronousRequest) {
    WebPeer peer;
    peer.route("/sync.aspx", WebReply::json("{\"ok\":1}"));
    // Blocks until the reply is there. For GET the parameters go into the address; for POST,
    // further down, the same kind of dictionary becomes the body and the content type changes with
    // it.
    auto body = PSynchronousRequest::sendRequestToUsingVerbWithParameters(peer.url("sync.aspx"), "GET",
                                                                          Value::dictionary({{"k", "a b"}}));
    ASSERT_TRUE(body);
    EXPECT_EQ(*body, "{\"ok\":1}");
    auto got = peer.waitPath("/sync.aspx");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->target, "/sync.aspx?k=a%20b");
    EXPECT_EQ(got->header("Accept"), "text/html");
    EXPECT_EQ(got->header("Cache-Control"), "no-cache");
    EXPECT_EQ(got->header("Content-Type"), "text/html; charset=utf-8");

    ASSERT_TRUE(PSynchronousRequest::sendRequestToUsingVerbWithParameters(peer.url("sync.aspx"), "POST",
                                                                          Value::dictionary({{"k", "v"}})));
    got = peer.waitPath("/sync.aspx", 5s, 1);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->body, "k=v");
    EXPECT_EQ(got->header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");

    LogCapture logs;
    // A refused connection comes back as an empty result and a log line, not as an exception, so
    // callers have to test the result before using it.
    EXPECT_FALSE(PSynchronousRequest::sendRequestToUsingVerbWithParameters("http://127.0.0.1:1/x",
                                                                           "GET"));  // nothing listens there
    EXPECT_TRUE(logs.contains("something is wrong:"));
}
