#pragma once
// Told when a conversation row found its partner's picture address.

#include <string>

class OffMsgClassCellDelegate {
public:
    virtual ~OffMsgClassCellDelegate() = default;
    virtual void OffMsgCellDidDownloadAvatarCellIndex(const std::string& /*url*/, int /*index*/) {}
};
