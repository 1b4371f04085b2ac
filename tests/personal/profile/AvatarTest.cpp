// The avatar of the profile screen: who may pick one, the source sheet, the crop and scale,
// and the upload and save against the loopback avatar service.
#include "ProfileTestSupport.h"

#include "platform/foundation/Md5.h"
#include "platform/ui/alerts/ActionSheet.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/controllers/ImagePickerController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/WebImageView.h"
#include "platform/ui/desktop/DesktopBackAction.h"
#include "platform/ui/render/ViewRenderer.h"
#include "support/ReferenceDes.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

using namespace platform::ui;

namespace {

constexpr const char* kProfile = R"({"id":10086,"login_name":"alice","screen_name":"小明","birthday":19900101})";

// `size` of `color`, with bands of `band` points of red at the top and bottom.
std::shared_ptr<Image> picture(Size size, Rgba color, int band = 0) {
    Image::Pixels pixels;
    pixels.width = static_cast<int>(size.width);
    pixels.height = static_cast<int>(size.height);
    pixels.data.resize(static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height), color);
    for (int y = 0; y < pixels.height; ++y) {
        if (y >= band && y < pixels.height - band) continue;
        for (int x = 0; x < pixels.width; ++x)
            pixels.data[static_cast<size_t>(y) * static_cast<size_t>(pixels.width) + static_cast<size_t>(x)] = {255, 0,
                                                                                                                0, 255};
    }
    return Image::imageWithPixels(std::move(pixels));
}

// A desktop user's pictures folder for as long as the object lives, named where the desktop names
// it (XDG_PICTURES_DIR in $XDG_CONFIG_HOME/user-dirs.dirs), holding the pictures given, the first
// the newest; the image picker's library is set back to the device's folders (resetSourceTypes).
class PicturesFolder {
public:
    explicit PicturesFolder(const std::vector<std::pair<std::string, std::shared_ptr<Image>>>& pictures) {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvina-pictures-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        m_root = pattern;
        std::filesystem::create_directories(m_root / "config");
        std::filesystem::create_directories(m_root / "Bilder");
        std::ofstream(m_root / "config" / "user-dirs.dirs")
            << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\""
            << (m_root / "Bilder").string() << "\"\n";
        auto time = std::filesystem::file_time_type::clock::now();
        for (const auto& [name, image] : pictures) {
            const auto path = m_root / "Bilder" / name;
            std::ofstream(path, std::ios::binary) << image->pngData();
            std::filesystem::last_write_time(path, time);
            time -= std::chrono::minutes(1);
        }
        std::ofstream(m_root / "Bilder" / "notes.txt") << "not a picture";
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) m_previous = old;
        ::setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
        ImagePickerController::resetSourceTypes();
    }
    ~PicturesFolder() {
        if (m_previous)
            ::setenv("XDG_CONFIG_HOME", m_previous->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        ImagePickerController::resetSourceTypes();
        std::error_code error;
        if (!m_root.empty()) std::filesystem::remove_all(m_root, error);
    }
    PicturesFolder(const PicturesFolder&) = delete;
    PicturesFolder& operator=(const PicturesFolder&) = delete;

private:
    std::filesystem::path m_root;
    std::optional<std::string> m_previous;
};

// The shown, hittable buttons of `root`'s subtree that show a picture: the pictures on offer.
void pictureButtons(const std::shared_ptr<View>& root, std::vector<std::shared_ptr<Button>>& out) {
    if (root->isHidden()) return;
    if (auto button = std::dynamic_pointer_cast<Button>(root); button && UiTesting::isHittable(button))
        for (const auto& sub : button->subviews())
            if (auto picture = std::dynamic_pointer_cast<ImageView>(sub); picture && picture->image()) {
                out.push_back(button);
                break;
            }
    for (const auto& sub : root->subviews()) pictureButtons(sub, out);
}

// How many of the picture's pixels differ from white.
size_t inkedPixels(const Image& picture) {
    size_t inked = 0;
    const auto pixels = picture.pixels();
    if (!pixels) return 0;
    for (const auto& p : pixels->data)
        if (p.r < 240 || p.g < 240 || p.b < 240) ++inked;
    return inked;
}

}  // namespace

struct AvatarTest : ProfileTest {
    void openOwn() {
        signIn("10086", "alice", "secret");
        setOwnProfile(10086, "secret", kProfile);
        openLoaded("10086", "10086", true);
        drain();  // the picker is prepared after the appearance
    }
    std::shared_ptr<ImagePickerController> presentedPicker() const {
        return std::dynamic_pointer_cast<ImagePickerController>(container->presentedViewController()
                                                                    ? container->presentedViewController()
                                                                    : screen->presentedViewController());
    }
    void pickNewAvatar() {
        UiTesting::tap(screen->userFaceImageView());
        auto picker = presentedPicker();
        ASSERT_TRUE(picker);
        picker->pick(picture({300, 400}, {0, 0, 255, 255}), picture({300, 300}, {0, 0, 255, 255}));
        drain();
        ASSERT_TRUE(screen->avatar().userFaceChanged());
    }
    void save() {
        screen->txtScreenName()->setText("alice");
        UiTesting::tap(screen->rightBtn());
    }
};

TEST_F(AvatarTest, OnlyTheOwnNonGuestProfileOpensThePicker) {
    struct Case {
        std::string selfId;
        bool guest, opens;
    };
    peers::UserRoutes::User other{"20001", 2, 3, "", "小红"};
    other.loginName = "hong";
    users.setUser(other);
    const std::vector<Case> cases = {{"20001", false, false}, {"10086", true, false}, {"10086", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selfId + (c.guest ? " guest" : ""));
        signIn("10086", "alice", "secret", c.guest);
        setOwnProfile(10086, "secret", kProfile);
        openLoaded(c.selfId, "10086", false);
        ASSERT_TRUE(waitIndicatorGone());
        drain();
        UiTesting::tap(screen->userFaceImageView());
        EXPECT_EQ(presentedPicker() != nullptr, c.opens);
        if (auto picker = presentedPicker()) {
            // The screen's disappearance under the picker kept the navigation bar hidden.
            EXPECT_FALSE(screen->avatar().doNotShowNav());
            EXPECT_TRUE(navigation->isNavigationBarHidden());
            EXPECT_EQ(picker->sourceType(), ImagePickerSourceType::PhotoLibrary);
            EXPECT_TRUE(picker->allowsEditing());
            picker->cancel();
            drain();
            EXPECT_FALSE(presentedPicker());
            EXPECT_FALSE(screen->avatar().userFaceChanged());
        }
    }
}

TEST_F(AvatarTest, SourceSheetOrTheNoAccessAlert) {
    openOwn();
    ASSERT_TRUE(screen->avatar().imagePicker());  // prepared once the screen appeared
    ImagePickerController::setSourceTypeAvailable(ImagePickerSourceType::Camera, true);
    UiTesting::tap(screen->userFaceImageView());
    auto sheet = std::dynamic_pointer_cast<ActionSheet>(UiTesting::topAlert());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->tag(), PersonalInfo::kSourceSheetTag);
    EXPECT_EQ(sheet->title(), "请选择图片来源");
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "从相册选择");
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "拍照");
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), "取消");
    sheet->tapButtonAtIndex(1);
    drain();
    ASSERT_TRUE(presentedPicker());
    EXPECT_EQ(presentedPicker()->sourceType(), ImagePickerSourceType::Camera);
    presentedPicker()->cancel();
    drain();

    ImagePickerController::setSourceTypeAvailable(ImagePickerSourceType::Camera, false);
    ImagePickerController::setSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary, false);
    UiTesting::tap(screen->userFaceImageView());
    auto alert = std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), PersonalInfo::kNoPhotoAccess);
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex()), "关闭");
    EXPECT_FALSE(presentedPicker());
}

TEST_F(AvatarTest, SmallPicksAreScaledAndLargeOnesCroppedToTheCentreFirst) {
    // Below 320 × 480 the edited picture is only scaled.
    auto small = PersonalInfoAvatar::reSizeImageToSize(picture({300, 400}, {0, 0, 255, 255}, 100), {140, 140});
    ASSERT_TRUE(small);
    EXPECT_EQ(small->size(), (Size{140, 140}));
    EXPECT_EQ(small->pixelAt(70, 0), (Rgba{255, 0, 0, 255}));  // its bands are still there

    // 640 × 960: the centre 640 × 640 stays, the red bands go.
    auto edited = picture({640, 960}, {0, 255, 0, 255}, 160);
    auto square = PersonalInfoAvatar::imageCenterInSize(edited, {640, 640});
    ASSERT_TRUE(square);
    EXPECT_EQ(square->size(), (Size{640, 640}));
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {639, 0}, {320, 320}, {0, 639}, {639, 639}})
        EXPECT_EQ(square->pixelAt(x, y), (Rgba{0, 255, 0, 255})) << x << "," << y;

    // Through the picker.
    openOwn();
    UiTesting::tap(screen->userFaceImageView());
    ASSERT_TRUE(presentedPicker());
    presentedPicker()->pick(picture({640, 960}, {0, 255, 0, 255}, 160), edited);
    drain();
    EXPECT_FALSE(presentedPicker());
    EXPECT_TRUE(screen->avatar().userFaceChanged());
    auto shown = screen->userFaceImageView()->image();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->size(), (Size{140, 140}));
    EXPECT_EQ(shown->scale(), 1);
    EXPECT_EQ(shown->pixelAt(70, 0), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(shown->pixelAt(70, 139), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(web.requestCount(peers::AvatarRoutes::kPath), 0u);  // nothing sent before a save
}

TEST_F(AvatarTest, SavingUploadsThenSavesUnderOneKey) {
    openOwn();
    pickNewAvatar();
    save();
    // The update and the upload go together.
    const auto update = web.waitPath(peers::ProfileRoutes::kUpdatePath);
    const auto upload = web.waitPath(peers::AvatarRoutes::kPath);
    ASSERT_TRUE(update && upload);
    EXPECT_EQ(upload->method, "POST");
    EXPECT_EQ(upload->queryValue("act"), "upload");
    const peers::WebPart* img = upload->part("img");
    ASSERT_TRUE(img);
    ASSERT_GE(img->content.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(img->content[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(img->content[1]), 0xD8);
    EXPECT_TRUE(upload->part("name"));
    auto decoded = Image::imageWithData(img->content);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), (Size{140, 140}));

    ASSERT_TRUE(runUntil([&] { return web.requestCount(peers::AvatarRoutes::kPath) == 2; }));
    const auto saveCall = web.waitPath(peers::AvatarRoutes::kPath, std::chrono::seconds(10), 1);
    ASSERT_TRUE(saveCall);
    const std::string key = upload->queryValue("key").value_or("");
    EXPECT_EQ(saveCall->method, "GET");
    EXPECT_EQ(saveCall->query,
              (peers::Fields{
                  {"act", "save"}, {"key", key}, {"x", "0"}, {"y", "0"}, {"w", "140"}, {"h", "140"}, {"size", "1"}}));
    ASSERT_TRUE(runUntil([&] { return !screen->avatar().userFaceChanged(); }));
    EXPECT_EQ(UserStatus::getGlobalUserStatus()->faceImageUrl(),
              "http://img.corvina.cn/avatar/" + key.substr(0, 8) + ".jpg");

    // The key: "<account>|01|<32 upper-case hex digits>" enciphered, a multiple of 8 bytes.
    ASSERT_EQ(key.size() % 16, 0u);
    const std::string plain = testsupport::referenceDesDecipher("4726xqzvtr", key);
    ASSERT_EQ(plain.size(), std::string("alice|01|").size() + 32);
    EXPECT_EQ(plain.substr(0, 9), "alice|01|");
    EXPECT_TRUE(
        std::all_of(plain.begin() + 9, plain.end(), [](char c) { return std::isxdigit(c) && !std::islower(c); }));
    EXPECT_EQ(plain.substr(9), platform::md5UpperHex("secret"));
}

TEST_F(AvatarTest, SaveRepliesAndAnUploadErrorPage) {
    openOwn();
    avatars.setUploadReply(peers::WebReply::text("<html>server error</html>", "text/html", 500));
    struct Case {
        std::string reply;
        bool toast, cleared;
        std::optional<std::string> face;
    };
    const std::vector<Case> cases = {{R"({"ret":"0"})", true, false, std::nullopt},
                                     {"not json", true, false, std::nullopt},
                                     {R"(["ret"])", false, false, std::nullopt},
                                     {R"({"ret":"1","path":"p"})", false, true, "http://p"}};
    size_t saves = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        dismissToasts();
        avatars.setSaveReply(peers::WebReply::json(c.reply));
        pickNewAvatar();
        save();
        // Even after the error page the save follows.
        ++saves;
        ASSERT_TRUE(runUntil([&] { return web.requestCount(peers::AvatarRoutes::kPath) == 2 * saves; }));
        // The save's reply is read once no request runs any more.
        ASSERT_TRUE(runUntil([] { return platform::http::runningRequests() == 0; }));
        drain();
        ASSERT_TRUE(waitIndicatorGone());
        EXPECT_EQ(toastShown(PersonalInfo::kAvatarSaveFailed), c.toast);
        EXPECT_EQ(!screen->avatar().userFaceChanged(), c.cleared);
        EXPECT_EQ(UserStatus::getGlobalUserStatus()->faceImageUrl(), c.face);
    }
}

TEST_F(AvatarTest, UnreachableServiceKeepsThePictureForTheNextSave) {
    openOwn();
    ServiceRoots::setAvatarRoot(kNowhere);
    pickNewAvatar();
    save();
    ASSERT_TRUE(waitToast(PersonalInfo::kSaved));
    ASSERT_TRUE(runUntil([] { return platform::http::runningRequests() == 0; }));
    EXPECT_TRUE(screen->avatar().userFaceChanged());
    EXPECT_FALSE(UserStatus::getGlobalUserStatus()->faceImageUrl());
}

// The sweep's dead end: a tap on the avatar showed a white screen with nothing on it, and neither
// Escape nor anything else led back. The picker now shows its bar and the pictures of the
// desktop's pictures folder (newest first, other files left out); Escape goes back to the profile
// as it was; a tapped picture becomes the avatar, cropped to its centre and scaled to 140 × 140.
TEST_F(AvatarTest, ThePickerShowsTheDesktopsPicturesAndEscapeLeadsBackToTheProfile) {
    PicturesFolder folder({{"newest.png", picture({640, 960}, {0, 160, 0, 255}, 160)},
                           {"older.png", picture({200, 200}, {0, 0, 255, 255})}});
    openOwn();
    UiTesting::tap(screen->userFaceImageView());
    auto picker = presentedPicker();
    ASSERT_TRUE(picker);

    // A screen a person can read: the bar with its title and cancel button, and both pictures.
    auto cancel = UiTesting::findByText(picker->view(), "取消");
    EXPECT_TRUE(std::any_of(cancel.begin(), cancel.end(), [](const auto& v) { return UiTesting::isHittable(v); }));
    EXPECT_FALSE(UiTesting::findByText(picker->view(), "照片").empty());
    std::vector<std::shared_ptr<Button>> offered;
    EXPECT_TRUE(runUntil(
        [&] {
            offered.clear();
            pictureButtons(picker->view(), offered);
            return offered.size() == 2;
        },
        std::chrono::seconds(10)))
        << UiTesting::dumpTree();
    auto shown = ViewRenderer::renderScreen();
    ASSERT_TRUE(shown);
    EXPECT_GT(inkedPixels(*shown), shown->pixels()->data.size() / 25) << "the picker draws next to nothing";

    // Escape: back to the profile, which shows again, unchanged.
    EXPECT_TRUE(DesktopBackAction::perform());
    drain();
    ASSERT_FALSE(presentedPicker()) << "no way back from the picker";
    EXPECT_TRUE(screen->isAppeared());
    EXPECT_FALSE(screen->avatar().userFaceChanged());

    // Again, and the first picture (the newest) is tapped.
    UiTesting::tap(screen->userFaceImageView());
    picker = presentedPicker();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(runUntil([&] {
        offered.clear();
        pictureButtons(picker->view(), offered);
        return offered.size() == 2;
    }));
    ASSERT_TRUE(UiTesting::tap(offered.front()));
    ASSERT_TRUE(runUntil([&] { return !presentedPicker(); }));
    EXPECT_TRUE(screen->isAppeared());
    EXPECT_TRUE(screen->avatar().userFaceChanged());
    auto avatar = screen->userFaceImageView()->image();
    ASSERT_TRUE(avatar);
    EXPECT_EQ(avatar->size(), (Size{140, 140}));
    // The centre square of the green picture: its red bands are cut away.
    EXPECT_EQ(avatar->pixelAt(70, 0), (Rgba{0, 160, 0, 255}));
    EXPECT_EQ(avatar->pixelAt(70, 139), (Rgba{0, 160, 0, 255}));

    // Saved, it goes to the avatar service.
    save();
    ASSERT_TRUE(web.waitPath(peers::AvatarRoutes::kPath));
}
