// XML property-list (version 1.0) reading and writing of Value, through libxml2.
#include "platform/foundation/Value.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Utf8.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlwriter.h>

#include <fmt/format.h>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

namespace platform {

namespace {
constexpr int kMaxDepth = 200;  // nested containers; libxml2 itself stops at 256 elements

// Called first by both fromPlist() and toPlist(); call_once makes other threads wait until the
// first initialisation has ended.
void initLibxml() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

bool named(const xmlNode* n, const char* name) {
    return n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

// The result points into the caller's text and is valid only as long as that text is.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Walks the libxml2 tree by recursion: value() picks the reader for an element, and array() and
// dict() call value() again for what they hold. A failure returns nullopt through every level,
// while `error` keeps the message of the place where it began. Since `error` is never cleared,
// each document needs its own Reader.
class Reader {
public:
    std::string error;

    // The text of an element made only of text and CDATA (comments are skipped).
    std::optional<std::string> textOf(const xmlNode* element) {
        std::string out;
        for (const xmlNode* c = element->children; c != nullptr; c = c->next) {
            // The text may be split over several nodes: "a<![CDATA[b]]>c" arrives as three and is
            // joined to "abc".
            if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
                if (c->content != nullptr) out += reinterpret_cast<const char*>(c->content);
            } else if (c->type != XML_COMMENT_NODE && c->type != XML_PI_NODE) {
                // Child elements and entity references left unexpanded end here. fail() returns
                // nothing, so the comma expression supplies the nullopt; the same form is used
                // throughout this class.
                return fail(element, "unexpected content inside <{}>"), std::nullopt;
            }
        }
        return out;
    }

    std::optional<Value> value(const xmlNode* n, int depth) {
        const bool container = named(n, "dict") || named(n, "array");
        // The top value has depth 0, so 200 containers inside one another are read and the 201st
        // is refused. This bounds the recursion.
        if (container && depth >= kMaxDepth) return fail(n, "nesting too deep"), std::nullopt;
        if (named(n, "dict")) return dict(n, depth);
        if (named(n, "array")) return array(n, depth);
        if (named(n, "true")) return Value(true);
        if (named(n, "false")) return Value(false);
        // Must come after the containers, whose child elements textOf() would refuse. The text of
        // <string> is used as it is, blanks included, while numbers and dates are trimmed.
        auto text = textOf(n);
        if (!text) return std::nullopt;
        if (named(n, "string")) return Value(std::move(*text));
        if (named(n, "integer")) return integer(n, trim(*text));
        if (named(n, "real")) return real(n, trim(*text));
        if (named(n, "date")) {
            const auto d = parseIso8601(trim(*text));
            if (!d) return fail(n, "bad date \"{}\""), std::nullopt;
            return Value(*d);
        }
        if (named(n, "data")) {
            const auto raw = base64Decode(*text);
            if (!raw) return fail(n, "bad Base64 in <data>"), std::nullopt;
            return Value::bytes(*raw);
        }
        return fail(n, "unknown element <{}>"), std::nullopt;
    }

private:
    static bool isElement(const xmlNode* n) { return n->type == XML_ELEMENT_NODE; }

    std::optional<Value> array(const xmlNode* n, int depth) {
        Value out = Value::array();
        for (const xmlNode* c = n->children; c != nullptr; c = c->next) {
            if (!isElement(c)) continue;
            auto item = value(c, depth + 1);
            if (!item) return std::nullopt;
            out.append(std::move(*item));
        }
        return out;
    }

    std::optional<Value> integer(const xmlNode* n, std::string_view t) {
        // from_chars accepts a leading '-' but no '+', so the plus is taken off first.
        if (!t.empty() && t.front() == '+') t.remove_prefix(1);
        int64_t i = 0;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), i);
        // The whole text has to be used up: "12abc" stops at 'a' and "0x1F" at 'x', so both fail,
        // as does a number outside the 64-bit range.
        if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
            return fail(n, "bad integer \"{}\""), std::nullopt;
        return Value(i);
    }

    std::optional<Value> real(const xmlNode* n, std::string_view t) {
        // Taking off the plus also lets "+infinity", the spelling writeValue() uses, match
        // "infinity" below.
        if (!t.empty() && t.front() == '+') t.remove_prefix(1);
        if (t == "nan") return Value(std::numeric_limits<double>::quiet_NaN());
        if (t == "inf" || t == "infinity") return Value(std::numeric_limits<double>::infinity());
        if (t == "-inf" || t == "-infinity") return Value(-std::numeric_limits<double>::infinity());
        double d = 0;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), d);
        if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
            return fail(n, "bad real \"{}\""), std::nullopt;
        return Value(d);
    }

    std::optional<Value> dict(const xmlNode* n, int depth) {
        Value out = Value::dictionary();
        Value::Dictionary* d = out.mutableDictionary();
        for (const xmlNode* c = n->children; c != nullptr; c = c->next) {
            if (!isElement(c)) continue;
            // Child elements must alternate between key and value, starting with a key.
            if (!named(c, "key")) return fail(c, "expected <key> in <dict>, found <{}>"), std::nullopt;
            auto key = textOf(c);
            if (!key) return std::nullopt;
            // Skips the blanks and comments between a key and its value. A second <key> here is
            // taken as the value, and value() then refuses it as an unknown element.
            const xmlNode* v = c->next;
            while (v != nullptr && !isElement(v)) v = v->next;
            if (v == nullptr) return fail(c, "<key> without a value"), std::nullopt;
            auto item = value(v, depth + 1);
            if (!item) return std::nullopt;
            d->set(*key, std::move(*item));
            // Continues after the value. Otherwise the next round would meet the value's own
            // element and refuse it for not being a <key>.
            c = v;
        }
        return out;
    }

    // `what` is a format with at most one placeholder: a quoted one is filled with the start of
    // the element's text, a bare one with the element's name. Only the first failure is kept.
    void fail(const xmlNode* n, const char* what) {
        if (!error.empty()) return;
        const std::string name = n->name != nullptr ? reinterpret_cast<const char*>(n->name) : "";
        std::string text;
        if (std::strstr(what, "\"{}\"") != nullptr) {
            const xmlChar* c = n->children != nullptr ? n->children->content : nullptr;
            text = c != nullptr ? std::string(truncateUtf8(reinterpret_cast<const char*>(c), 40)) : "";
        } else {
            text = name;
        }
        // The text from the document goes in as an argument and is never used as a format, so
        // braces in it do no harm.
        error = fmt::format("property list: {} (line {})", fmt::format(fmt::runtime(what), text), xmlGetLineNo(n));
    }
};

// Text XML can carry: valid UTF-8 without the control characters XML 1.0 forbids.
std::string xmlSafe(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t pos = 0;
    while (pos < s.size()) {
        // `start` marks where the character began, so that its bytes can be copied unchanged. The
        // loop ends only because nextCodePoint() moves `pos` on, which it must also do for a
        // malformed byte.
        const size_t start = pos;
        const auto cp = nextCodePoint(s, pos);
        // What fails this test is replaced by U+FFFD, not dropped: 'a', 0x01, 'b' becomes 'a',
        // U+FFFD, 'b'. A zero byte is replaced too, so it cannot cut the text short when it is
        // passed on as a C string.
        const bool ok =
            cp && (*cp >= 0x20 || *cp == '\t' || *cp == '\n' || *cp == '\r') && *cp != 0xFFFE && *cp != 0xFFFF;
        if (ok)
            out.append(s.substr(start, pos - start));
        else
            appendUtf8(out, 0xFFFD);
    }
    return out;
}

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }
// The pointer belongs to `s`. A temporary such as X(xmlSafe(key)) lives until the end of the full
// call, so use the result within that call and do not store it.
const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

// Nulls and objects have no form in a property list and are left out of containers. Later array
// items therefore move up: 1, null, 2 is read back as 1, 2.
bool writable(const Value& v) { return !v.isNull() && !v.isObject(); }

// Callers test writable() first, since a null or object writes nothing at all here. Elements
// closed with xmlTextWriterFullEndElement keep a separate end tag even when empty, as in
// <string></string>; xmlTextWriterEndElement gives the short <true/>.
void writeValue(xmlTextWriterPtr w, const Value& v) {
    switch (v.type()) {
        case Value::Type::Null:
        case Value::Type::Object: break;
        case Value::Type::Bool:
            xmlTextWriterStartElement(w, X(v.boolValue() ? "true" : "false"));
            xmlTextWriterEndElement(w);
            break;
        case Value::Type::Integer: xmlTextWriterWriteElement(w, X("integer"), X(v.stringValue())); break;
        case Value::Type::Real: {
            const double d = v.doubleValue();
            std::string text = std::isnan(d)   ? "nan"
                               : std::isinf(d) ? (d > 0 ? "+infinity" : "-infinity")
                                               : v.stringValue();
            xmlTextWriterWriteElement(w, X("real"), X(text));
            break;
        }
        case Value::Type::String:
            xmlTextWriterStartElement(w, X("string"));
            xmlTextWriterWriteString(w, X(xmlSafe(v.string())));
            xmlTextWriterFullEndElement(w);
            break;
        case Value::Type::Bytes: {
            const auto& b = v.bytesValue();
            xmlTextWriterWriteElement(w, X("data"), X(base64Encode(b.data(), b.size())));
            break;
        }
        case Value::Type::Date: xmlTextWriterWriteElement(w, X("date"), X(formatIso8601(*v.dateValue()))); break;
        case Value::Type::Array:
            xmlTextWriterStartElement(w, X("array"));
            for (const Value& item : v.arrayValue())
                if (writable(item)) writeValue(w, item);
            xmlTextWriterFullEndElement(w);
            break;
        case Value::Type::Dictionary:
            xmlTextWriterStartElement(w, X("dict"));
            for (const auto& [key, item] : v.dictionaryValue()) {
                // Tested before the key is written, because dict() refuses a key that has no value
                // after it.
                if (!writable(item)) continue;
                xmlTextWriterStartElement(w, X("key"));
                xmlTextWriterWriteString(w, X(xmlSafe(key)));
                xmlTextWriterFullEndElement(w);
                writeValue(w, item);
            }
            xmlTextWriterFullEndElement(w);
            break;
    }
}
}  // namespace

std::optional<Value> Value::fromPlist(std::string_view xml, std::string* error) {
    initLibxml();
    auto failWith = [&](std::string why) -> std::optional<Value> {
        if (error != nullptr) *error = std::move(why);
        return std::nullopt;
    };
    // xmlCtxtReadMemory takes the size as an int, so a larger one would not survive the cast
    // below.
    if (xml.size() > static_cast<size_t>(INT_MAX)) return failWith("property list: too large");
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (ctxt == nullptr) return failWith("property list: out of memory");
    // No network, no entity substitution, no DTD loading; errors come back, not on stderr.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, xml.data(), static_cast<int>(xml.size()), "plist.xml", nullptr, options);
    std::optional<Value> result;
    if (doc == nullptr) {
        // The error belongs to the parser context, so its message is copied before the context is
        // freed.
        const xmlError* e = xmlCtxtGetLastError(ctxt);
        std::string why = e != nullptr && e->message != nullptr ? std::string(trim(e->message)) : "malformed XML";
        result = failWith(fmt::format("property list: {} (line {})", why, e != nullptr ? e->line : 0));
    } else {
        const xmlNode* root = xmlDocGetRootElement(doc);
        // A root other than <plist> is read as the value itself, so a bare <dict> is accepted.
        const xmlNode* top = root;
        if (root != nullptr && named(root, "plist")) {
            top = nullptr;
            for (const xmlNode* c = root->children; c != nullptr; c = c->next) {
                if (c->type != XML_ELEMENT_NODE) continue;
                if (top != nullptr) {
                    // A second value clears `top` again, so that none and several end in the same
                    // error.
                    top = nullptr;
                    break;
                }
                top = c;
            }
            if (top == nullptr) result = failWith("property list: <plist> must hold exactly one value");
        }
        if (top != nullptr) {
            Reader reader;
            result = reader.value(top, 0);
            // Called only to hand the message to the caller; `result` is already empty.
            if (!result) failWith(reader.error);
        } else if (root == nullptr) {
            result = failWith("property list: no root element");
        }
        // The document is not freed with the parser context, and the reader walks its nodes, so it
        // goes only after the reading is done.
        xmlFreeDoc(doc);
    }
    xmlFreeParserCtxt(ctxt);
    return result;
}

std::string Value::toPlist() const {
    initLibxml();
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlTextWriterPtr w = xmlNewTextWriterMemory(buffer, 0);
    xmlTextWriterSetIndent(w, 1);
    xmlTextWriterSetIndentString(w, X("\t"));
    // A null or object at the top is therefore read back as an empty dictionary.
    if (writable(*this))
        writeValue(w, *this);
    else {
        // A property list always holds one value: an empty dictionary stands for nothing.
        xmlTextWriterStartElement(w, X("dict"));
        xmlTextWriterFullEndElement(w);
    }
    // The writer must be flushed before the buffer is read. Freeing the writer leaves the buffer,
    // which is freed separately once its content has been copied.
    xmlTextWriterFlush(w);
    xmlFreeTextWriter(w);
    // The declaration, the document type and <plist> are added by hand, so the writer's buffer
    // holds the value alone.
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    out.append(reinterpret_cast<const char*>(xmlBufferContent(buffer)), static_cast<size_t>(xmlBufferLength(buffer)));
    if (!out.empty() && out.back() != '\n') out += '\n';
    out += "</plist>\n";
    xmlBufferFree(buffer);
    return out;
}

}  // namespace platform
