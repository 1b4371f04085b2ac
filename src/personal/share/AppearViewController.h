#pragma once
// The share panel: a short text with a link and a picture sent to Sina Weibo, Tencent Weibo,
// a WeChat chat or the WeChat moments timeline, and the authorisation of the two Weibo
// clients. One panel lives for the whole process (AppDelegate's appCon), so the chosen
// platform, the last text sent and the authorisation state survive from one showing to the
// next. It borrows AppDelegate's Sina Weibo client (sinaweib, whose delegate it is) and
// Tencent Weibo client (tenXWb).
//
// Sending waits 0.5 s after the last tap on the send button. The picture for Tencent Weibo
// and WeChat is fetched over HTTP first (off the main thread) and left out when it cannot be
// had. Main thread.

#include "platform/http/Http.h"
#include "platform/services/SinaWeibo.h"
#include "platform/services/TencentWeibo.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextView.h"
#include "shell/IAppearViewController.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class Button;
class Label;
class View;
}  // namespace platform::ui

class AppearViewController : public platform::ui::ViewController,
                             public IAppearViewController,
                             public platform::services::SinaWeiboDelegate,
                             public platform::services::SinaWeiboRequestDelegate,
                             public platform::services::TencentWeiboDelegate,
                             public platform::ui::TextViewDelegate {
public:
    // The invitation the text view starts with (60 characters, ending with the mobile site).
    static constexpr const char* kDefaultText =
        "我在Vemora视频社区和朋友们视频聊天、唱歌、看才艺表演，快来加入吧！手机访问：http://m.corvina.cn";
    static constexpr const char* kDefaultCountText = "剩余80个字";
    static constexpr int kMaxLength = 140;
    static constexpr double kSendDelay = 0.5;
    // Under the picture host.
    static constexpr const char* kDefaultPicturePath = "images/corvina_share.jpg";
    static constexpr const char* kProductName = "Vemora";

    // Tag 1-5 of the platform buttons; the unbind button is tag 5.
    static constexpr int kUnbindTag = 5;

    struct ButtonType {
        int tag = 0;   // taps on that button since it was last selected
        int type = 0;  // tag of the platform button last tapped
    };

    static std::shared_ptr<AppearViewController> make();
    ~AppearViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    std::string className() const override { return "AppearViewController"; }

    // IAppearViewController
    const std::string& imagUrl() const override { return m_imagUrl; }
    void setImagUrl(const std::string& url) override { m_imagUrl = url; }
    const std::string& appearUrl() const override { return m_appearUrl; }
    void setAppearUrl(const std::string& url) override { m_appearUrl = url; }
    int platType() const override { return m_platType; }
    void setPlatType(int type) override { m_platType = type; }
    void dismissGui() override;

    // The fixed picture sent when there is no page link.
    static std::string defaultPictureUrl();
    static bool isBlankString(const std::string* text);

    void platButton(const std::shared_ptr<platform::ui::Button>& sender);
    void defendContinueClicked(const std::shared_ptr<platform::ui::Button>& sender);
    void sendWbContent(const std::shared_ptr<platform::ui::Button>& sender);
    void setSendContentUrlPlat(const std::string& content, const std::string& url, int plat);
    void tecentLogin();
    void sendTenXunWb();
    void sendLinkContent();
    void storeAuthData();
    std::shared_ptr<platform::services::SinaWeibo> sinaWeibo();
    std::shared_ptr<platform::services::TencentWeibo> tenXunWeiBo();

    const std::string& wbContent() const { return m_wbContent; }
    bool hasSelected() const { return m_hasSelected; }
    ButtonType bType() const { return m_bType; }
    int scene() const { return m_scene; }
    const std::string& lastContent() const { return m_lastContent; }
    int lastPlatType() const { return m_lastPlatType; }
    bool zeroFlag() const { return m_zeroFlag; }

    const std::shared_ptr<platform::ui::View>& contentView() const { return m_contentView; }
    const std::shared_ptr<platform::ui::TextView>& shareView() const { return m_shareView; }
    const std::shared_ptr<platform::ui::Label>& byteCount() const { return m_byteCount; }
    const std::shared_ptr<platform::ui::Button>& sendBtn() const { return m_sendBtn; }
    const std::shared_ptr<platform::ui::Button>& closeButton() const { return m_closeButton; }
    const std::shared_ptr<platform::ui::Button>& unLockBtn() const { return m_unLockBtn; }
    // The four platform buttons in tag order (Sina, Tencent, WeChat chat, WeChat moments).
    const std::vector<std::shared_ptr<platform::ui::Button>>& btnArray() const { return m_btnArray; }

    // Text view
    void textViewDidBeginEditing(platform::ui::TextView& view) override;
    bool textViewShouldChangeTextInRangeReplacementText(platform::ui::TextView& view, platform::ui::Range range,
                                                        const std::string& text) override;

    // Sina Weibo
    void sinaweiboDidLogIn(platform::services::SinaWeibo& weibo) override;
    void sinaweiboDidLogOut(platform::services::SinaWeibo& weibo) override;
    void sinaweiboLogInDidCancel(platform::services::SinaWeibo& weibo) override;
    void requestDidFinishLoadingWithResult(platform::services::SinaWeiboRequest& request,
                                           const platform::Value& result) override;
    void requestDidFailWithError(platform::services::SinaWeiboRequest& request, const std::string& error) override;

    // Tencent Weibo
    void tencentWeiboDidAuthorize(platform::services::TencentWeibo& weibo) override;
    void tencentWeiboAuthorizeDidCancel(platform::services::TencentWeibo& weibo) override;
    void tencentWeiboDidRefreshAuthorize(platform::services::TencentWeibo& weibo) override;
    void tencentWeiboRefreshAuthorizeDidFail(platform::services::TencentWeibo& weibo,
                                             const std::string& error) override;
    void tencentWeiboAuthorizeDidFailWithError(platform::services::TencentWeibo& weibo,
                                               const std::string& error) override;
    void tencentWeiboRequestDidReceiveRawData(platform::services::TencentWeibo& weibo,
                                              const std::string& data) override;
    void tencentWeiboRequestDidFailWithError(platform::services::TencentWeibo& weibo,
                                             const std::string& error) override;

private:
    void makeCardTexts();
    void addSiteButtons();
    std::shared_ptr<AppearViewController> self();
    bool reachable();
    void endEditing();
    void selectButton(const std::shared_ptr<platform::ui::Button>& button, int tag);
    void sendSina();
    // Fetches the picture at imagUrl, then runs `send` with its bytes (empty when it could not
    // be had). An earlier fetch still running is dropped.
    void fetchPicture(std::function<void(std::string)> send);

    std::string m_wbContent;
    std::string m_imagUrl;
    std::string m_appearUrl;
    int m_platType = kPlatNone;
    bool m_hasSelected = false;
    ButtonType m_bType;
    int m_scene = 0;
    std::string m_lastContent;
    int m_lastPlatType = kPlatNone;
    bool m_zeroFlag = false;

    std::shared_ptr<platform::services::SinaWeibo> m_sina;
    std::shared_ptr<platform::services::TencentWeibo> m_teXunWb;
    platform::http::CallPtr m_pictureFetch;

    std::shared_ptr<platform::ui::View> m_contentView;
    std::shared_ptr<platform::ui::TextView> m_shareView;
    std::shared_ptr<platform::ui::Label> m_shareTitle, m_shareTheme, m_byteCount;
    std::shared_ptr<platform::ui::Button> m_sendBtn, m_sinaBtn, m_tenBtn, m_weiBtn, m_weFriBtn, m_unLockBtn,
        m_closeButton;
    std::vector<std::shared_ptr<platform::ui::Button>> m_btnArray;
};
