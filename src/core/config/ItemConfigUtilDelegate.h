#pragma once

#include <cstdint>
#include <optional>
#include <string>

class ItemConfigUtil;

class ItemConfigUtilDelegate {
public:
    virtual ~ItemConfigUtilDelegate() = default;
    // A web request failed (with its error), or a local copy was unusable (no error).
    virtual void loadItemConfigXmlFromNetDidFailWithError(ItemConfigUtil& /*loader*/,
                                                          const std::optional<std::string>& /*error*/) {}
    // A web body arrived, before it is parsed: its text, or nothing when it is not UTF-8.
    virtual void loadItemConfigXmlFromNetDidReceiveXmlData(ItemConfigUtil& /*loader*/,
                                                           const std::optional<std::string>& /*text*/) {}
    // A copy with at least one item was read; the loader's gifts() and giftHeads() hold it.
    virtual void loadItemConfigXmlDidFinishLoadingWithVersion(ItemConfigUtil& /*loader*/, int64_t /*version*/) {}
};
