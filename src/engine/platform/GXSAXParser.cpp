/*
 * Turns a complete XML document into start, end and text events by building a tinyxml2 tree first
 * and walking it afterwards. The file overload of parse fetches the bytes and passes them to the
 * memory overload, which parses them and sends a visitor through the tree. The visitor calls back
 * into the parser, and the parser forwards each event to the delegator, or drops it when none is
 * set.
 */
#include "engine/platform/GXSAXParser.h"

#include "engine/platform/GXFileUtils.h"

#include <tinyxml2.h>

#include <cstring>
#include <vector>

namespace gx {

// Turns each element and text of a document into the parser's callbacks.
class XmlSaxHander : public tinyxml2::XMLVisitor {
public:
    explicit XmlSaxHander(GXSAXParser* parser) : m_ccsaxParserImp(parser) {}

    bool VisitEnter(const tinyxml2::XMLDocument&) override { return true; }
    bool VisitExit(const tinyxml2::XMLDocument&) override { return true; }

    bool VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* firstAttribute) override {
        std::vector<const char*> attributes;
        for (const tinyxml2::XMLAttribute* a = firstAttribute; a != nullptr; a = a->Next()) {
            attributes.push_back(a->Name());
            attributes.push_back(a->Value());
        }
        // Ends the list even when there are no attributes, so a delegator can loop without a
        // count: a="1" gives "a", "1", null.
        attributes.push_back(nullptr);
        m_ccsaxParserImp->startElement(m_ccsaxParserImp, element.Value(), attributes.data());
        return true;
    }

    bool VisitExit(const tinyxml2::XMLElement& element) override {
        m_ccsaxParserImp->endElement(m_ccsaxParserImp, element.Value());
        return true;
    }

    bool Visit(const tinyxml2::XMLDeclaration&) override { return true; }

    bool Visit(const tinyxml2::XMLText& text) override {
        const char* value = text.Value();
        m_ccsaxParserImp->textHandler(m_ccsaxParserImp, value, static_cast<int>(std::strlen(value)));
        return true;
    }

    bool Visit(const tinyxml2::XMLComment&) override { return true; }
    bool Visit(const tinyxml2::XMLUnknown&) override { return true; }

private:
    GXSAXParser* m_ccsaxParserImp;
};

bool GXSAXParser::init(const char*) { return true; }

bool GXSAXParser::parse(const char* xmlData, unsigned int dataLength) {
    if (xmlData == nullptr || dataLength == 0) return false;
    // Entities are decoded, and spaces around a text are kept, so they reach the delegator as
    // written.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    // A truncated or malformed document is a failure, not a partial success.
    if (doc.Parse(xmlData, dataLength) != tinyxml2::XML_SUCCESS) return false;
    XmlSaxHander handler(this);
    // Every visitor method returns true, so the walk covers the whole tree and the result is true
    // whatever the delegator did.
    return doc.Accept(&handler);
}

bool GXSAXParser::parse(const char* fileName) {
    unsigned long size = 0;
    unsigned char* buffer = GXFileUtils::sharedFileUtils()->getFileData(fileName, "rt", &size);
    if (buffer == nullptr) return false;
    bool ok = false;
    // Where unsigned long has 64 bits, a larger size would lose its high bits in the cast and only
    // part of the file would be parsed.
    if (size > 0 && size <= 0xFFFFFFFFul)
        ok = parse(reinterpret_cast<const char*>(buffer), static_cast<unsigned>(size));
    // The buffer belongs to this method and is freed whether or not the parse worked.
    delete[] buffer;
    return ok;
}

void GXSAXParser::startElement(void* ctx, const char* name, const char** atts) {
    if (m_pDelegator != nullptr) m_pDelegator->startElement(ctx, name, atts);
}

void GXSAXParser::endElement(void* ctx, const char* name) {
    if (m_pDelegator != nullptr) m_pDelegator->endElement(ctx, name);
}

void GXSAXParser::textHandler(void* ctx, const char* s, int len) {
    if (m_pDelegator != nullptr) m_pDelegator->textHandler(ctx, s, len);
}

}  // namespace gx
