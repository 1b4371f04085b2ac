// The self-contained recording panel: silence commits only after 3 s, loud input stops at
// 20 s, the meter samples, cancelling, and its size rule.

#include "debate/views/VoiceRecorderView.h"
#include "platform/foundation/Paths.h"
#include "platform/media/AudioSession.h"
#include "platform/media/ToneCaptureSource.h"
#include "shell/ScreenTestSupport.h"

using namespace platform::ui;
using namespace platform::media;

namespace {

// Runs the recording panel on a generated tone and counts what its delegate is told. The fixture
// owns panel and delegate and connects them before any recording; start() then installs a tone of
// the wanted amplitude, so the level the panel meters is known. Tests move time with advance() and
// compare the commits, the cancels, the meter samples and whether the recorder still runs.
class PanelOwner : public VoiceRecorderViewDelegate {
public:
    void voiceRecorderViewDidFinishRecordingFilePathSeconds(VoiceRecorderView&, const std::string& p,
                                                            float s) override {
        path = p;
        seconds = s;
        ++commits;
    }
    void voiceRecordCancelledByUser(VoiceRecorderView&) override { ++cancels; }
    std::string path;
    float seconds = 0;
    int commits = 0;
    int cancels = 0;
};

}  // namespace

struct VoiceRecorderViewTest : ScreenTest {
    std::shared_ptr<PanelOwner> owner = std::make_shared<PanelOwner>();
    std::shared_ptr<VoiceRecorderView> panel = VoiceRecorderView::initWithFrame({0, 0, 320, 480});
    std::string path = (platform::paths::documents() / "panel.caf").string();

    VoiceRecorderViewTest() {
        AudioSession::sharedInstance().reset();
        panel->setDelegate(owner);
    }
    // The capture factory is shared by the whole process, so the tone is taken out for the tests
    // that follow.
    ~VoiceRecorderViewTest() override { AudioCaptureSource::setFactory(nullptr); }

    // The tone has to be installed before the panel starts, or recording would begin on another
    // source. A failed ASSERT in this helper ends the helper, not the calling test.
    void start(double amplitude) {
        ToneCaptureSource::install(1000, amplitude);
        panel->startForFilePath(path);
        ASSERT_TRUE(panel->recorder());
    }
};

TEST_F(VoiceRecorderViewTest, SilenceCommitsOnlyAfterThreeSeconds) {
    EXPECT_DOUBLE_EQ(panel->alpha(), 0);
    start(0);
    EXPECT_DOUBLE_EQ(panel->alpha(), 1);
    advance(3.0);
    // The limit is exclusive: at exactly 3.0 s nothing is committed, and the step to 3.1 s brings
    // the commit.
    EXPECT_EQ(owner->commits, 0);
    EXPECT_EQ(panel->soundMeters().back(), -160);
    advance(0.1);
    EXPECT_EQ(owner->commits, 1);
    EXPECT_EQ(owner->path, path);
    EXPECT_GT(owner->seconds, 3.0f);
    EXPECT_LT(owner->seconds, 3.1f);
    EXPECT_DOUBLE_EQ(panel->alpha(), 0);
    EXPECT_FALSE(panel->isMetering());
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(VoiceRecorderViewTest, LoudInputStopsAtTwentySeconds) {
    start(0.5);
    advance(19.9);
    EXPECT_TRUE(panel->recorder()->isRecording());
    EXPECT_GT(panel->soundMeters()[0], -20);  // every sample is loud by now
    advance(0.2);
    EXPECT_FALSE(panel->recorder()->isRecording());
    EXPECT_FALSE(panel->isMetering());
    // Reaching the length limit stops recording and metering but commits nothing, unlike the end
    // by silence.
    EXPECT_EQ(owner->commits, 0);
}

TEST_F(VoiceRecorderViewTest, CancelTellsTheOwnerAndKeepsTheFile) {
    start(0.5);
    advance(1);
    panel->setCancelButtonTitle("不录了");
    EXPECT_EQ(panel->cancelButton()->titleForState(ControlStates::Normal), "不录了");
    panel->cancelButton()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(owner->cancels, 1);
    EXPECT_EQ(owner->commits, 0);
    EXPECT_FALSE(panel->recorder()->isRecording());
    // The recording stays on disk after a cancel, so the panel does not clean up the path it was
    // given.
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(VoiceRecorderViewTest, SizeFollowsTheDetailText) {
    auto view = VoiceRecorderView::initWithTitleDetailIcon("标题", "说明", nullptr);
    EXPECT_EQ(view->frame().size, (Size{300, 98}));
    view->setDetail(std::string(60, 'x'));  // three 14-point lines in 180 points
    // The sum is 129. A single line would come to 95, so the 98 seen for short and empty text acts
    // as a minimum height.
    EXPECT_DOUBLE_EQ(view->frame().size.height, 3 * 17 + 78);
    view->setDetail("");
    EXPECT_DOUBLE_EQ(view->frame().size.height, 98);
    view->layoutIfNeeded();
    // The button's y comes to 134. The numbers fit a block 270 high centred on the 98-high panel,
    // since (98 - 270) / 2 is -86, with the 50-high button at its foot.
    EXPECT_EQ(view->cancelButton()->frame(), (Rect{15, -86 + 270 - 50, 270, 50}));
    EXPECT_EQ(VoiceRecorderView::initWithWidth(200)->frame().size, (Size{200, 98}));
}
