/*
 * Turns one JSON object from the web service into a chat message record, with one reader for the
 * posts of a past debate and one for the comments on it. Each makes a fresh shared record and
 * copies the keys it knows; fields it doesn't set keep their defaults. Base64 texts go through one
 * helper that takes the charset, since posts carry GB18030 and comments UTF-8. Both readers mark
 * the voice as already heard.
 */
#include "core/models/BriskoChatMessage.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/Charset.h"
#include "platform/foundation/Value.h"

namespace {

// Base64 of bytes in `encoding`; text that does not decode gives the empty text.
std::string decodeField(const platform::Value& v, platform::TextEncoding encoding) {
    if (!v.isString()) return {};
    auto bytes = platform::base64Decode(v.string());
    if (!bytes) return {};
    auto text = platform::toUtf8(*bytes, encoding);
    return text ? *text : std::string();
}

}  // namespace

std::shared_ptr<BriskoChatMessage> BriskoChatMessage::initWithDictionary(const platform::Value& dic) {
    auto m = std::make_shared<BriskoChatMessage>();
    m->atUserName.clear();
    m->isSelfRead = true;
    m->topicID = dic["topicID"].intValue();
    m->uid = dic["useridx"].intValue();
    m->idx = dic["useridx"].stringValue();
    m->userName = decodeField(dic["username"], platform::TextEncoding::Gb18030);
    m->voiceURL = dic["voiceurl"].stringValue();
    m->date = dic["date"].stringValue();
    m->recordTime = dic["seconds"].stringValue();
    m->giftCount = dic["cash"].intValue();
    m->level = dic["level"].intValue();
    m->parent = dic["parent"].intValue();
    m->recordFilePath.clear();
    m->avatarUrl = dic["faceurl"].stringValue();
    // The reply counts posts from 1 and the record from 0, so a "sidx" of 1 becomes index 0. A
    // comment's "index" is taken unshifted.
    m->index = dic["sidx"].intValue() - 1;
    m->picHeight = dic["height"].intValue();
    m->picWidth = dic["width"].intValue();
    m->messageContent = decodeField(dic["txt"], platform::TextEncoding::Gb18030);
    const platform::Value& type = dic["type"];
    // The kind may come as a number or as text; both become text so that one set of comparisons
    // serves. Another JSON type gives the empty text and ends in the last branch.
    const std::string kind = type.isString() || type.isNumber() ? type.stringValue() : std::string();
    if (kind == "1") {
        m->showType = 0;
    } else if (kind == "2") {
        m->showType = 1;
    } else if (kind == "3") {
        m->showType = 2;
    } else if (kind == "1000") {
        m->showType = 3;
        // Has to follow the decoding of "txt" above, which would otherwise overwrite the notice.
        m->messageContent = "这条消息被删除了!";
    } else {
        // An unlisted kind is judged by its decoded text: none makes a voice post (0), some makes
        // a text post (1).
        m->showType = m->messageContent.empty() ? 0 : 1;
    }
    m->msgState.clear();
    return m;
}

std::shared_ptr<BriskoChatMessage> BriskoChatMessage::initWithCommentDictionary(const platform::Value& dic) {
    auto m = std::make_shared<BriskoChatMessage>();
    m->topicID = dic["topicID"].intValue();
    m->index = dic["index"].intValue();
    m->idx = dic["useridx"].stringValue();
    m->uid = dic["useridx"].intValue();
    m->userName = dic["username"].stringValue();
    m->voiceURL = dic["voiceurl"].stringValue();
    m->date = dic["date"].stringValue();
    m->recordTime = dic["seconds"].stringValue();
    m->level = dic["level"].intValue();
    m->avatarUrl = dic["faceurl"].stringValue();
    m->atUseridx.clear();
    m->atUserName.clear();
    m->isRead = true;
    m->isSelfRead = true;
    m->msgState.clear();
    m->messageContent = decodeField(dic["voicetext"], platform::TextEncoding::Utf8);
    // A comment's kind follows from its voice address. A single space counts as no address, so " "
    // gives 1 (text).
    m->showType = (m->voiceURL.empty() || m->voiceURL == " ") ? 1 : 0;
    return m;
}
