#include "core/config/ColourBarData.h"
#include "core/config/SensitiveCharacterXmlParser.h"

#include "peers/web/ServiceWebPeer.h"
#include "platform/foundation/Charset.h"
#include "platform/foundation/RunLoop.h"
#include "platform/http/Reachability.h"
#include "support/Wait.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <atomic>
#include <random>
#include <thread>

using namespace platform;
using namespace std::chrono_literals;
using peers::ServiceWebPeer;
using peers::WebReply;
using Words = std::vector<std::string>;

TEST(ColourBars, BuiltInTable) {
    ColourBarData data;
    data.initWithColourBarDefaultData();
    const auto& bars = data.colourBars();
    ASSERT_EQ(bars.size(), 10u);
    const char* titles[] = {"赞", "非常棒", "啪啪啪", "笑脸", "加油", "红心", "感动", "强悍", "掌声", "真好听"};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(bars[i]->colourBarId, i + 1);
        EXPECT_EQ(bars[i]->title, titles[i]);
    }
    EXPECT_EQ(bars[5]->imageName, "colourbar_good.png");
    EXPECT_EQ(bars[5]->imageName2, "colourbar_good_2.png");
    EXPECT_EQ(bars[8]->imageName, "colourbar_applause.png");
}

TEST(WordList, ParsingRules) {
    auto parser = SensitiveCharacterXmlParser::make();
    EXPECT_FALSE(parser->strArray());
    EXPECT_TRUE(
        parser->parserXmlData("<filter><string>甲</string><x>乙</x><string>丙</string><string>丁</string></filter>"));
    EXPECT_EQ(parser->strArray(), Words({"甲", "丙", "丁"}));
    parser->parserXmlData("<r><filter><string>a</string></filter><filter><string>b</string></filter></r>");
    EXPECT_EQ(parser->strArray(), Words({"b"}));
    // A broken document keeps the words read before the error.
    EXPECT_FALSE(parser->parserXmlData("<filter><string>x</string><string>y</str"));
    EXPECT_EQ(parser->strArray(), Words({"x"}));
    // GB2312 as the declaration says, and a downloaded GB 18030 body.
    parser->parserXmlData(ServiceWebPeer::filterXml({"赌博", "外挂"}));
    EXPECT_EQ(parser->strArray(), Words({"赌博", "外挂"}));
    parser->handleResponseData(ServiceWebPeer::filterXml({"私服"}));
    EXPECT_EQ(parser->strArray(), Words({"私服"}));
}

TEST(WordList, WebOrBundleByReachability) {
    ServiceWebPeer peer;
    peer.setFilterList(ServiceWebPeer::filterXml({"网上的词", "另一个"}));
    const std::string url = peer.url("bkurl/filter/filter.xml");

    Reachability::shared().setStatus(Reachability::Status::NotReachable);
    auto offline = SensitiveCharacterXmlParser::make();
    offline->loadSensitiveCharacterConfigXmlFromUrl(url);
    ASSERT_TRUE(offline->strArray());  // the bundle's, at once
    EXPECT_EQ(offline->strArray()->front(), "法轮功");
    EXPECT_EQ(offline->strArray()->size(), 20u);

    Reachability::shared().setStatus(Reachability::Status::ReachableViaWWAN);
    auto online = SensitiveCharacterXmlParser::make();
    online->loadSensitiveCharacterConfigXmlFromUrl(url);
    EXPECT_FALSE(online->strArray());  // until the download is parsed
    ASSERT_TRUE(testsupport::runUntil([&] { return online->strArray().has_value(); }));
    EXPECT_EQ(online->strArray(), Words({"网上的词", "另一个"}));

    // A failed download falls back to the bundle's list.
    for (int status : {500, 404}) {
        peer.route(ServiceWebPeer::kFilterPath, WebReply::text("<html>error</html>", "text/html", status));
        auto failed = SensitiveCharacterXmlParser::make();
        failed->loadSensitiveCharacterConfigXmlFromUrl(url);
        ASSERT_TRUE(testsupport::runUntil([&] { return !failed->isLoading(); }));
        ASSERT_TRUE(failed->strArray());
        EXPECT_EQ(failed->strArray()->size(), 20u);
    }
    auto unreachable = SensitiveCharacterXmlParser::make();
    unreachable->loadSensitiveCharacterConfigXmlFromUrl("http://127.0.0.1:1/bkurl/filter/filter.xml");
    ASSERT_TRUE(testsupport::runUntil([&] { return !unreachable->isLoading(); }));
    ASSERT_TRUE(unreachable->strArray());
    EXPECT_EQ(unreachable->strArray()->size(), 20u);
    Reachability::shared().clearStatus();
}

namespace {

// An HTTPS server on 127.0.0.1 with a self-signed certificate made here, which no client
// trusts. It serves a word list of its own, so a client that skipped the certificate check
// would take that list.
class UntrustedTlsServer {
public:
    UntrustedTlsServer() : m_key(EVP_EC_gen("P-256")), m_cert(X509_new()) {
        X509_set_version(m_cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(m_cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(m_cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(m_cert), 3600);
        X509_NAME* name = X509_get_subject_name(m_cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        X509_set_issuer_name(m_cert, name);
        X509_set_pubkey(m_cert, m_key);
        X509_sign(m_cert, m_key, EVP_sha256());
        m_server = std::make_unique<httplib::SSLServer>(m_cert, m_key);
        m_server->Get(ServiceWebPeer::kFilterPath, [this](const httplib::Request&, httplib::Response& response) {
            ++m_served;
            response.set_content(ServiceWebPeer::filterXml({"冒充的词"}), "text/xml");
        });
        m_port = m_server->bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
    }
    ~UntrustedTlsServer() {
        m_server->stop();
        m_thread.join();
        m_server.reset();
        X509_free(m_cert);
        EVP_PKEY_free(m_key);
    }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(m_port) + ServiceWebPeer::kFilterPath; }
    int served() const { return m_served.load(); }

private:
    EVP_PKEY* m_key;
    X509* m_cert;
    std::unique_ptr<httplib::SSLServer> m_server;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<int> m_served{0};
};

}  // namespace

// The list decides what the room masks: a server whose certificate does not check out is a
// failed download, and the bundle's list is used as for any failure.
TEST(WordList, CertificateIsCheckedAndAFailureFallsBackToTheBundle) {
    UntrustedTlsServer server;
    Reachability::shared().setStatus(Reachability::Status::ReachableViaWiFi);
    auto parser = SensitiveCharacterXmlParser::make();
    parser->loadSensitiveCharacterConfigXmlFromUrl(server.url());
    ASSERT_TRUE(testsupport::runUntil([&] { return !parser->isLoading(); }));
    ASSERT_TRUE(parser->strArray());
    EXPECT_EQ(parser->strArray()->size(), 20u);
    EXPECT_EQ(parser->strArray()->front(), "法轮功");

    auto onThread = SensitiveCharacterXmlParser::make();
    onThread->loadSensitiveCharacterConfigXmlFromNetOnThread(server.url());
    ASSERT_TRUE(onThread->strArray());
    EXPECT_EQ(onThread->strArray()->size(), 20u);
    EXPECT_EQ(server.served(), 0);  // no request got past the handshake
    Reachability::shared().clearStatus();
}

TEST(WordList, MatchingAndMaskingTable) {
    const Words words = {"外挂", "私服", "a", "𠀀字"};
    struct Case {
        std::optional<std::string> text;
        int level;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"大家好", 1, "大家好"},
        {"卖外挂了", 11, std::nullopt},
        {"卖外挂了", 12, "卖**了"},
        {"私服外挂", 12, "私服**"},  // the first word of the list found, not the first in the text
        {"外挂外挂", 12, "**外挂"},  // only its first occurrence
        {"xa", 12, "x*"},
        {"有𠀀字", 12, "有***"},  // characters counted as the phone counted them
        {std::nullopt, 0, std::nullopt},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("(none)") + " level " + std::to_string(c.level));
        EXPECT_EQ(
            SensitiveCharacterXmlParser::SensitiveCharacterFilterArrayFromUserPopedomLevel(c.text, words, c.level),
            c.expected);
    }
    // An empty word in a list never matches.
    EXPECT_EQ(
        SensitiveCharacterXmlParser::SensitiveCharacterFilterArrayFromUserPopedomLevel(std::string("hi"), {""}, 1),
        "hi");
}

namespace {

std::string utf8(char32_t c) {
    std::string s;
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
    return s;
}

}  // namespace

// The automaton answers as a plain search of each word in list order would, on words that
// overlap, nest and share prefixes and suffixes (the cases failure links get wrong): short lists
// over a few pieces, and long lists of CJK words whose characters share their first bytes, where
// the middle of a character moves through a precomputed row.
TEST(WordList, AutomatonAgreesWithAPlainSearch) {
    std::vector<std::string> few = {"a", "b", "外", "挂"};
    // Characters that differ only in their last byte, and characters that differ in their middle one.
    std::vector<std::string> close = {"a"};
    for (char32_t c = 0x5900; c < 0x5918; ++c) close.push_back(utf8(c));
    std::vector<std::string> many = close;
    for (char32_t c = 0x4E00; c < 0x4E00 + 24 * 0x40; c += 0x40) many.push_back(utf8(c));
    struct Shape {
        const std::vector<std::string>& alphabet;
        int rounds;
        int maxWords;
        size_t maxWordPieces;
    };
    const Shape shapes[] = {{few, 200, 6, 4}, {close, 10, 400, 3}, {many, 10, 400, 3}};
    std::mt19937 rng(5);
    for (const Shape& shape : shapes) {
        auto randomText = [&](size_t maxPieces) {
            std::string s;
            const size_t n = rng() % (maxPieces + 1);
            for (size_t i = 0; i < n; ++i) s += shape.alphabet[rng() % shape.alphabet.size()];
            return s;
        };
        for (int round = 0; round < shape.rounds; ++round) {
            Words words;
            const int count = 1 + static_cast<int>(rng() % static_cast<unsigned>(shape.maxWords));
            for (int i = 0; i < count; ++i) words.push_back(randomText(shape.maxWordPieces));
            const SensitiveWordMatcher matcher(words);
            for (int line = 0; line < 20; ++line) {
                const std::string text = randomText(12);
                std::optional<SensitiveWordMatcher::Match> expected;
                for (size_t i = 0; i < words.size() && !expected; ++i) {
                    if (words[i].empty()) continue;
                    const size_t at = text.find(words[i]);
                    if (at != std::string::npos) expected = SensitiveWordMatcher::Match{i, at, words[i].size()};
                }
                const auto got = matcher.firstListedMatch(text);
                SCOPED_TRACE("list of " + std::to_string(words.size()) + ", text " + text);
                ASSERT_EQ(got.has_value(), expected.has_value());
                if (!got) continue;
                EXPECT_EQ(got->word, expected->word);
                EXPECT_EQ(got->position, expected->position);
                EXPECT_EQ(got->length, expected->length);
            }
        }
    }
}
