/*
 * Encrypts one text with a fresh cipher object per call: the key is set first, then the whole text
 * is encrypted, then the hexadecimal form is fetched.
 */
#include "protocol/base/DesEncryptString.h"

#include "platform/foundation/Log.h"
#include "protocol/base/CDes.h"

#include <memory>

int DesEncryptString(const std::string& strKey, const std::string& strText, std::string& strResult) {
    if (strKey.empty() || strText.empty()) return 0;
    if (strText.size() > CDes::kMaxTextLength) {
        // The log gets the length, not the text.
        platform::logf("DesEncryptString: text of {} bytes refused", strText.size());
        return 0;
    }
    auto des = std::make_unique<CDes>();
    des->SetKey(reinterpret_cast<const unsigned char*>(strKey.data()), strKey.size());
    if (!des->EncryptAll(reinterpret_cast<const unsigned char*>(strText.data()), strText.size())) return 0;
    strResult = des->GetHexResult();
    return 1;
}
