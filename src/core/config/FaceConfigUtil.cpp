/*
 * Reads the bundle's emoticon list synchronously: the file's bytes go through an Events handler,
 * whose records are moved into the loader before the delegate is told. A file that cannot be read,
 * a refused document and an exception while parsing each end in their own failure message, sent to
 * the delegate or logged when there is none.
 */
#include "core/config/FaceConfigUtil.h"

#include "core/config/FaceListEvents.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

#include <exception>

class FaceConfigUtil::Events : public FaceListEvents<PFace> {
public:
    Events() : FaceListEvents("FS") {}

protected:
    void endField(std::string_view name, std::optional<std::string> text, PFace* face) override {
        // Elements that end outside an "FC" record, the closing "FS" among them, arrive here
        // without a face and are ignored.
        if (face == nullptr) {
            return;
        } else if (name == "FP") {
            if (text) {
                for (size_t pos = 0; (pos = text->find(".gif", pos)) != std::string::npos; pos += 7)
                    text->replace(pos, 4, "@2x.png");
            }
            face->fp = std::move(text);
        } else if (name == "FN") {
            face->fn = std::move(text);
        } else if (name == "HK") {
            face->hk = std::move(text);
        }
    }
};

void FaceConfigUtil::reportFailure(const std::string& error) {
    if (auto d = delegate())
        d->loadFaceConfigXmlDidParserFailWithError(*this, error);
    else
        platform::log(error);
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
        Events events;
        if (!events.read(data)) {
            reportFailure(kParseFailed);
            return false;
        }
        platform::log("success...");
        // Moved in before the delegate is called, since the delegate reads the result through
        // faces(). A refused document returns earlier and leaves the previous faces in place,
        // while a parsed one with no faces still counts as success.
        m_faces = std::move(events.faces);
        if (auto d = delegate()) d->loadFaceConfigXmlDidFinishLoadingWithVersion(*this, m_version);
        return true;
    } catch (const std::exception&) {
        if (delegate())
            reportFailure(kXmlFailed);
        else
            platform::log("parser XmlData failed...please check!");
        return false;
    }
}
