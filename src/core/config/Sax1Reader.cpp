/*
 * Runs one synchronous libxml2 parse with the caller's callbacks and turns its return code into a
 * bool.
 */
#include "core/config/Sax1Reader.h"

#include "platform/foundation/Log.h"

#include <climits>
#include <cstring>

bool readSax1(std::string_view data, void* user, const Sax1Callbacks& callbacks) {
    xmlSAXHandler handler;
    // Zeroing also leaves `initialized` without the SAX2 magic, so libxml2 calls startElement and
    // endElement, not their namespace variants.
    std::memset(&handler, 0, sizeof(handler));
    handler.startDocument = [](void*) { platform::log("parserDidStartDocument..."); };
    handler.startElement = callbacks.startElement;
    handler.endElement = callbacks.endElement;
    handler.characters = callbacks.characters;
    handler.serror = callbacks.error;
    const int rc = data.size() > static_cast<size_t>(INT_MAX)
                       ? -1
                       : xmlSAXUserParseMemory(&handler, user, data.data(), static_cast<int>(data.size()));
    platform::log(rc == 0 ? "获取指定路径的xml文件成功" : "获取指定路径的xml文件失败");
    return rc == 0;
}
