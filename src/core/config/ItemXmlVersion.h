#pragma once
// Decides whether the web copy of the gift catalogue is fetched: with a network it always
// is. The check runs on the main run loop after the caller returns.
//
// A version reply reader (JSON {"code", "msg", "data"} with "ver", and the local copy's
// "NewVer") is kept beside the check, which does not consult it.

#include "core/config/ItemXmlVersionDelegate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class ItemXmlVersion : public std::enable_shared_from_this<ItemXmlVersion> {
public:
    static std::shared_ptr<ItemXmlVersion> make() { return std::make_shared<ItemXmlVersion>(); }

    // Queues loadItemXmlVersionFromNet on the main run loop.
    void checkItemXmlVersion();
    // Tells the delegate isNeedUpdateItemXmlVersion: true when the network is reachable.
    void loadItemXmlVersionFromNet();
    bool isNeedUpdateItemVersion() const { return true; }

    // The version reply reader.
    void handleResponseData(const std::optional<std::string>& data);
    void parserJsonData(const std::string& text);
    void loadItemXmlVersionFromLocation();
    // The first "NewVer" of a catalogue document as oldVersion (0 without one).
    void parserXmlDataFromLocation(std::string_view data);

    std::shared_ptr<ItemXmlVersionDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<ItemXmlVersionDelegate>& d) { m_delegate = d; }
    const std::optional<std::string>& error() const { return m_error; }
    int64_t oldVersion() const { return m_oldVersion; }
    int64_t newVersion() const { return m_newVersion; }

private:
    std::weak_ptr<ItemXmlVersionDelegate> m_delegate;
    std::optional<std::string> m_error;
    int64_t m_oldVersion = 0;
    int64_t m_newVersion = 0;
};
