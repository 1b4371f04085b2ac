/*
 * Loads the list of faces from an XML file in the program's bundle and tells the delegate how it
 * went. A load finds the file, reads it and parses it, one call inside the other on the caller's
 * thread. Events gathers the faces on the side, and they replace m_faces only after the whole
 * document has parsed, so a failed load leaves the earlier list as it was. A failure goes to the
 * delegate, or to the log when there is none.
 */
#include "core/FaceConfigUtil.h"

#include "core/XmlEventParser.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

#include <exception>

class FaceConfigUtil::Events : public XmlEventParser::Handler {
public:
    std::vector<std::shared_ptr<PFace>> faces;
    bool hasList = false;

    void didStartElement(std::string_view name) override {
        m_pending.elementStarted();
        if (name == "FS") {
            hasList = true;
            // A further FS starts the list afresh, so only the faces of the last one remain.
            faces.clear();
            faces.reserve(6);
        } else if (name == "FC") {
            m_face = std::make_shared<PFace>();
        }
    }

    void foundCharacters(std::string_view text) override { m_pending.characters(text); }

    void didEndElement(std::string_view name) override {
        auto text = m_pending.take();
        if (name == "FC") {
            // A face that ends before any FS was seen is dropped.
            if (m_face && hasList) faces.push_back(m_face);
            m_face.reset();
        } else if (!m_face) {
            return;
        } else if (name == "FP") {
            if (text) {
                for (size_t pos = 0; (pos = text->find(".gif", pos)) != std::string::npos; pos += 7)
                    text->replace(pos, 4, "@2x.png");
            }
            m_face->fp = std::move(text);
        } else if (name == "FN") {
            m_face->fn = std::move(text);
        } else if (name == "HK") {
            m_face->hk = std::move(text);
        }
    }

private:
    PendingText m_pending;
    std::shared_ptr<PFace> m_face;
};

void FaceConfigUtil::reportFailure(const std::string& error) {
    if (auto d = delegate()) d->loadFaceConfigXmlDidParserFailWithError(*this, error);
    else platform::log(error);
}

void FaceConfigUtil::loadFaceConfigXml() {
    const auto path = platform::paths::bundleFile(kFileName);
    platform::logf("FaceConfigXmlPath: {}", path.string());
    doReadOnThread(path);
}

void FaceConfigUtil::doReadOnThread(const std::filesystem::path& path) {
    try {
        parserXmlData(platform::readFile(path));
    } catch (const std::exception&) {
        reportFailure(kThreadError);
    }
}

bool FaceConfigUtil::parserXmlData(const std::optional<std::string>& data) {
    try {
        platform::log("loadFaceConfigXml parserXmlData...");
        Events events;
        std::string error;
        if (!data || !XmlEventParser::parse(*data, events, &error)) {
            platform::logf("error...{}", data ? error : std::string("no data"));
            reportFailure(kParseFailed);
            return false;
        }
        platform::log("success...");
        m_faces = std::move(events.faces);
        if (auto d = delegate()) d->loadFaceConfigXmlDidFinishLoadingWithVersion(*this, m_version);
        return true;
    } catch (const std::exception&) {
        if (delegate()) reportFailure(kXmlFailed);
        else platform::log("parser XmlData failed...please check!");
        return false;
    }
}
