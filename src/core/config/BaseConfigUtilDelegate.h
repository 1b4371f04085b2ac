#pragma once

#include <memory>
#include <string>

class BaseConfig;
class BaseConfigUtil;

class BaseConfigUtilDelegate {
public:
    virtual ~BaseConfigUtilDelegate() = default;
    // The local copy could not be read or is invalid.
    virtual void loadBaseConfigXmlDidParserFailWithError(BaseConfigUtil& /*loader*/, const std::string& /*error*/) {}
    virtual void loadBaseConfigXmlDidParserFinishWithResult(BaseConfigUtil& /*loader*/,
                                                            const std::shared_ptr<BaseConfig>& /*config*/) {}
};
