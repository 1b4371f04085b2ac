#pragma once
// The profile screen's header: the scroll view that carries the whole screen with the header
// picture as its parallax view, the avatar in its frame (a tap on the own one replaces it), the
// name, the follow and fans counts (a tap lists those users), the level with its progress, and
// the back and right buttons that stay in place while the content scrolls, over the top of the
// header picture, which stays with them (the content slides under it). Owned by the
// profile screen (PersonalInfo::header()), which it never outlives; the controls' taps reach
// the screen through its weak share.
//
// Threads: main thread only (checked on the entry points).

#include <memory>

struct BKUser;
class ParallaxScrollView;
class PersonalInfo;
namespace platform::ui {
class Button;
class ImageView;
class Label;
class View;
class WebImageView;
}  // namespace platform::ui

class PersonalInfoHeader final {
public:
    static constexpr double kHeight = 200;
    static constexpr double kProgressBarTop = 181;  // under the level line
    // The top of the header picture that stays in place while the content is pushed up: the
    // status bar's 20 points and the 44 of the back and right buttons' row below it.
    static constexpr double kPinnedHeight = 64;
    // What the debate level's number follows ("辩论LV2").
    static constexpr const char* kDebateLevelPrefix = "辩论LV";

    explicit PersonalInfoHeader(PersonalInfo& screen);
    ~PersonalInfoHeader();
    PersonalInfoHeader(const PersonalInfoHeader&) = delete;
    PersonalInfoHeader& operator=(const PersonalInfoHeader&) = delete;

    // Builds the scroll view over the screen's view and the header's views in it.
    void build();
    // The follow and fans counts, the debate level and its progress of `user`.
    void showFigures(const BKUser& user);

    const std::shared_ptr<ParallaxScrollView>& parallaxScrollView() const { return m_parallaxScrollView; }
    const std::shared_ptr<platform::ui::ImageView>& viewHeader() const { return m_viewHeader; }
    const std::shared_ptr<platform::ui::Button>& backBtn() const { return m_backBtn; }
    const std::shared_ptr<platform::ui::Button>& rightBtn() const { return m_rightBtn; }
    const std::shared_ptr<platform::ui::WebImageView>& userFaceImageView() const { return m_userFaceImageView; }
    const std::shared_ptr<platform::ui::Label>& userName() const { return m_userName; }
    const std::shared_ptr<platform::ui::Label>& followLabel() const { return m_followLabel; }
    const std::shared_ptr<platform::ui::Label>& fansLabel() const { return m_fansLabel; }
    const std::shared_ptr<platform::ui::Button>& levelButton() const { return m_levelBtn; }
    const std::shared_ptr<platform::ui::Label>& progressLabel() const { return m_progressLabel; }
    const std::shared_ptr<platform::ui::View>& progressBar() const { return m_progressBar; }

private:
    std::weak_ptr<PersonalInfo> weakScreen() const;
    void addPinnedTop(double width);
    void addAvatar();
    void addTexts(double width);
    void addButtons(double width);

    PersonalInfo& m_screen;
    std::shared_ptr<ParallaxScrollView> m_parallaxScrollView;
    std::shared_ptr<platform::ui::ImageView> m_viewHeader;
    std::shared_ptr<platform::ui::View> m_pinnedTop;
    std::shared_ptr<platform::ui::Button> m_backBtn;
    std::shared_ptr<platform::ui::Button> m_rightBtn;
    std::shared_ptr<platform::ui::ImageView> m_userFaceFrame;
    std::shared_ptr<platform::ui::WebImageView> m_userFaceImageView;
    std::shared_ptr<platform::ui::Label> m_userName;
    std::shared_ptr<platform::ui::Label> m_followLabel, m_fansLabel, m_progressLabel;
    std::shared_ptr<platform::ui::Button> m_levelBtn;
    std::shared_ptr<platform::ui::View> m_progressBar;
    std::shared_ptr<platform::ui::View> m_progressTrack;  // the bar's full width
};
