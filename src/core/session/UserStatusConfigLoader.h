#pragma once
// The configuration chain of the session object: holds the loaders of the latest
// UserStatus::loadConfigXmlData and receives their reports, keeps what they deliver in the
// session and tells the session's delegate. One per session object, made on the first load;
// the session owns it and the loaders hold it weakly. Main thread.
//
// Order of reports: the local copies are reported first (the emoticons, the special
// emoticons, the base configuration and with it the gift catalogue) during
// loadConfigXmlData; the queued version check then fetches the web catalogue (network) or
// reads the local one again (no network), and the queued web base configuration refreshes
// the cache (network) or reports the local copy again, which repeats the catalogue load.

#include "core/config/BaseConfigUtilDelegate.h"
#include "core/config/FaceConfigUtilDelegate.h"
#include "core/config/FaceSpecialConfigDelegate.h"
#include "core/config/ItemConfigUtilDelegate.h"
#include "core/config/ItemXmlVersionDelegate.h"

#include <memory>
#include <string>

class BaseConfigUtil;
class FaceConfigUtil;
class FaceSpecialConfig;
class ItemConfigUtil;
class ItemXmlVersion;
class UserStatus;

class UserStatusConfigLoader : public BaseConfigUtilDelegate,
                               public ItemXmlVersionDelegate,
                               public ItemConfigUtilDelegate,
                               public FaceConfigUtilDelegate,
                               public FaceSpecialConfigDelegate,
                               public std::enable_shared_from_this<UserStatusConfigLoader> {
public:
    // The word list's path on the configuration host, the special emoticons' on the picture
    // host and the base configuration's below the web root.
    static constexpr const char* kFilterPath = "bkurl/filter/filter.xml";
    static constexpr const char* kFaceSpecialPath = "ClientConfigCorvina/facespecialconfig.xml";
    static constexpr const char* kBaseConfigPath = "bkurl/baseconfig.xml";

    explicit UserStatusConfigLoader(UserStatus& status) : m_status(status) {}

    // The whole chain (UserStatus::loadConfigXmlData).
    void loadConfigXmlData();

    const std::shared_ptr<FaceConfigUtil>& gFaceConfigUtil() const { return m_gFaceConfigUtil; }
    const std::shared_ptr<FaceSpecialConfig>& m_facenamexml() const { return m_faceNameXml; }
    const std::shared_ptr<BaseConfigUtil>& gBaseConfigUtil() const { return m_gBaseConfigUtil; }
    const std::shared_ptr<ItemConfigUtil>& gItemConfigUtil() const { return m_gItemConfigUtil; }
    const std::shared_ptr<ItemXmlVersion>& gItemXmlVersion() const { return m_gItemXmlVersion; }

    // BaseConfigUtilDelegate
    void loadBaseConfigXmlDidParserFailWithError(BaseConfigUtil& loader, const std::string& error) override;
    void loadBaseConfigXmlDidParserFinishWithResult(BaseConfigUtil& loader,
                                                    const std::shared_ptr<BaseConfig>& config) override;
    // ItemXmlVersionDelegate
    void loadItemXmlVersionDidFailWithError(ItemXmlVersion& checker, const std::optional<std::string>& error) override;
    void loadItemXmlVersionDidReceiveJsonData(ItemXmlVersion& checker, const std::string& text) override;
    void loadItemXmlVersionDidFinishLoadingWithResult(ItemXmlVersion& checker,
                                                      const std::optional<std::string>& error) override;
    void isNeedUpdateItemXmlVersion(bool need) override;
    // ItemConfigUtilDelegate
    void loadItemConfigXmlFromNetDidFailWithError(ItemConfigUtil& loader,
                                                  const std::optional<std::string>& error) override;
    void loadItemConfigXmlFromNetDidReceiveXmlData(ItemConfigUtil& loader,
                                                   const std::optional<std::string>& text) override;
    void loadItemConfigXmlDidFinishLoadingWithVersion(ItemConfigUtil& loader, int64_t version) override;
    // FaceConfigUtilDelegate
    void loadFaceConfigXmlDidParserFailWithError(FaceConfigUtil& loader, const std::string& error) override;
    void loadFaceConfigXmlDidFinishLoadingWithVersion(FaceConfigUtil& loader, int64_t version) override;
    // FaceSpecialConfigDelegate
    void loadFaceSpecialConfigDidFinishLoadingWithVersion(FaceSpecialConfig& loader, int64_t version) override;

private:
    UserStatus& m_status;
    std::shared_ptr<FaceConfigUtil> m_gFaceConfigUtil;
    std::shared_ptr<FaceSpecialConfig> m_faceNameXml;
    std::shared_ptr<BaseConfigUtil> m_gBaseConfigUtil;
    std::shared_ptr<ItemConfigUtil> m_gItemConfigUtil;
    std::shared_ptr<ItemXmlVersion> m_gItemXmlVersion;
};
