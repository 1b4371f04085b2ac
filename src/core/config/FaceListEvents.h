#pragma once
// The reading both face lists share: each "FC" element is one record, kept when the list
// element has started before it; the other elements that end are handed to endField() with
// the record they end in (none outside a record).

#include "core/config/XmlEventParser.h"
#include "platform/foundation/Log.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

template <class Face>
class FaceListEvents : public XmlEventParser::Handler {
public:
    std::vector<std::shared_ptr<Face>> faces;
    bool hasList = false;

    explicit FaceListEvents(std::string_view listElement) : m_listElement(listElement) {}

    // Reads a face list document into this; false (and the reason logged) for no document
    // or one the parser refused.
    bool read(const std::optional<std::string>& data) {
        platform::log("loadFaceConfigXml parserXmlData...");
        std::string error;
        if (data && XmlEventParser::parse(*data, *this, &error)) return true;
        platform::logf("error...{}", data ? error : std::string("no data"));
        return false;
    }

    void didStartElement(std::string_view name) override {
        m_pending.elementStarted();
        if (name == m_listElement) {
            hasList = true;
            faces.clear();
            faces.reserve(6);
        } else if (name == "FC") {
            m_face = std::make_shared<Face>();
        }
    }

    void foundCharacters(std::string_view text) override { m_pending.characters(text); }

    void didEndElement(std::string_view name) override {
        auto text = m_pending.take();
        if (name == "FC") {
            if (m_face && hasList) faces.push_back(m_face);
            m_face.reset();
        } else {
            endField(name, std::move(text), m_face.get());
        }
    }

protected:
    virtual void endField(std::string_view name, std::optional<std::string> text, Face* face) = 0;

private:
    std::string_view m_listElement;
    PendingText m_pending;
    std::shared_ptr<Face> m_face;
};
