#pragma once

#include <cstdint>
#include <string>

class FaceConfigUtil;

class FaceConfigUtilDelegate {
public:
    virtual ~FaceConfigUtilDelegate() = default;
    virtual void didNSXmlParserWithElementText(const std::string& /*element*/, const std::string& /*text*/) {}
    virtual void loadFaceConfigXmlDidParserFailWithError(FaceConfigUtil& /*loader*/, const std::string& /*error*/) {}
    // The file was read; the loader's faces() hold its emoticons (possibly none).
    virtual void loadFaceConfigXmlDidFinishLoadingWithVersion(FaceConfigUtil& /*loader*/, int64_t /*version*/) {}
};
