/*
 * Holds the current server addresses in one process-wide record and hands out copies of them. The
 * record starts with the built-in defaults; setters replace single entries, pointAllAt replaces
 * the addresses together and also confines the HTTP layer to that one origin, and reset undoes
 * both. Trailing slashes are normalised on the way in, so getters return the stored text
 * unchanged. One mutex guards the whole record, and the public methods can be called in any order.
 */
#include "core/session/ServiceRoots.h"

#include "platform/http/Http.h"

#include <mutex>

namespace {

constexpr const char* kWebRoot = "http://mobile.corvina.cn/";
constexpr const char* kConfigHost = "http://config.corvina.cn/";
constexpr const char* kPictureHost = "http://img.corvina.cn/";
// Defaults go into the record without passing through the slash helpers, so each must already have
// its final form: no slash at the end here, one at the end of the other addresses.
constexpr const char* kSiteRoot = "http://www.corvina.cn";
constexpr const char* kOAuthHost = "http://oauth.corvina.cn/";
constexpr const char* kPaymentRoot = "http://pay.corvina.cn/";
constexpr const char* kPaymentRoot2 = "http://pay2.corvina.cn/";
constexpr const char* kValidateCodeRoot = "http://active.corvina.cn/";
constexpr const char* kGameHost = "http://h5game.corvina.cn/";
constexpr const char* kRoomPictureRoot = "http://roompic.corvina.cn/";
constexpr const char* kUploadHost = "http://upload.corvina.cn/";
constexpr const char* kFileRoot = "http://files.corvina.cn/";
constexpr const char* kUploadUserName = "cv";
constexpr const char* kAvatarRoot = "http://avatar.corvina.cn/";
constexpr const char* kVideoRoot = "http://video.corvina.cn/";
constexpr const char* kShareHost = "http://m.corvina.cn/";
// Equal to the picture host by default, yet stored separately so that either can be changed alone.
constexpr const char* kScreenshotRoot = "http://img.corvina.cn/";

// Apart from site, uploadUser and pinnedHost, each string here ends in "/". A new address also
// needs a line in reset and a place in pointAllAt, or it would keep its old value through those
// calls.
struct Roots {
    std::mutex mutex;
    std::string web = kWebRoot;
    std::string config = kConfigHost;
    std::string picture = kPictureHost;
    std::string site = kSiteRoot;
    std::string oauth = kOAuthHost;
    std::string payment = kPaymentRoot;
    std::string payment2 = kPaymentRoot2;
    std::string validateCode = kValidateCodeRoot;
    std::string game = kGameHost;
    std::string roomPicture = kRoomPictureRoot;
    std::string upload = kUploadHost;
    std::string files = kFileRoot;
    std::string uploadUser = kUploadUserName;
    std::string avatar = kAvatarRoot;
    std::string video = kVideoRoot;
    std::string share = kShareHost;
    std::string screenshot = kScreenshotRoot;
    // Empty until pointAllAt fills it; serverHost takes empty to mean that configured names stand
    // as they are.
    std::string pinnedHost;
};

Roots& roots() {
    static Roots* r = new Roots();  // outlives static destruction
    return *r;
}

std::string withSlash(std::string s) {
    if (s.empty() || s.back() != '/') s.push_back('/');
    return s;
}

std::string withoutSlash(std::string s) {
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}

// "host" and "host:port" (with the scheme's port when none is named) of an http or https root.
struct Origin {
    std::string host;
    std::string hostAndPort;
};

Origin originOf(const std::string& root) {
    const size_t schemeEnd = root.find("://");
    const std::string scheme = schemeEnd == std::string::npos ? "http" : root.substr(0, schemeEnd);
    const size_t start = schemeEnd == std::string::npos ? 0 : schemeEnd + 3;
    // With no "/", "?" or "#" after the authority, the search yields npos; the count is then huge
    // and substr stops at the end of the text.
    const std::string authority = root.substr(start, root.find_first_of("/?#", start) - start);
    const size_t bracket = authority.rfind(']');
    const size_t colon = authority.rfind(':');
    // Colons inside a bracketed IPv6 address are not port separators. In "[::1]" the last colon is
    // at 2, before the bracket at 4, so there is no port; in "[::1]:8080" it is at 5, so there is
    // one.
    const bool hasPort = colon != std::string::npos && (bracket == std::string::npos || colon > bracket);
    Origin o;
    o.host = hasPort ? authority.substr(0, colon) : authority;
    o.hostAndPort = hasPort ? authority : authority + (scheme == "https" ? ":443" : ":80");
    return o;
}

}  // namespace

// The upload user name is left alone, since it is not an address.
void ServiceRoots::pointAllAt(const std::string& root) {
    const Origin origin = originOf(root);
    {
        // The inner block ends the lock before the HTTP layer is called, so no call leaves this
        // class with the mutex held.
        std::lock_guard lock(roots().mutex);
        Roots& r = roots();
        for (std::string* slashed :
             {&r.web, &r.config, &r.picture, &r.oauth, &r.payment, &r.payment2, &r.validateCode, &r.game,
              &r.roomPicture, &r.upload, &r.files, &r.avatar, &r.video, &r.share, &r.screenshot})
            *slashed = withSlash(root);
        r.site = withoutSlash(root);
        // Stored without the port, because serverHost puts it in place of a bare server name.
        r.pinnedHost = origin.host;
    }
    platform::http::confineTo(origin.hostAndPort);
}

std::string ServiceRoots::pinnedHost() {
    // The returned copy is made while the lock is held, so a concurrent setter cannot change the
    // text midway. The other getters rely on the same order.
    std::lock_guard lock(roots().mutex);
    return roots().pinnedHost;
}

std::string ServiceRoots::serverHost(const std::string& named) {
    // pinnedHost takes the mutex itself. It is not recursive, so this method must not hold it
    // around the call.
    std::string pinned = pinnedHost();
    return pinned.empty() ? named : pinned;
}

std::string ServiceRoots::webRoot() {
    std::lock_guard lock(roots().mutex);
    return roots().web;
}

// Like the other single setters, this changes neither pinnedHost nor the HTTP confinement: after
// pointAllAt, a root set here is stored, but requests stay confined to the pinned origin.
void ServiceRoots::setWebRoot(std::string root) {
    std::lock_guard lock(roots().mutex);
    roots().web = withSlash(std::move(root));
}

std::string ServiceRoots::configHost() {
    std::lock_guard lock(roots().mutex);
    return roots().config;
}

void ServiceRoots::setConfigHost(std::string host) {
    std::lock_guard lock(roots().mutex);
    roots().config = withSlash(std::move(host));
}

std::string ServiceRoots::pictureHost() {
    std::lock_guard lock(roots().mutex);
    return roots().picture;
}

void ServiceRoots::setPictureHost(std::string host) {
    std::lock_guard lock(roots().mutex);
    roots().picture = withSlash(std::move(host));
}

std::string ServiceRoots::siteRoot() {
    std::lock_guard lock(roots().mutex);
    return roots().site;
}

// The one address setter that strips slashes, as paths appended to the site root bring their own.
void ServiceRoots::setSiteRoot(std::string root) {
    std::lock_guard lock(roots().mutex);
    roots().site = withoutSlash(std::move(root));
}

std::string ServiceRoots::oauthHost() {
    std::lock_guard lock(roots().mutex);
    return roots().oauth;
}

void ServiceRoots::setOAuthHost(std::string host) {
    std::lock_guard lock(roots().mutex);
    roots().oauth = withSlash(std::move(host));
}

std::string ServiceRoots::paymentRoot() {
    std::lock_guard lock(roots().mutex);
    return roots().payment;
}

void ServiceRoots::setPaymentRoot(std::string root) {
    std::lock_guard lock(roots().mutex);
    roots().payment = withSlash(std::move(root));
}

std::string ServiceRoots::paymentRoot2() {
    std::lock_guard lock(roots().mutex);
    return roots().payment2;
}

void ServiceRoots::setPaymentRoot2(std::string root) {
    std::lock_guard lock(roots().mutex);
    roots().payment2 = withSlash(std::move(root));
}

std::string ServiceRoots::validateCodeRoot() {
    std::lock_guard lock(roots().mutex);
    return roots().validateCode;
}

void ServiceRoots::setValidateCodeRoot(std::string root) {
    std::lock_guard lock(roots().mutex);
    roots().validateCode = withSlash(std::move(root));
}

std::string ServiceRoots::gameHost() {
    std::lock_guard lock(roots().mutex);
    return roots().game;
}

void ServiceRoots::setGameHost(std::string host) {
    std::lock_guard lock(roots().mutex);
    roots().game = withSlash(std::move(host));
}

std::string ServiceRoots::roomPictureRoot() {
    std::lock_guard lock(roots().mutex);
    return roots().roomPicture;
}

void ServiceRoots::setRoomPictureRoot(std::string root) {
    std::lock_guard lock(roots().mutex);
    roots().roomPicture = withSlash(std::move(root));
}

std::string ServiceRoots::uploadHost() {
    std::lock_guard lock(roots().mutex);
    return roots().upload;
}

void ServiceRoots::setUploadHost(std::string host) {
    std::lock_guard lock(roots().mutex);
    roots().upload = withSlash(std::move(host));
}

std::string ServiceRoots::fileRoot() {
    std::lock_guard lock(roots().mutex);
    return roots().files;
}

void ServiceRoots::setFileRoot(std::string root) {
    std::lock_guard lock(roots().mutex);
    roots().files = withSlash(std::move(root));
}

std::string ServiceRoots::uploadUserName() {
    std::lock_guard lock(roots().mutex);
    return roots().uploadUser;
}

// Stored exactly as given, since a slash would become part of the name.
void ServiceRoots::setUploadUserName(std::string name) {
    std::lock_guard lock(roots().mutex);
    roots().uploadUser = std::move(name);
}

std::string ServiceRoots::videoRoot() {
    std::lock_guard lock(roots().mutex);
    return roots().video;
}

void ServiceRoots::setVideoRoot(std::string root) {
    std::lock_guard lock(roots().mutex);
    roots().video = withSlash(std::move(root));
}

std::string ServiceRoots::screenshotRoot() {
    std::lock_guard lock(roots().mutex);
    return roots().screenshot;
}

void ServiceRoots::setScreenshotRoot(std::string root) {
    std::lock_guard lock(roots().mutex);
    roots().screenshot = withSlash(std::move(root));
}

void ServiceRoots::reset() {
    // Called before the mutex is taken, matching pointAllAt, which calls it after release.
    platform::http::confineTo("");
    std::lock_guard lock(roots().mutex);
    // From here serverHost returns the configured names again.
    roots().pinnedHost.clear();
    roots().video = kVideoRoot;
    roots().upload = kUploadHost;
    roots().files = kFileRoot;
    roots().uploadUser = kUploadUserName;
    roots().web = kWebRoot;
    roots().config = kConfigHost;
    roots().picture = kPictureHost;
    roots().site = kSiteRoot;
    roots().oauth = kOAuthHost;
    roots().payment = kPaymentRoot;
    roots().payment2 = kPaymentRoot2;
    roots().validateCode = kValidateCodeRoot;
    roots().game = kGameHost;
    roots().roomPicture = kRoomPictureRoot;
    roots().avatar = kAvatarRoot;
    roots().share = kShareHost;
    roots().screenshot = kScreenshotRoot;
}

std::string ServiceRoots::avatarRoot() {
    std::lock_guard lock(roots().mutex);
    return roots().avatar;
}

void ServiceRoots::setAvatarRoot(std::string root) {
    std::lock_guard lock(roots().mutex);
    roots().avatar = withSlash(std::move(root));
}

std::string ServiceRoots::shareHost() {
    std::lock_guard lock(roots().mutex);
    return roots().share;
}

void ServiceRoots::setShareHost(std::string host) {
    std::lock_guard lock(roots().mutex);
    roots().share = withSlash(std::move(host));
}
