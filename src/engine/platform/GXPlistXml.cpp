/*
 * Converts property lists between XML text and engine objects by recursion over dictionaries,
 * arrays and strings. Reading parses the document, finds the top element and builds objects whose
 * single reference passes up to the caller; writing walks the objects into a printer. Both
 * directions count depth from 1 at the top container, and exceeding the limit fails the whole
 * conversion rather than cutting off a branch. Kinds without a counterpart are skipped without
 * failing.
 */
#include "engine/platform/GXPlistXml.h"

#include "engine/GXArray.h"
#include "engine/GXDictionary.h"
#include "engine/GXMacros.h"
#include "engine/GXString.h"

#include <tinyxml2.h>

#include <cstring>

namespace gx {

namespace {

// Counted in bytes and applied both ways: an entry with a longer key is left out while the rest of
// the dictionary is kept.
constexpr size_t kMaxPlistKeyLength = 255;

GXObject* readValue(const tinyxml2::XMLElement* element, int depth, bool* failed);

// A dictionary element's entries: <key> followed by the value element.
GXDictionary* readDictionary(const tinyxml2::XMLElement* element, int depth, bool* failed) {
    auto* dict = new GXDictionary();
    const tinyxml2::XMLElement* child = element->FirstChildElement();
    while (child != nullptr) {
        if (std::strcmp(child->Name(), "key") != 0) {
            // Elements that are not keys are stepped over until the next key, so a stray value
            // does not shift the pairing.
            child = child->NextSiblingElement();
            continue;
        }
        const char* keyText = child->GetText();
        const std::string key = keyText ? keyText : "";
        const tinyxml2::XMLElement* valueElement = child->NextSiblingElement();
        if (valueElement == nullptr) break;
        if (std::strcmp(valueElement->Name(), "key") == 0) {  // a key without a value
            // The second key is treated as a fresh one: key a, key b, string x gives only b = x.
            child = valueElement;
            continue;
        }
        GXObject* value = readValue(valueElement, depth + 1, failed);
        // The flag tells a depth failure apart from a null for a skipped kind. Each level releases
        // its own container on the way out, so nothing partly built reaches the caller.
        if (*failed) {
            GX_SAFE_RELEASE(value);
            dict->release();
            return nullptr;
        }
        if (value != nullptr) {
            if (key.size() <= kMaxPlistKeyLength) dict->setObject(value, key);
            // Gives up the reference readValue handed over, whether or not the key was short
            // enough to store.
            value->release();
        }
        child = valueElement->NextSiblingElement();
    }
    return dict;
}

GXArray* readArray(const tinyxml2::XMLElement* element, int depth, bool* failed) {
    auto* array = new GXArray();
    for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        GXObject* value = readValue(child, depth + 1, failed);
        if (*failed) {
            GX_SAFE_RELEASE(value);
            array->release();
            return nullptr;
        }
        // Skipped kinds leave no gap: a string, a date and a string give two items, the second
        // string at index 1.
        if (value != nullptr) {
            array->addObject(value);
            value->release();
        }
    }
    return array;
}

std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    const size_t last = s.find_last_not_of(" \t\r\n");
    // For " 42" followed by a newline, first is 1 and last is 2, so two characters from index 1
    // give "42".
    return s.substr(first, last - first + 1);
}

// A new object (one reference for the caller), or null for a kind that is left out.
GXObject* readValue(const tinyxml2::XMLElement* element, int depth, bool* failed) {
    // Tested before the kind is looked at, so even a plain string one level too deep fails the
    // document. The limit also bounds the recursion.
    if (depth > kMaxPlistDepth) {
        *failed = true;
        return nullptr;
    }
    const char* name = element->Name();
    if (std::strcmp(name, "dict") == 0) return readDictionary(element, depth, failed);
    if (std::strcmp(name, "array") == 0) return readArray(element, depth, failed);
    if (std::strcmp(name, "string") == 0) {
        const char* text = element->GetText();
        return new GXString(text ? text : "");
    }
    if (std::strcmp(name, "integer") == 0 || std::strcmp(name, "real") == 0) {
        // Numbers stay as text, without conversion or a range check. They are trimmed because the
        // parser is told to preserve whitespace.
        return new GXString(trimmed(element->GetText()));
    }
    // Booleans become the strings "1" and "0", so writing the dictionary back produces string
    // elements, not booleans.
    if (std::strcmp(name, "true") == 0) return new GXString("1");
    if (std::strcmp(name, "false") == 0) return new GXString("0");
    return nullptr;  // data, date and unknown kinds
}

// The top value of a document: the element inside <plist>, or the root itself.
const tinyxml2::XMLElement* topElement(const tinyxml2::XMLDocument& doc) {
    const tinyxml2::XMLElement* root = doc.RootElement();
    // An empty plist element gives null here, which the callers check before they read the name.
    if (root != nullptr && std::strcmp(root->Name(), "plist") == 0) return root->FirstChildElement();
    return root;
}

bool parse(tinyxml2::XMLDocument& doc, const char* data, size_t length) {
    // Missing or empty input is refused before it reaches the parser.
    if (data == nullptr || length == 0) return false;
    return doc.Parse(data, length) == tinyxml2::XML_SUCCESS;
}

bool writeValue(tinyxml2::XMLPrinter& out, GXObject* object, int depth);

bool writeDictionary(tinyxml2::XMLPrinter& out, GXDictionary* dict, int depth) {
    if (depth > kMaxPlistDepth) return false;
    out.OpenElement("dict");
    GXDICT_FOREACH(dict, element) {
        GXObject* object = element->getObject();
        if (object == nullptr || element->getStrKeyLength() > kMaxPlistKeyLength) continue;
        // Unsupported kinds are filtered before the key is written; writeValue outputs nothing for
        // them, which would leave a key without a value.
        if (!dynamic_cast<GXDictionary*>(object) && !dynamic_cast<GXString*>(object) &&
            !dynamic_cast<GXArray*>(object)) {
            continue;
        }
        out.OpenElement("key");
        out.PushText(element->getStrKey());
        out.CloseElement();
        // Returning early leaves elements open in the printer; that is harmless because
        // plistXmlFromDictionary then drops the output.
        if (!writeValue(out, object, depth + 1)) return false;
    }
    out.CloseElement();
    return true;
}

bool writeValue(tinyxml2::XMLPrinter& out, GXObject* object, int depth) {
    if (depth > kMaxPlistDepth) return false;
    if (auto* dict = dynamic_cast<GXDictionary*>(object)) return writeDictionary(out, dict, depth);
    if (auto* string = dynamic_cast<GXString*>(object)) {
        out.OpenElement("string");
        out.PushText(string->getCString());
        out.CloseElement();
        return true;
    }
    if (auto* array = dynamic_cast<GXArray*>(object)) {
        out.OpenElement("array");
        for (GXObject* item : *array) {
            // Null and unsupported items are dropped, so later items move to lower indexes when
            // the list is read back.
            if (item == nullptr) continue;
            if (!dynamic_cast<GXDictionary*>(item) && !dynamic_cast<GXString*>(item) && !dynamic_cast<GXArray*>(item)) {
                continue;
            }
            if (!writeValue(out, item, depth + 1)) return false;
        }
        out.CloseElement();
    }
    return true;
}

}  // namespace

GXDictionary* plistDictionaryFromXml(const char* data, size_t length) {
    // Preserved whitespace keeps leading and trailing blanks in string values; the first argument
    // turns on entity decoding.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!parse(doc, data, length)) return nullptr;
    const tinyxml2::XMLElement* top = topElement(doc);
    if (top == nullptr || std::strcmp(top->Name(), "dict") != 0) return nullptr;
    bool failed = false;
    // No check of the flag is needed: when it is set, readDictionary has already released its
    // objects and returned null.
    return readDictionary(top, 1, &failed);
}

GXArray* plistArrayFromXml(const char* data, size_t length) {
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!parse(doc, data, length)) return nullptr;
    const tinyxml2::XMLElement* top = topElement(doc);
    if (top == nullptr || std::strcmp(top->Name(), "array") != 0) return nullptr;
    bool failed = false;
    return readArray(top, 1, &failed);
}

std::optional<std::string> plistXmlFromDictionary(GXDictionary* dict) {
    if (dict == nullptr) return std::nullopt;
    tinyxml2::XMLPrinter out;
    // Writes the XML declaration without a byte order mark.
    out.PushHeader(false, true);
    out.PushUnknown(
        "DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
    out.OpenElement("plist");
    out.PushAttribute("version", "1.0");
    if (!writeDictionary(out, dict, 1)) return std::nullopt;
    out.CloseElement();
    // CStrSize() counts the terminating zero, so one is subtracted to keep it out of the string.
    return std::string(out.CStr(), out.CStrSize() > 0 ? out.CStrSize() - 1 : 0);
}

}  // namespace gx
