// The recorded-history index: its entries from the video server or the bundle, element
// text joined across character runs, and the failure paths.

#include "core/session/ServiceRoots.h"
#include "debate/history/BriskoHistoryXMLParser.h"
#include "peers/web/HistoryRoutes.h"
#include "peers/web/ServiceWebPeer.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::pair<std::string, std::string>> entries(const BriskoHistoryXMLParser& index) {
    std::vector<std::pair<std::string, std::string>> out;
    if (!index.items()) return out;
    for (const auto& e : *index.items())
        out.emplace_back(e->chatId().value_or("<none>"), e->chatDate().value_or("<none>"));
    return out;
}

using Entries = std::vector<std::pair<std::string, std::string>>;

}  // namespace

TEST(HistoryIndex, ParsesEntriesJoiningTextRuns) {
    struct Case {
        const char* xml;
        Entries expected;
    } cases[] = {
        {"<items><item><chatId>0</chatId><chatDate>3</chatDate></item><item><chatId>1</chatId><chatDate>9</chatDate></"
         "item>"
         "<item><chatId>2</chatId><chatDate>27</chatDate><other>x</other></item></items>",
         {{"0", "3"}, {"1", "9"}, {"2", "27"}}},
        // A number split by a comment arrives in two runs.
        {"<items><item><chatId>1<!---->2</chatId><chatDate>4&#x30;</chatDate></item></items>", {{"12", "40"}}},
        // An empty element keeps no whitespace from before it; a missing one stays absent.
        {"<items>\n  <item>\n    <chatId>5</chatId>\n    <chatDate></chatDate>\n  </item>\n  "
         "<item><chatId>6</chatId></item>\n</items>",
         {{"5", ""}, {"6", "<none>"}}},
        // A second list replaces the first; an entry outside a list is not kept.
        {"<root><item><chatId>9</chatId></item><items><item><chatId>1</chatId></item></items>"
         "<items><item><chatId>2</chatId></item></items></root>",
         {{"2", "<none>"}}},
    };
    // Each case gets its own parser, so no list carries over from the file before it.
    for (const auto& c : cases) {
        auto index = BriskoHistoryXMLParser::make();
        EXPECT_TRUE(index->parse(c.xml)) << c.xml;
        EXPECT_EQ(entries(*index), c.expected) << c.xml;
    }
    auto index = BriskoHistoryXMLParser::make();
    index->parse("<items><item><chatId>1<!---->2</chatId></item></items>");
    ASSERT_TRUE(index->items());
    // The number views are built from the joined text: the runs "1" and "2" read as 12, not 1 or
    // 2. An absent date reads as 0, so a caller that must tell it from a real 0 has to use
    // chatDate().
    EXPECT_EQ((*index->items())[0]->chatIdValue(), 12);
    EXPECT_EQ((*index->items())[0]->chatDateValue(), 0);
}

TEST(HistoryIndex, RefusesEntitiesAndBrokenFiles) {
    auto index = BriskoHistoryXMLParser::make();
    // The closing tags are missing, so parse() reports failure even though a complete chatId was
    // read first.
    EXPECT_FALSE(index->parse("<items><item><chatId>1</chatId>"));
    // An external entity is neither fetched nor expanded.
    auto withEntity = BriskoHistoryXMLParser::make();
    withEntity->parse(
        "<?xml version=\"1.0\"?><!DOCTYPE items [<!ENTITY e SYSTEM \"file:///etc/hostname\">]>"
        "<items><item><chatId>&e;</chatId></item></items>");
    for (const auto& [id, date] : entries(*withEntity))
        EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos) << id;
    // No "items" at all: no entries.
    auto none = BriskoHistoryXMLParser::make();
    none->parse("<list><item><chatId>1</chatId></item></list>");
    EXPECT_FALSE(none->items());
}

TEST(HistoryIndex, LoadsFromTheVideoServerOrTheBundle) {
    peers::ServiceWebPeer peer;
    peers::HistoryRoutes history(peer);
    history.setIndexFile("42", "<items><item><chatId>3</chatId><chatDate>42</chatDate></item></items>");
    // The root is static state, so it points at this test's peer until the reset at the end.
    ServiceRoots::setVideoRoot(peer.baseUrl());

    auto index = BriskoHistoryXMLParser::make();
    index->loadItemConfigXmlFromUrl(ServiceRoots::videoRoot() + "video/history_video_mobile/42.xml");
    // The load from a URL finishes later, so the entries may be read only once isLoading() has
    // dropped.
    ASSERT_TRUE(testsupport::runUntil([&] { return !index->isLoading(); }));
    EXPECT_EQ(entries(*index), (Entries{{"3", "42"}}));

    auto missing = BriskoHistoryXMLParser::make();
    missing->loadItemConfigXmlFromUrl(ServiceRoots::videoRoot() + "video/history_video_mobile/7.xml");
    ASSERT_TRUE(testsupport::runUntil([&] { return !missing->isLoading(); }));
    // A file the server lacks still ends the loading, and leaves no list rather than an empty one.
    EXPECT_FALSE(missing->items());

    auto bundled = BriskoHistoryXMLParser::make();
    bundled->loadItemConfigXmlFromLocation();
    // The bundled index is read during the call itself, so no wait is needed before counting.
    EXPECT_EQ(entries(*bundled).size(), 3u);
    ServiceRoots::reset();
}

TEST(HistoryIndex, InformationRecordKeepsItsOwnCopies) {
    BriskoInfomation info;
    std::string name = "辩手";
    info.setUserName(name);
    // Appending to the caller's string must not reach the record, which would happen if it kept a
    // reference.
    name += "改";
    EXPECT_EQ(info.userName(), "辩手");
    EXPECT_FALSE(info.date());
}
