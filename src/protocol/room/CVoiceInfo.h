#pragma once
// One debate post (voice, text or picture) as the debate messages carry it.
//
// Ownership: the room record's post list holds the posts it received until the next post
// list replaces them or the record is deleted; readers of that list get shared references,
// so a post outlives the list for as long as somebody still holds it.

#include <memory>
#include <string>

class CVoiceInfo {
public:
    CVoiceInfo() = default;
    CVoiceInfo(const CVoiceInfo&) = default;
    CVoiceInfo& operator=(const CVoiceInfo&) = default;
    virtual ~CVoiceInfo() = default;

    int m_nTopicID = 0;       // "topicID"
    int m_nVoiceIndex = 0;    // "voiceindex"
    int m_nParent = 0;        // "parent"
    std::string m_sUserID;    // "useruseridx"
    std::string m_sUserName;  // "userusername"
    std::string m_sUrl;       // "url"
    std::string m_sDate;      // "date"
    std::string m_sTime2;     // topic-list form only
    std::string m_sSeconds;   // "seconds"
    std::string m_sTxt;       // "txt"
    bool m_bIsRead = false;   // "isread" is "1"
    int m_nCash = 0;          // "cash"
    int m_nLevel = 0;         // "level"
    std::string m_sSpare2;
    int m_nWidth = 0;           // "width"
    int m_nHeight = 0;          // "height"
    int m_nType = 0;            // "type"
    int m_nDevice = 0;          // "device"
    bool m_bGZ = false;         // "bGZ": the poster is the host
    std::string m_sAtUserID;    // "AtUseridx"
    std::string m_sAtUserName;  // "AtUserName"
    std::string m_sImage;       // "image"
};

using CVoiceInfoPtr = std::shared_ptr<CVoiceInfo>;
