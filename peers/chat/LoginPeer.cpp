/*
 * Builds the login server's replies and takes a login request apart. Replies gather a payload and
 * hand it to makeFrame; accountReply goes through accountReplyRaw, so well-formed and broken XML
 * are framed alike.
 */
#include "peers/chat/LoginPeer.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/Charset.h"

namespace peers::login {

std::string gbkBase64(std::string_view utf8) {
    // A text without a GBK form is encoded from its UTF-8 bytes, with no sign to the caller.
    const std::optional<std::string> gbk = platform::utf8ToGbk(utf8);
    return platform::base64Encode(gbk ? *gbk : std::string(utf8));
}

Bytes resultReply(uint8_t result, std::string_view userNumber, std::string_view text, std::string_view text2,
                  size_t length) {
    PayloadWriter w;
    w.u8(result).text(text, 100).text(userNumber, 20).text(text2, 20);
    Bytes payload = w.payload();
    // The default 157 leaves 141 bytes, just the four fields (1 + 100 + 20 + 20). A length below
    // the header gives an empty payload instead of wrapping round.
    const size_t payloadLength = length >= kHeaderSize ? length - kHeaderSize : 0;
    payload.resize(payloadLength, '\0');
    return makeFrame(kResult, payload);
}

Bytes accountReply(const Elements& elements, std::string_view top) {
    std::string xml = "<" + std::string(top) + ">";
    for (const auto& [key, value] : elements) xml += "<" + key + ">" + value + "</" + key + ">";
    xml += "</" + std::string(top) + ">";
    return accountReplyRaw(xml);
}

Bytes accountReplyRaw(std::string_view xml) { return makeFrame(kAccount, xml); }

bool readLoginRequest(const Frame& frame, LoginRequest& out) {
    const Bytes bytes = frame.bytes();
    if (frame.command != kRequest || bytes.size() < 113) return false;
    out.user = readText(bytes, 16, 20);
    out.password = readText(bytes, 36, 20);
    out.serverType = readText(bytes, 88, 20);
    out.reservedZero = bytes.substr(56, 32) == std::string(32, '\0');
    out.recordLength = readU32(bytes, 108);
    out.base64 = readText(bytes, 112, bytes.size() - 112);
    // Eight Base64 characters need a frame of 121 bytes (112 + 8 + 1); an earlier zero shortens
    // the text and fails the sum.
    out.terminated = 112 + out.base64.size() + 1 == bytes.size() && bytes.back() == '\0';
    const std::optional<std::string> decoded = platform::base64Decode(out.base64);
    // Undecodable Base64 leaves the record empty, yet the request still counts as read.
    out.deviceRecord = decoded ? *decoded : std::string();
    return true;
}

}  // namespace peers::login
