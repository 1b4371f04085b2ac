#pragma once
// The addresses of the service's web servers. Every web-service path is appended to the web
// root (which ends in "/"); the word list lives on the configuration host, the special
// emoticons on the picture host, the sign-in pages of the QQ and Weibo log-ins on the OAuth
// host, the recharge pages on the payment root, the game platform's pages on the game host, the avatar uploads on the
// avatar root; the statistics reports and the activity page go to the site root (no trailing "/").
//
// The defaults are the production addresses; the demo and the tests point them at a
// loopback web peer. Read and set from any thread.

#include <string>

class ServiceRoots {
public:
    static std::string webRoot();
    static void setWebRoot(std::string root);

    static std::string configHost();  // ends in "/"
    static void setConfigHost(std::string host);

    static std::string pictureHost();  // ends in "/"
    static void setPictureHost(std::string host);

    static std::string siteRoot();  // no trailing "/"
    static void setSiteRoot(std::string root);

    // The host of the QQ and Sina Weibo sign-in pages ("OAuth/...").
    static std::string oauthHost();  // ends in "/"
    static void setOAuthHost(std::string host);

    // The base address of the payment pages ("MobilePay/...").
    static std::string paymentRoot();  // ends in "/"
    static void setPaymentRoot(std::string root);

    // The second payment server, whose recharge page is "mobilepay/paystr.aspx".
    static std::string paymentRoot2();  // ends in "/"
    static void setPaymentRoot2(std::string root);

    // The validation-code picture service ("active/getcode/...").
    static std::string validateCodeRoot();  // ends in "/"
    static void setValidateCodeRoot(std::string root);

    // The game platform's host: its guest-login page ("guest/login?...") and the games.
    static std::string gameHost();  // ends in "/"
    static void setGameHost(std::string host);

    // The room picture server: the pictures of the hall's built-in rooms ("uploads/...").
    static std::string roomPictureRoot();  // ends in "/"
    static void setRoomPictureRoot(std::string root);

    // The upload service ("api/index.php") and the file server's root, which a stored
    // file's "url" is appended to.
    static std::string uploadHost();  // ends in "/"
    static void setUploadHost(std::string host);
    static std::string fileRoot();  // ends in "/"
    static void setFileRoot(std::string root);
    // The upload account's user name.
    static std::string uploadUserName();
    static void setUploadUserName(std::string name);
    // The avatar service ("Avatar/AvatarService.ashx"), on its own host.
    static std::string avatarRoot();  // ends in "/"
    static void setAvatarRoot(std::string root);

    // The video server: the recorded-history indexes of past debates
    // ("video/history_video_mobile/<topic>.xml").
    static std::string videoRoot();  // ends in "/"
    static void setVideoRoot(std::string root);

    // The mobile web host of the share pages ("shares/...").
    static std::string shareHost();  // ends in "/"
    static void setShareHost(std::string host);

    // The picture server of the hosts' screenshots ("screenshot/3/<id>.jpg").
    static std::string screenshotRoot();  // ends in "/"
    static void setScreenshotRoot(std::string root);

    // Every root above becomes `root` (an "http://host[:port]/" address), and from then on no
    // request of the program connects anywhere else, whatever host its address names: the demo
    // and a run against a given web root touch only the host they are given.
    static void pointAllAt(const std::string& root);
    // The host `pointAllAt` named ("" when the production addresses are in force): the servers
    // a configuration names are looked for there.
    static std::string pinnedHost();
    // The host in force for a server a configuration names: itself, or the pinned host.
    static std::string serverHost(const std::string& named);

    // Back to the production addresses.
    static void reset();
};
