// Face codes: the splitter, display form to server form and back, special faces.
#include "core/config/FaceSpecial.h"
#include "core/config/PFace.h"
#include "core/offchat/OffChatFaceCodes.h"
#include "core/session/UserStatus.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace {

// Checks how text is split around face codes and how the codes are translated between display and
// server form. Splitting depends on the text alone, whereas the translations look codes up in
// tables held by the global UserStatus. The fixture refills those tables before each test, so a
// test may shorten the face list without affecting the next one.
struct SplitCase {
    const char* name;
    std::string text;
    std::vector<std::string> pieces;
};

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

// Joined together, the pieces give the input again. Text after a code is a piece even when empty,
// so a lone code yields two pieces, while empty input yields none.
TEST_P(SplitTest, Pieces) {
    std::vector<std::string> pieces;
    OffChatFaceCodes::getImageRange(GetParam().text, pieces);
    EXPECT_EQ(pieces, GetParam().pieces);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitTest,
                         ::testing::Values(SplitCase{"oneCode", "[/微笑]", {"[/微笑]", ""}},
                                           SplitCase{"letterCodeLetter", "a[/微笑]b", {"a", "[/微笑]", "b"}},
                                           SplitCase{"openWithoutClose", "a[/微笑b", {"a[/微笑b"}},
                                           SplitCase{"closeBeforeOpen", "a]b[/x]c", {"a]b", "[/x]", "c"}},
                                           SplitCase{"plain", "abc", {"abc"}}, SplitCase{"empty", "", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FaceCodesTest : ::testing::Test {
    std::shared_ptr<UserStatus> status = UserStatus::getGlobalUserStatus();

    void SetUp() override {
        // The bundle's faces: 1 to 82 without 67, each with its picture.
        std::vector<std::shared_ptr<PFace>> faces;
        platform::Value pictures(platform::Value::Dictionary{});
        for (int n = 1; n <= 82; ++n) {
            // The gap shifts later faces by one place: 81 records are listed, and face 68 sits at
            // index 66 instead of 67.
            if (n == 67) continue;
            auto face = std::make_shared<PFace>();
            face->fp = fmt::format("{}@2x.png", n);
            face->fn = fmt::format("face{}", n);
            // The number is padded to two digits, so face 5 gets /[MRF_100005.
            face->hk = fmt::format("/[MRF_1000{:02}", n);
            pictures.set(*face->hk, *face->fp);
            faces.push_back(face);
        }
        status->setFaces(faces);
        status->setDicFacesMap(pictures);
        // Code 99 has a name but no picture, so it can only be shown as text.
        status->setDicNoImageFacesMap(platform::Value::dictionary({{"/[MRF_100099", "神秘"}}));
        std::vector<std::shared_ptr<FaceSpecial>> special;
        for (auto [hk, cn] : {std::pair{"/{GZ", "[鼓掌]"}, std::pair{"/{A+B", "[加]"}}) {
            auto face = std::make_shared<FaceSpecial>();
            face->hk = hk;
            face->cn = cn;
            special.push_back(face);
        }
        status->setFacesname(special);
        status->setDicFaceSpecialMap(platform::Value::dictionary({{"/{GZ", "[鼓掌]"}, {"/{A+B", "[加]"}}));
    }
};

TEST_F(FaceCodesTest, DisplayToServerFormByFaceNumber) {
    const std::string code68 = OffChatFaceCodes::codeForFaceNumber("68");
    const std::string code66 = OffChatFaceCodes::codeForFaceNumber("66");
    ASSERT_FALSE(code68.empty());
    // An empty code would make the last check below pass without testing anything.
    ASSERT_FALSE(code66.empty());
    // 68 takes the 67th record (face 68 itself, as 67 does not exist); 66 the 66th.
    EXPECT_EQ(OffChatFaceCodes::toServerForm("a" + code68 + "b" + code68), "a/[MRF_100068b/[MRF_100068");
    EXPECT_EQ(OffChatFaceCodes::toServerForm(code66), "/[MRF_100066");
    EXPECT_EQ(OffChatFaceCodes::toServerForm("[/nothing]x"), "[/nothing]x");
    // Beyond the face list the code stays.
    status->setFaces({status->faces().begin(), status->faces().begin() + 10});
    // Only ten records are left, so the 66th cannot be looked up.
    EXPECT_EQ(OffChatFaceCodes::toServerForm(code66), code66);
}

TEST_F(FaceCodesTest, ServerToDisplayForm) {
    const std::string code12 = OffChatFaceCodes::codeForFaceNumber("12");
    ASSERT_FALSE(code12.empty());
    // Codes match regardless of letter case.
    EXPECT_EQ(OffChatFaceCodes::convertMessage("x/[MRF_100012y/[mrf_100012"), "x" + code12 + "y" + code12);
    EXPECT_EQ(OffChatFaceCodes::convertMessage("/[MRF_100099!"), "[神秘]!");
    // 88 is in neither the picture table nor the name table, so the code stays as it came.
    EXPECT_EQ(OffChatFaceCodes::convertMessage("/[MRF_100088"), "/[MRF_100088");
    // The plus sign must be matched literally: read as a pattern, A+B would also match the AAB at
    // the end.
    EXPECT_EQ(OffChatFaceCodes::convertMessage("good /{gz /{A+B /{AAB"), "good [鼓掌] [加] /{AAB");
    // Without tables to look in, the text comes back unchanged.
    EXPECT_EQ(OffChatFaceCodes::formatFace2Html("/[MRF_100012", platform::Value(), platform::Value()), "/[MRF_100012");
}

}  // namespace
