#pragma once
// The event-driven XML reader of the configuration files: element starts and ends by their
// full names (namespaces are not processed), and the character data in between, decoded to
// UTF-8 from the encoding the document declares (GB2312 included). Nothing outside the
// document is fetched and no entity is expanded beyond the predefined ones and character
// references. A parse stops at the first error.
//
// The character data of one element may arrive in several runs (around an entity reference,
// for instance); PendingText joins them.

#include <optional>
#include <string>
#include <string_view>

class XmlEventParser {
public:
    class Handler {
    public:
        virtual ~Handler() = default;
        virtual void didStartElement(std::string_view /*name*/) {}
        virtual void didEndElement(std::string_view /*name*/) {}
        virtual void foundCharacters(std::string_view /*text*/) {}
    };

    // Parses `data`; true when the document was read to its end without error. On failure
    // `error` (when given) receives the reason.
    static bool parse(std::string_view data, Handler& handler, std::string* error = nullptr);
};

// The text read since the current element started. An element without character data of
// its own keeps whatever came before its end (the blanks in front of it), as the loaders
// always have; the runs of one element are joined rather than the last one kept.
class PendingText {
public:
    void elementStarted() { m_fresh = true; }
    void characters(std::string_view run) {
        if (m_fresh || !m_text)
            m_text = std::string(run);
        else
            m_text->append(run);
        m_fresh = false;
    }
    // The text, dropped from here on.
    std::optional<std::string> take() {
        std::optional<std::string> out = std::move(m_text);
        m_text.reset();
        m_fresh = true;
        return out;
    }
    void clear() {
        m_text.reset();
        m_fresh = true;
    }

private:
    std::optional<std::string> m_text;
    bool m_fresh = true;
};
