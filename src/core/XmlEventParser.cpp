/*
 * Runs an XML text held in memory through libxml2's SAX parser and passes start, end and text
 * events to a Handler. The parser's _private field points to a Context with the handler and the
 * first error, which is how the plain C callbacks reach both. Events go out while the document is
 * still being read, so a handler may have seen some of them when parse returns false.
 */
#include "core/XmlEventParser.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <climits>
#include <cstring>
#include <memory>

namespace {

struct Context {
    XmlEventParser::Handler* handler;
    std::string error;
};

std::string_view view(const xmlChar* s) {
    return s != nullptr ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}

void onStart(void* ctx, const xmlChar* name, const xmlChar**) {
    static_cast<Context*>(static_cast<xmlParserCtxtPtr>(ctx)->_private)->handler->didStartElement(view(name));
}

void onEnd(void* ctx, const xmlChar* name) {
    static_cast<Context*>(static_cast<xmlParserCtxtPtr>(ctx)->_private)->handler->didEndElement(view(name));
}

// The text comes with a length and no terminating zero. libxml2 may split one run of text over
// several calls, so a handler has to join the pieces.
void onCharacters(void* ctx, const xmlChar* text, int len) {
    if (len <= 0) return;
    static_cast<Context*>(static_cast<xmlParserCtxtPtr>(ctx)->_private)
        ->handler->foundCharacters(std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(len)));
}

// Errors come here instead of standard error; the first one is kept.
void onError(void* ctx, xmlErrorPtr error) {
    auto* parser = static_cast<xmlParserCtxtPtr>(ctx);
    // Warnings rank below XML_ERR_ERROR and are dropped here, so they do not make parse fail.
    if (parser == nullptr || error == nullptr || error->level < XML_ERR_ERROR) return;
    auto* c = static_cast<Context*>(parser->_private);
    if (c != nullptr && c->error.empty()) c->error = error->message != nullptr ? error->message : "parse error";
}

struct CtxtFree {
    void operator()(xmlParserCtxt* c) const {
        // xmlFreeParserCtxt leaves the document alone, so it is freed first.
        if (c->myDoc != nullptr) xmlFreeDoc(c->myDoc);
        c->myDoc = nullptr;
        xmlFreeParserCtxt(c);
    }
};

}  // namespace

bool XmlEventParser::parse(std::string_view data, Handler& handler, std::string* error) {
    auto fail = [&](const char* why) {
        if (error != nullptr) *error = why;
        return false;
    };
    if (data.empty()) return fail("no data");
    if (data.size() > static_cast<size_t>(INT_MAX)) return fail("document too large");

    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof(sax));
    // Element callbacks of the first SAX version keep the names whole (no namespaces); the
    // version-2 marker lets the structured error callback take every message.
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElement = onStart;
    sax.endElement = onEnd;
    sax.characters = onCharacters;
    sax.ignorableWhitespace = onCharacters;
    sax.cdataBlock = onCharacters;
    sax.serror = onError;

    std::unique_ptr<xmlParserCtxt, CtxtFree> ctxt(xmlCreateMemoryParserCtxt(data.data(), static_cast<int>(data.size())));
    if (!ctxt) return fail("cannot create the parser");
    xmlCtxtUseOptions(ctxt.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    Context context{&handler, {}};
    xmlSAXHandlerPtr previous = ctxt->sax;
    ctxt->sax = &sax;
    ctxt->_private = &context;
    ctxt->userData = ctxt.get();  // callbacks get the parser context
    xmlParseDocument(ctxt.get());
    // Freeing the context also frees the handler table it points to. Ours lives on the stack, so
    // the context's own table must be back before ctxt is destroyed.
    ctxt->sax = previous;
    // A recoverable error leaves wellFormed set but has filled context.error, so it counts as a
    // failure too.
    const bool ok = ctxt->wellFormed != 0 && context.error.empty();
    if (!ok && error != nullptr) *error = context.error.empty() ? "malformed document" : context.error;
    return ok;
}
