/*
 * Runs libxml2's SAX2 parser over a buffer in memory and passes element and text events to a
 * Handler, without building a tree of its own. parse() puts a Context on its stack and hangs it on
 * the parser's _private field, where the callbacks find the handler, the first error and a name
 * buffer. Views given to the handler are good only during the call, so it must copy what it keeps.
 */
#include "core/config/XmlEventParser.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <climits>
#include <cstring>
#include <memory>

namespace {

struct Context {
    XmlEventParser::Handler* handler;
    std::string error;
    std::string name;
};

std::string_view view(const xmlChar* s) {
    return s != nullptr ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}

// The element's full name as written ("prefix:name"): namespaces play no part.
std::string_view fullName(const xmlChar* localname, const xmlChar* prefix, std::string& buffer) {
    // Without a prefix the view points at libxml2's own string; with one it points into `buffer`,
    // which the next prefixed name overwrites.
    if (prefix == nullptr) return view(localname);
    buffer.assign(view(prefix));
    buffer.push_back(':');
    buffer.append(view(localname));
    return buffer;
}

void onStart(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar*, int, const xmlChar**, int, int,
             const xmlChar**) {
    auto* c = static_cast<Context*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
    c->handler->didStartElement(fullName(localname, prefix, c->name));
}

void onEnd(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar*) {
    auto* c = static_cast<Context*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
    c->handler->didEndElement(fullName(localname, prefix, c->name));
}

void onCharacters(void* ctx, const xmlChar* text, int len) {
    if (len <= 0) return;
    static_cast<Context*>(static_cast<xmlParserCtxtPtr>(ctx)->_private)
        ->handler->foundCharacters(std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(len)));
}

// Errors come here instead of standard error; the first one is kept for the log. Whether
// the document failed is the parser's own verdict (an unknown prefix, say, is no failure).
void onError(void* ctx, xmlErrorPtr error) {
    auto* parser = static_cast<xmlParserCtxtPtr>(ctx);
    // Warnings are below XML_ERR_ERROR and are dropped.
    if (parser == nullptr || error == nullptr || error->level < XML_ERR_ERROR) return;
    auto* c = static_cast<Context*>(parser->_private);
    if (c == nullptr || !c->error.empty()) return;
    c->error = error->message != nullptr ? error->message : "parse error";
    while (!c->error.empty() && (c->error.back() == '\n' || c->error.back() == ' ')) c->error.pop_back();
}

struct CtxtFree {
    void operator()(xmlParserCtxt* c) const {
        // xmlFreeParserCtxt does not free the document the context points to, so it goes first.
        if (c->myDoc != nullptr) xmlFreeDoc(c->myDoc);
        c->myDoc = nullptr;
        xmlFreeParserCtxt(c);
    }
};

}  // namespace

// Events before an error have already reached the handler when this returns false, so the caller
// must discard what it gathered. `error` is written only on failure.
bool XmlEventParser::parse(std::string_view data, Handler& handler, std::string* error) {
    auto fail = [&](const char* why) {
        if (error != nullptr) *error = why;
        return false;
    };
    if (data.empty()) return fail("no data");
    // libxml2 takes the size as an int.
    if (data.size() > static_cast<size_t>(INT_MAX)) return fail("document too large");

    xmlSAXHandler sax;
    // Callbacks left null are not called. The magic number makes libxml2 use the namespace-aware
    // element callbacks and serror.
    std::memset(&sax, 0, sizeof(sax));
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = onStart;
    sax.endElementNs = onEnd;
    sax.characters = onCharacters;
    // Blanks and CDATA sections reach the handler as ordinary text.
    sax.ignorableWhitespace = onCharacters;
    sax.cdataBlock = onCharacters;
    sax.serror = onError;

    std::unique_ptr<xmlParserCtxt, CtxtFree> ctxt(
        xmlCreateMemoryParserCtxt(data.data(), static_cast<int>(data.size())));
    if (!ctxt) return fail("cannot create the parser");
    Context context{&handler, {}, {}};
    // Our table lives on the stack, while xmlFreeParserCtxt frees the table it finds in the
    // context, so the original is put back after parsing.
    xmlSAXHandlerPtr previous = ctxt->sax;
    ctxt->sax = &sax;
    xmlCtxtUseOptions(ctxt.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    ctxt->_private = &context;
    ctxt->userData = ctxt.get();  // callbacks get the parser context
    xmlParseDocument(ctxt.get());
    ctxt->sax = previous;
    const bool ok = ctxt->wellFormed != 0;
    // An error may have been kept although the document is well formed; it is passed on only on
    // failure.
    if (!ok && error != nullptr) *error = context.error.empty() ? "malformed document" : context.error;
    return ok;
}
