#pragma once
// The login server's side of the exchange: the result reply (0x80000001), the XML account
// reply (command 2) and a reader of the login request (command 8).

#include "peers/base/Frame.h"
#include "protocol/login/CLoginSocket.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace peers::login {

inline constexpr uint32_t kRequest = LOGIN_CMD_REQUEST;
inline constexpr uint32_t kAccount = LOGIN_CMD_ACCOUNT;
inline constexpr uint32_t kResult = LOGIN_CMD_RESULT;
inline constexpr size_t kResultLength = LOGIN_RESULT_LENGTH;

// Base64 of the GBK form of a UTF-8 text, as names travel in the XML records.
std::string gbkBase64(std::string_view utf8);

// Result reply: result byte at 16, text at 17 (100), user number at 117 (20), text at 137
// (20). `length` other than 157 pads or cuts the frame to that many bytes (header
// included) while the header states the new length.
Bytes resultReply(uint8_t result, std::string_view userNumber, std::string_view text = {}, std::string_view text2 = {},
                  size_t length = kResultLength);

// Account reply: "<top><key>value</key>...</top>" after the header. Values are written as
// given (names must already be gbkBase64).
using Elements = std::vector<std::pair<std::string, std::string>>;
Bytes accountReply(const Elements& elements, std::string_view top = "user");
// Any XML text (or broken text) after the header.
Bytes accountReplyRaw(std::string_view xml);

struct LoginRequest {
    std::string user;           // field at 16, to its first zero
    std::string password;       // field at 36
    std::string serverType;     // field at 88
    bool reservedZero = false;  // bytes 56..87 all zero
    uint32_t recordLength = 0;  // the field at 108 (Base64 length + 1)
    std::string base64;         // from 112, to its zero
    bool terminated = false;    // the Base64 text is followed by one zero that ends the frame
    std::string deviceRecord;   // the decoded Base64
};

// Reads a command-8 frame; false when it is not one or is too short.
bool readLoginRequest(const Frame& frame, LoginRequest& out);

}  // namespace peers::login
