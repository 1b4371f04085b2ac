#pragma once

#include <optional>
#include <string>

class ItemXmlVersion;

class ItemXmlVersionDelegate {
public:
    virtual ~ItemXmlVersionDelegate() = default;
    virtual void loadItemXmlVersionDidFailWithError(ItemXmlVersion& /*checker*/,
                                                    const std::optional<std::string>& /*error*/) {}
    virtual void loadItemXmlVersionDidReceiveJsonData(ItemXmlVersion& /*checker*/, const std::string& /*text*/) {}
    virtual void loadItemXmlVersionDidFinishLoadingWithResult(ItemXmlVersion& /*checker*/,
                                                              const std::optional<std::string>& /*error*/) {}
    // Whether the web copy of the catalogue is to be fetched.
    virtual void isNeedUpdateItemXmlVersion(bool /*need*/) {}
};
