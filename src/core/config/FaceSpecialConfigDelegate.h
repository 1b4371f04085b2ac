#pragma once

#include <cstdint>
#include <string>

class FaceSpecialConfig;

class FaceSpecialConfigDelegate {
public:
    virtual ~FaceSpecialConfigDelegate() = default;
    virtual void loadFaceSpecialConfigDidParserFailWithError(FaceSpecialConfig& /*loader*/,
                                                             const std::string& /*error*/) {}
    // A local copy with at least one special emoticon was read; see the loader's faces().
    virtual void loadFaceSpecialConfigDidFinishLoadingWithVersion(FaceSpecialConfig& /*loader*/, int64_t /*version*/) {}
};
