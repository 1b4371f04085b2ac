// The profile screen's header: its views and figures.
#include "personal/profile/header/PersonalInfoHeader.h"

#include "core/models/BKUser.h"
#include "core/session/UserStatus.h"
#include "personal/profile/LevelProgress.h"
#include "personal/profile/ParallaxScrollView.h"
#include "personal/profile/PersonalInfo.h"
#include "personal/profile/account/PersonalInfoAccount.h"
#include "personal/profile/avatar/PersonalInfoAvatar.h"
#include "personal/profile/edit/PersonalInfoEdit.h"
#include "personal/profile/follow/PersonalInfoFollow.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/WebImageView.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Image.h"

#include <string>
#include <utility>

using namespace platform::ui;

PersonalInfoHeader::PersonalInfoHeader(PersonalInfo& screen) : m_screen(screen) {}

PersonalInfoHeader::~PersonalInfoHeader() = default;

std::weak_ptr<PersonalInfo> PersonalInfoHeader::weakScreen() const {
    return std::static_pointer_cast<PersonalInfo>(m_screen.weak_from_this().lock());
}

void PersonalInfoHeader::build() {
    CORVINA_ASSERT_MAIN_THREAD();
    const auto view = m_screen.view();
    const double width = view->bounds().width();
    m_parallaxScrollView = ParallaxScrollView::make(view->bounds());
    m_parallaxScrollView->setAlwaysBounceVertical(true);
    m_parallaxScrollView->setShowsVerticalScrollIndicator(false);
    view->addSubview(m_parallaxScrollView);

    m_viewHeader = ImageView::initWithImage(Image::imageNamed("personInfoBg.png"));
    m_parallaxScrollView->setParallaxView(m_viewHeader, {0, 0, width, kHeight});
    addPinnedTop(width);
    addAvatar();
    addTexts(width);
    addButtons(width);
}

// The screen hides the navigation bar and the status bar has no background of its own, so the
// content pushed up would pass behind the status bar's white text and under the two buttons.
// While it is above its resting place a copy of the header picture's top covers that band, the
// picture laid out as at rest: the top of the header stays where it was and the content slides
// under it. Pulled down, the picture moves with its parallax and the copy is not shown.
void PersonalInfoHeader::addPinnedTop(double width) {
    m_pinnedTop = View::make({0, 0, width, kPinnedHeight});
    m_pinnedTop->setClipsToBounds(true);
    m_pinnedTop->setHidden(true);
    auto picture = ImageView::initWithImage(m_viewHeader->image());
    picture->setFrame({0, 0, width, kHeight});
    m_pinnedTop->addSubview(picture);
    m_screen.view()->addSubview(m_pinnedTop);
    std::weak_ptr<View> weak = m_pinnedTop;
    m_parallaxScrollView->addObserver([weak](ScrollView& scroll, ScrollView::Event event) {
        if (event != ScrollView::Event::DidScroll) return;
        if (auto top = weak.lock()) top->setHidden(scroll.contentOffset().y <= 0);
    });
}

// The avatar in its frame; only the signed-in user's own reacts, and not a guest's.
void PersonalInfoHeader::addAvatar() {
    std::weak_ptr<PersonalInfo> weak = weakScreen();
    m_userFaceFrame = ImageView::make({20, 110, 68, 68});
    m_userFaceFrame->setImage(Image::imageNamed("personInfoUserFaceBg.png"));
    m_userFaceImageView = WebImageView::make({24, 114, 60, 60});
    m_userFaceImageView->setCornerRadius(3);
    m_userFaceImageView->setMasksToBounds(true);
    auto placeholder = Image::imageNamed("main_head_profile.png");
    if (m_screen.userFaceUrl().empty())
        m_userFaceImageView->setImage(placeholder);
    else
        m_userFaceImageView->setImageWithURLPlaceholderImage(m_screen.userFaceUrl(), placeholder);
    m_parallaxScrollView->addSubview(m_userFaceFrame);
    m_parallaxScrollView->addSubview(m_userFaceImageView);
    const auto status = UserStatus::getGlobalUserStatus();
    const std::string& selfId = m_screen.selfId();
    if (!selfId.empty() && selfId == status->userid().value_or("") && !status->isGuest()) {
        for (const std::shared_ptr<View>& target :
             {std::static_pointer_cast<View>(m_userFaceFrame), std::static_pointer_cast<View>(m_userFaceImageView)}) {
            target->setUserInteractionEnabled(true);
            target->addGestureRecognizer(TapGestureRecognizer::make([weak](const auto&) {
                if (auto screen = weak.lock()) screen->avatar().modifyUserFaceAction();
            }));
        }
    }
}

// The name, the follow and fan counts (a tap lists those users), the level and its progress.
void PersonalInfoHeader::addTexts(double width) {
    std::weak_ptr<PersonalInfo> weak = weakScreen();
    m_userName = Label::make({100, 112, width - 110, 22});
    m_userName->setFont(Font::boldSystemFontOfSize(16));
    m_userName->setTextColor(Color::whiteColor());
    m_parallaxScrollView->addSubview(m_userName);

    m_followLabel = Label::make({100, 138, 90, 16});
    m_fansLabel = Label::make({190, 138, 90, 16});
    // The debate level, told apart from the account's level (the VIP row below).
    m_levelBtn = Button::make({100, 160, 56, 16});
    m_levelBtn->addAction(
        [weak](const auto&) {
            if (auto screen = weak.lock()) screen->avatar().levelBtnAction();
        },
        ControlEvent::TouchUpInside);
    // The bar has a line of its own under the level, where its full width fits inside the
    // screen, over a faint track of that full width.
    m_progressTrack = View::make({100, kProgressBarTop, LevelProgress::kFullWidth, LevelProgress::kBarHeight});
    m_progressTrack->setBackgroundColor(Color(1, 1, 1, 0.3));
    m_progressTrack->setHidden(true);
    m_progressBar = View::make({100, kProgressBarTop, 0, LevelProgress::kBarHeight});
    m_progressBar->setBackgroundColor(Color::fromHexString("#f5a623"));
    m_progressBar->setHidden(true);
    m_progressLabel = Label::make({160, 160, 150, 16});
    for (const auto& label : {m_followLabel, m_fansLabel, m_progressLabel}) {
        label->setFont(Font::systemFontOfSize(12));
        label->setTextColor(Color::whiteColor());
    }
    m_levelBtn->setHidden(true);
    m_parallaxScrollView->addSubview(m_followLabel);
    m_parallaxScrollView->addSubview(m_fansLabel);
    for (const auto& [label, concern] : {std::pair{m_followLabel, "1"}, std::pair{m_fansLabel, "0"}}) {
        auto button = Button::make(label->frame());
        button->addAction(
            [weak, concern = std::string(concern)](const auto&) {
                if (auto screen = weak.lock()) screen->follow().showFollowsOrFans(concern);
            },
            ControlEvent::TouchUpInside);
        m_parallaxScrollView->addSubview(button);
    }
    m_parallaxScrollView->addSubview(m_levelBtn);
    m_parallaxScrollView->addSubview(m_progressTrack);
    m_parallaxScrollView->addSubview(m_progressBar);
    m_parallaxScrollView->addSubview(m_progressLabel);
}

// The two header buttons stay in place while the content scrolls.
void PersonalInfoHeader::addButtons(double width) {
    std::weak_ptr<PersonalInfo> weak = weakScreen();
    m_backBtn = Button::make({10, 25, 44, 44});
    m_backBtn->setImageForState(Image::imageNamed("personInfoBackBtn.png"), ControlStates::Normal);
    m_backBtn->addAction(
        [weak](const auto&) {
            if (auto screen = weak.lock()) screen->account().backAction();
        },
        ControlEvent::TouchUpInside);
    m_backBtn->beWayBack();  // the screen hides the navigation bar: its way back is this button
    m_rightBtn = Button::make({width - 64, 30, 54, 30});
    m_rightBtn->setHidden(true);
    m_rightBtn->addAction(
        [weak](const auto&) {
            if (auto screen = weak.lock()) screen->edit().rightBtnAction();
        },
        ControlEvent::TouchUpInside);
    m_screen.view()->addSubview(m_backBtn);
    m_screen.view()->addSubview(m_rightBtn);
}

void PersonalInfoHeader::showFigures(const BKUser& user) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_followLabel->setText("关注:" + std::to_string(user.followNumber));
    m_fansLabel->setText("粉丝:" + std::to_string(user.fansNumber));
    m_levelBtn->setTitleForState(kDebateLevelPrefix + std::to_string(user.bkLevel), ControlStates::Normal);
    m_levelBtn->setHidden(false);
    const LevelProgress progress = LevelProgress::forLevel(user.bkLevel, user.bkScore);
    m_progressLabel->setText(progress.text);
    Rect bar = m_progressBar->frame();
    bar.size.width = progress.hasBar ? progress.width : 0;
    bar.size.height = LevelProgress::kBarHeight;
    m_progressBar->setFrame(bar);
    m_progressBar->setHidden(!progress.hasBar);
    m_progressTrack->setHidden(!progress.hasBar);
}
