#pragma once
// Reads the emoticon file "faceconfig.xml" from the bundle into PFace records and reports
// them to its delegate before returning. Picture names ending in ".gif" are read as the
// double-resolution PNG ("12.gif" → "12@2x.png").

#include "core/config/FaceConfigUtilDelegate.h"
#include "core/config/PFace.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FaceConfigUtil : public std::enable_shared_from_this<FaceConfigUtil> {
public:
    static constexpr const char* kFileName = "faceconfig.xml";
    static constexpr const char* kThreadError = "loadFaceConfigXml thread error...please check";
    static constexpr const char* kParseFailed = "loadFaceConfigXml failed...please check";
    static constexpr const char* kXmlFailed = "parser XmlData failed...please check";

    static std::shared_ptr<FaceConfigUtil> make() { return std::make_shared<FaceConfigUtil>(); }

    // Reads and reports the bundle's file on the calling thread.
    void loadFaceConfigXml();
    void doReadOnThread(const std::filesystem::path& path);
    // Reports the emoticons read, or a failure. Returns whether the document parsed.
    bool parserXmlData(const std::optional<std::string>& data);

    std::shared_ptr<FaceConfigUtilDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<FaceConfigUtilDelegate>& d) { m_delegate = d; }
    int64_t version() const { return m_version; }
    const std::vector<std::shared_ptr<PFace>>& faces() const { return m_faces; }

private:
    class Events;
    void reportFailure(const std::string& error);

    std::weak_ptr<FaceConfigUtilDelegate> m_delegate;
    int64_t m_version = 0;  // nothing sets it
    std::vector<std::shared_ptr<PFace>> m_faces;
};
