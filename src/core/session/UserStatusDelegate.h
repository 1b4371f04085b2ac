#pragma once
// Hears how the configuration loading went; set by the hall screen that starts it.

#include <optional>
#include <string>

class UserStatusDelegate {
public:
    virtual ~UserStatusDelegate() = default;
    virtual void loadFaceConfigXmlError(const std::string& /*error*/) {}
    virtual void loadItemConfigXmlError(const std::string& /*error*/) {}
    virtual void loadItemXmlVersionError(const std::string& /*error*/) {}
    // No text when the failing loader gave none.
    virtual void loadBaseDataFromConfigXmlError(const std::optional<std::string>& /*error*/) {}
    virtual void loadBaseDataFromConfigXmlFinish(bool /*finished*/) {}
};
