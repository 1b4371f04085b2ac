#pragma once
// What the room's message panels ask of the room screen. Every call arrives on the main thread.

#include <string>

class PublicChatViewDelegate {
public:
    virtual ~PublicChatViewDelegate() = default;
    virtual void creatChatToolViewToUpDateChatPeopleNameFromPublicChatView() = 0;
    virtual void recharge(const std::string& parameter) = 0;
    virtual void showMyMessage() = 0;
    virtual void showWeb(const std::string& parameter) = 0;
    virtual void showReportView() = 0;
    virtual void openOrCloseWorldPropsAnimation() = 0;
};

class PrivateChatViewDelegate {
public:
    virtual ~PrivateChatViewDelegate() = default;
    virtual void creatChatToolViewToUpDateChatPeopleNameFromPrivateChatView() = 0;
    virtual void showWeb(const std::string& parameter) = 0;
    virtual void showAllMessage() = 0;
    virtual void openOrCloseWorldPropsAnimation() = 0;
};

class GiftInfoViewDelegate {
public:
    virtual ~GiftInfoViewDelegate() = default;
    virtual void showGiftToolViewToChatPeopleNameFromGiftInfoView() = 0;
    virtual void recharge(const std::string& parameter) = 0;
    virtual void openOrCloseWorldPropsAnimation() = 0;
};

class LoudSpeakerViewDelegate {
public:
    virtual ~LoudSpeakerViewDelegate() = default;
    virtual void showWeb(const std::string& parameter) = 0;
};
