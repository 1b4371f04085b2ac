#pragma once
// XML as a stream of callbacks: the parser loads a whole document with tinyxml2 and walks
// it, reporting each element's start (with its attributes) and end and each text, in
// document order, to a delegator.

#include <cstddef>

namespace tinyxml2 {
class XMLVisitor;
}

namespace gx {

class GXSAXDelegator {
public:
    // `atts`: name, value, name, value, ..., null. Texts live only during the call.
    virtual void startElement(void* ctx, const char* name, const char** atts) = 0;
    virtual void endElement(void* ctx, const char* name) = 0;
    virtual void textHandler(void* ctx, const char* s, int len) = 0;

protected:
    ~GXSAXDelegator() = default;
};

class GXSAXParser {
public:
    GXSAXParser() = default;

    // Always true; the encoding name is not used.
    bool init(const char* encoding);
    void setDelegator(GXSAXDelegator* delegator) { m_pDelegator = delegator; }
    GXSAXDelegator* getDelegator() const { return m_pDelegator; }

    // False for a document that does not parse completely (no callbacks are made then).
    bool parse(const char* xmlData, unsigned int dataLength);
    // Reads the file through the file utilities; false when it cannot be read or is empty.
    bool parse(const char* fileName);

    // The visitor's entry points.
    void startElement(void* ctx, const char* name, const char** atts);
    void endElement(void* ctx, const char* name);
    void textHandler(void* ctx, const char* s, int len);

private:
    GXSAXDelegator* m_pDelegator = nullptr;
};

}  // namespace gx
