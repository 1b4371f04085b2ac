/*
 * Builds and signs the addresses of the registration requests and sends them. A screen calls one
 * of the URL builders, which puts the web root in front and, except for the uid check, ends the
 * address with a digest from sign, and then hands the result to send with its callbacks. No state
 * is kept here, so the caller holds the returned call handle. A JSON object ends in onReply, a
 * transport error in onFailure, and a reply of any other shape in neither.
 */
#include "account/register/RegisterService.h"

#include "core/session/ServiceRoots.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Md5.h"

#include <fmt/format.h>

#include <chrono>
#include <exception>

namespace {

constexpr auto kTimeout = std::chrono::seconds(10);

}  // namespace

std::string RegisterService::sign(const std::vector<std::string>& values) {
    std::string joined;
    // No separator goes between the values, so their order changes the digest: {"5550100", "4321"}
    // is signed as "55501004321" followed by the salt.
    for (const auto& v : values) joined += v;
    return platform::md5UpperHex(platform::md5UpperHex(joined + kSalt));
}

std::string RegisterService::checkuidURL(const std::string& uid) {
    return fmt::format("{}register/register.aspx?action=checkuid&uid={}", ServiceRoots::webRoot(), uid);
}

std::string RegisterService::codeURL(const std::string& phone) {
    return fmt::format("{}register/register.aspx?action={}&phone={}&sign={}", ServiceRoots::webRoot(), "code", phone,
                       sign({phone}));
}

std::string RegisterService::checkcodeURL(const std::string& phone, const std::string& code) {
    return fmt::format("{}register/register.aspx?action={}&phone={}&authcode={}&sign={}", ServiceRoots::webRoot(),
                       "checkcode", phone, code, sign({phone, code}));
}

// The phone number doubles as the account name and is therefore signed twice: number 5550100,
// password abc123 and code 4321 join to "5550100abc123432105550100". The list follows the order of
// the fields in the address.
std::string RegisterService::phoneRegURL(const std::string& phone, const std::string& password,
                                         const std::string& code) {
    return fmt::format(
        "{}register/register.aspx?action={}&recommend=&userid={}&pwd={}&authCode={}&sex={}&phone={}&sign={}",
        ServiceRoots::webRoot(), "reg", phone, password, code, "0", phone, sign({phone, password, code, "0", phone}));
}

// The empty recommend, authCode and phone fields are absent from the signed list; as empty strings
// they would add nothing to the joined text.
std::string RegisterService::nameRegURL(const std::string& name, const std::string& password, const std::string& sex) {
    return fmt::format("{}register/register.aspx?action={}&recommend=&userid={}&pwd={}&authCode=&sex={}&phone=&sign={}",
                       ServiceRoots::webRoot(), "reg", name, password, sex, sign({name, password, sex}));
}

platform::http::CallPtr RegisterService::send(const std::string& url, ReplyHandler onReply, FailureHandler onFailure) {
    platform::http::Request request = platform::http::get(url);
    request.timeout = kTimeout;
    return platform::http::start(std::move(request),
                                 {.onFailure =
                                      [onFailure](const std::string& error) {
                                          platform::logf("register: request failed: {}", error);
                                          if (onFailure) onFailure();
                                      },
                                  .digest = platform::http::readJson(
                                      [onReply](const platform::http::Response&, platform::http::JsonReply& json) {
                                          const auto& reply = json.json;
                                          if (!reply) {
                                              platform::logf("parserError = {}", json.error);
                                              return;
                                          }
                                          if (!reply->isDictionary()) return;
                                          // Unlike onFailure, onReply is called without a null
                                          // test. Exceptions derived from std::exception stop here
                                          // instead of passing into the HTTP layer.
                                          try {
                                              onReply(*reply);
                                          } catch (const std::exception& e) {
                                              platform::logf("register: the reply could not be handled: {}", e.what());
                                          }
                                      })});
}
