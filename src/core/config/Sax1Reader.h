#pragma once
// The plain SAX1 reading of the sensitive-word list and the debate history: a document in
// memory read with element, character and error callbacks and no entity callbacks, so that
// no entity is expanded and nothing is fetched. The start of the document and whether it
// was read are logged. Any thread.

#include <libxml/parser.h>

#include <string_view>

struct Sax1Callbacks {
    startElementSAXFunc startElement = nullptr;
    endElementSAXFunc endElement = nullptr;
    charactersSAXFunc characters = nullptr;
    xmlStructuredErrorFunc error = nullptr;
};

// Reads `data`, handing `user` to every callback; true when the whole document was read.
bool readSax1(std::string_view data, void* user, const Sax1Callbacks& callbacks);
