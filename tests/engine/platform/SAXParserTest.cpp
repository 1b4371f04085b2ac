// The SAX parser: callbacks in document order, failures for broken documents.
#include "engine/GXAutoreleasePool.h"
#include "engine/platform/GXFileUtils.h"
#include "engine/platform/GXSAXParser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Feeds XML text and files to the SAX parser and compares the callbacks, flattened into strings,
// with the expected sequence. A recorder must be given the parser's address before parsing,
// because startElement checks it against the context it receives.
struct Recorder : gx::GXSAXDelegator {
    void startElement(void* ctx, const char* name, const char** atts) override {
        EXPECT_EQ(ctx, parser);
        std::string e = std::string("<") + name;
        // atts holds name and value in turn and ends with a null name, so the loop moves by two.
        // It must be a valid array even for an element without attributes.
        for (const char** a = atts; *a != nullptr; a += 2) e += std::string(" ") + a[0] + "=" + a[1];
        events.push_back(e);
    }
    void endElement(void*, const char* name) override { events.push_back(std::string("/") + name); }
    void textHandler(void*, const char* s, int len) override {
        // Text has to arrive both counted and null-terminated, with the two lengths equal.
        EXPECT_EQ(static_cast<size_t>(len), std::strlen(s));
        events.push_back("'" + std::string(s, static_cast<size_t>(len)) + "'");
    }
    gx::GXSAXParser* parser = nullptr;
    std::vector<std::string> events;
};

// The parser is local, so recorder.parser is meaningful just while parse() runs.
bool parseText(const std::string& text, Recorder& recorder) {
    gx::GXSAXParser parser;
    EXPECT_TRUE(parser.init("UTF-8"));
    recorder.parser = &parser;
    parser.setDelegator(&recorder);
    return parser.parse(text.data(), static_cast<unsigned>(text.size()));
}

TEST(SAXParser, ElementsAttributesAndTextsArriveInDocumentOrder) {
    Recorder r;
    ASSERT_TRUE(
        parseText("<?xml version=\"1.0\"?>\n<!-- c --><map a=\"1\" b=\"x&amp;y\"><layer/>"
                  "<data>QUJD\nREVG</data></map>",
                  r));
    // The declaration and the comment yield no event, <layer/> yields a start and an end, &amp; is
    // already decoded, and text with a line break comes as one piece.
    EXPECT_EQ(r.events, (std::vector<std::string>{"<map a=1 b=x&y", "<layer", "/layer", "<data", "'QUJD\nREVG'",
                                                  "/data", "/map"}));
}

// The first document opens three valid elements before it breaks off, yet nothing may be reported:
// the whole text has to be checked before the first callback.
TEST(SAXParser, BrokenDocumentsFailWithoutCallbacks) {
    for (const std::string text : {"<map><layer a=\"1\"><data>abc", "<map></layer>", "<a b=\"1></a>", "", "plain"}) {
        Recorder r;
        EXPECT_FALSE(parseText(text, r)) << text;
        EXPECT_TRUE(r.events.empty()) << text;
    }
}

TEST(SAXParser, FilesAreReadThroughTheFileUtilities) {
    gx::GXPoolManager::sharedPoolManager()->push();
    const std::filesystem::path dir = std::filesystem::path(std::getenv("CORVINA_HOME")) / "sax";
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before it is parsed.
    std::ofstream(dir / "m.tmx") << "<m><t>hi</t></m>";
    std::ofstream(dir / "empty.tmx");
    gx::GXSAXParser parser;
    Recorder r;
    parser.setDelegator(&r);
    r.parser = &parser;
    EXPECT_TRUE(parser.parse((dir / "m.tmx").c_str()));
    // Start of m, start of t, the text, then both ends. An empty file fails just as a missing one
    // does.
    EXPECT_EQ(r.events.size(), 5u);
    r.events.clear();
    EXPECT_FALSE(parser.parse((dir / "missing.tmx").c_str()));
    EXPECT_FALSE(parser.parse((dir / "empty.tmx").c_str()));
    EXPECT_TRUE(r.events.empty());
    gx::GXFileUtils::purgeFileUtils();
    gx::GXPoolManager::sharedPoolManager()->pop();
    gx::GXPoolManager::purgePoolManager();
}

}  // namespace
