// The follow query and the profile screen's follow button against the loopback follow page,
// which decodes the query back.
#include "ProfileTestSupport.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/Md5.h"

using namespace platform::ui;

// Follows a follow request from its parts to its effect: a number gives a digit, the digit goes
// into the password digest and again into the Base64 text, and the escaped text becomes the
// address. The first tests call FollowRequest directly with a fixed digit or number source and let
// the peer's decoder undo the steps. The last two press the profile's button and compare the toast
// with the follows the service holds, for which the members' passwords set here must match.
struct FollowRequestTest : ProfileTest {
    FollowRequestTest() {
        concerns.setMember({"10086", "alice", "小明", "", "secret"});
        concerns.setMember({"20001", "hong", "小红", "", "pw2"});
    }
};

TEST_F(FollowRequestTest, DigestCarriesTheDigitTwice) {
    for (const std::string& password : std::vector<std::string>{"", "a", "secret", std::string(200, 'x'), "密码"}) {
        SCOPED_TRACE(password);
        for (int digit : {0, 4, 8}) {
            const std::string hp = FollowRequest::passwordDigest(password, digit);
            // 32 hex digits plus the digit twice. It stands after the 3rd and the 12th hex digit,
            // so at indexes 3 and 13.
            ASSERT_EQ(hp.size(), 34u);
            EXPECT_EQ(hp[3], '0' + digit);
            EXPECT_EQ(hp[13], '0' + digit);
            // Cuts both digits out again: 3 + 9 + 20 characters are the plain MD5.
            EXPECT_EQ(hp.substr(0, 3) + hp.substr(4, 9) + hp.substr(14), platform::md5LowerHex(password));
        }
    }
}

TEST_F(FollowRequestTest, DigitComesFromTheSourceModuloNine) {
    // 13 % 9 is 4 and 4294967295 % 9 is 3. The largest value also guards the unsigned arithmetic:
    // as a signed number it would be -1 and leave a negative remainder.
    for (const auto& [number, digit] :
         std::vector<std::pair<uint32_t, int>>{{0, 0}, {13, 4}, {8, 8}, {4294967295u, 3}}) {
        FollowRequest::setNumberSource([n = number] { return n; });
        EXPECT_EQ(FollowRequest::nextDigit(), digit) << number;
    }
    // Without a source of its own the class draws the numbers itself, so only the range can be
    // checked.
    FollowRequest::setNumberSource(nullptr);
    for (int i = 0; i < 50; ++i) {
        const int d = FollowRequest::nextDigit();
        EXPECT_TRUE(d >= 0 && d <= 8);
    }
}

TEST_F(FollowRequestTest, PeerDecodesTheQueryBack) {
    const std::string url = FollowRequest::address("10086", "20001", "secret", false, 5);
    ASSERT_EQ(url.rfind(web.baseUrl() + "user/Concern.aspx?url=", 0), 0u);
    // Everything after "url=" is the value only because a follow has no further parameter; a
    // cancel adds "&action=cancel" behind it.
    const auto decoded = peers::ConcernRoutes::decode(url.substr(url.find("url=") + 4));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->digit, 5);
    EXPECT_EQ(decoded->uid, "10086");
    EXPECT_EQ(decoded->tuid, "20001");
    EXPECT_EQ(decoded->digest, platform::md5LowerHex("secret"));
    EXPECT_EQ(decoded->hp, FollowRequest::passwordDigest("secret", 5));
    // The Base64 text carries the same digit after its 3rd and 12th characters.
    const std::string v = FollowRequest::plainValue("10086", "20001", "secret", 5);
    EXPECT_EQ(v[3], '5');
    EXPECT_EQ(v[13], '5');
    // The order matters: the digest gets its digits before the encoding, the Base64 text gets its
    // own afterwards. The decoder has taken the outer pair out here, while the inner pair is still
    // in the digest.
    EXPECT_EQ(platform::base64Decode(decoded->base64),
              "uid=10086&tuid=20001&pwd=" + FollowRequest::passwordDigest("secret", 5));
    EXPECT_EQ(FollowRequest::address("10086", "20001", "secret", true, 5), url + "&action=cancel");
}

TEST_F(FollowRequestTest, LongIdsBreakTheBase64OnceAsEscapedCrLf) {
    // 8-digit ids make 65 bytes of plain text: one CR LF after the 64th Base64 character.
    const std::string v = FollowRequest::plainValue("12345678", "87654321", "pw", 2);
    const size_t crlf = v.find("\r\n");
    ASSERT_NE(crlf, std::string::npos);
    EXPECT_EQ(crlf, 64u + 2);  // the two digits stand before it
    // 65 bytes make 88 Base64 characters, 64 before the break and 24 after it, so no second break
    // is due.
    EXPECT_EQ(v.find("\r\n", crlf + 1), std::string::npos);
    const std::string url = FollowRequest::address("12345678", "87654321", "pw", false, 2);
    const std::string value = url.substr(url.find("url=") + 4);
    EXPECT_EQ(value.find("%0D%0A"), value.rfind("%0D%0A"));
    // Needed beside the check above, which would also hold if no break were found at all.
    EXPECT_NE(value.find("%0D%0A"), std::string::npos);
    EXPECT_EQ(value.find_first_of("\r\n "), std::string::npos);
    const auto decoded = peers::ConcernRoutes::decode(value);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->uid, "12345678");
    EXPECT_EQ(decoded->tuid, "87654321");
}

TEST_F(FollowRequestTest, ProfileFollowButtonFollowsAndReloads) {
    peers::UserRoutes::User shown{"20001", 2, 3, "", "小红"};
    shown.loginName = "hong";
    users.setUser(shown);
    signIn("10086");
    FollowRequest::setNumberSource([] { return 7u; });
    openLoaded("20001", "10086", false);
    ASSERT_EQ(screen->rightBtnType(), 1);
    EXPECT_EQ(imageName(screen->rightBtn()), "personInfoFollowBtn.png");

    UiTesting::tap(screen->rightBtn());
    ASSERT_TRUE(waitToast(PersonalInfo::kFollowed));
    EXPECT_TRUE(concerns.isFollowing("10086", "20001"));
    const auto sent = web.waitPath(peers::ConcernRoutes::kConcernPath);
    ASSERT_TRUE(sent);
    EXPECT_FALSE(sent->queryValue("action"));
    // The raw value is taken because decode() expects the text still escaped, as it stands in the
    // address.
    const auto decoded = peers::ConcernRoutes::decode(*peers::ConcernRoutes::rawValue(sent->rawQuery, "url"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->digit, 7);
    // The profile is loaded again and shows the new state.
    EXPECT_TRUE(web.waitPath(peers::UserRoutes::kUserInfoPath, std::chrono::seconds(10), 1));
    ASSERT_TRUE(waitIndicatorGone());

    // A refusal.
    concerns.setConcernReply(R"({"code":"A40001"})");
    UiTesting::tap(screen->rightBtn());
    EXPECT_TRUE(waitToast(PersonalInfo::kFollowFailed));
    // Otherwise the next wait could be met by the toast of the first refusal.
    dismissToasts();
    concerns.setConcernReply("<html>oops</html>");
    UiTesting::tap(screen->rightBtn());
    EXPECT_TRUE(waitToast(PersonalInfo::kFollowFailed));
}

TEST_F(FollowRequestTest, WrongPasswordIsRefusedByThePeer) {
    peers::UserRoutes::User shown{"20001", 2, 3, "", "小红"};
    shown.loginName = "hong";
    users.setUser(shown);
    // The service knows "secret" for alice, so the digest sent does not match.
    signIn("10086", "alice", "not-the-password");
    openLoaded("20001", "10086", false);
    UiTesting::tap(screen->rightBtn());
    ASSERT_TRUE(waitToast(PersonalInfo::kFollowFailed));
    // Checked after the toast, when the service has already answered.
    EXPECT_FALSE(concerns.isFollowing("10086", "20001"));
}
