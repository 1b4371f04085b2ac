// The bubble content layout and the chat row cell.
#include "shell/ScreenTestSupport.h"

#include "core/offchat/OffChatFaceCodes.h"
#include "offmsg/views/OffChatFaicalView.h"
#include "offmsg/views/OffChatMessageCell.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"

using namespace platform::ui;

namespace {

// Builds message texts out of face codes. faces(3) joins the codes of faces 1, 2 and 3 with
// nothing between them, so the layout itself has to find where each code ends.
struct BubbleTest : ScreenTest {
    std::string face(int number) { return OffChatFaceCodes::codeForFaceNumber(std::to_string(number)); }
    std::string faces(int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += face(1 + i);
        return text;
    }
};

// Each character gets a label of its own. The view's height leaves out the last line, so a single
// line gives 0 and two lines give 18. The last argument 1 asks for the bubble's layout, with black
// text and the view moved to {15, 1}; the preview test below passes 0.
TEST_F(BubbleTest, ThreeLettersLieOnOneLineOfHeightZero) {
    auto view = OffChatFaicalView::make();
    view->assembleMessageAtIndex("abc", 0, 1);
    ASSERT_EQ(view->subviews().size(), 3u);
    EXPECT_EQ(view->frame().origin, (Point{15, 1}));
    EXPECT_EQ(view->frame().size.height, 0);
    for (size_t i = 0; i < 3; ++i) {
        auto label = std::dynamic_pointer_cast<Label>(view->subviews()[i]);
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), std::string(1, static_cast<char>('a' + i)));
        EXPECT_EQ(label->frame().origin.y, 0);
        EXPECT_EQ(label->textColor(), Color::blackColor());
    }
    EXPECT_GT(view->subviews()[1]->frame().origin.x, 0);
}

// A blank is a character like any other: its label takes its width, so the words on both sides
// of it stay apart.
TEST_F(BubbleTest, BlanksKeepTheWordsApart) {
    // The texts hold a single blank, two blanks in a row, a blank between Chinese characters and a
    // full-width blank.
    for (const std::string text : {"hello xiaohong", "a  b", "你 好", "好　吗"}) {
        SCOPED_TRACE(text);
        auto view = OffChatFaicalView::make();
        view->assembleMessageAtIndex(text, 0, 1);
        double x = 0;
        for (const auto& item : view->subviews()) {
            auto label = std::dynamic_pointer_cast<Label>(item);
            ASSERT_TRUE(label);
            SCOPED_TRACE(label->text());
            // Each label must start exactly where the one before it ended, the first at 0. A blank
            // that was skipped or had no width would break this chain or the width check.
            EXPECT_EQ(label->frame().origin.x, x);
            EXPECT_GT(label->frame().size.width, 0);
            x = label->frame().maxX();
        }
        EXPECT_EQ(view->frame().size.width, x);
    }
}

// A face is 18 wide, so the ninth starts at 8 * 18 = 144 and ends at 162, the width of the
// unwrapped view. The tenth starts a second line at {0, 18}. Once wrapped, the view reports a
// width of 150, not the 162 its first line takes up.
TEST_F(BubbleTest, NineFacesStayOnOneLineATenthWraps) {
    auto nine = OffChatFaicalView::make();
    nine->assembleMessageAtIndex(faces(9), 0, 1);
    ASSERT_EQ(nine->subviews().size(), 9u);
    EXPECT_EQ(nine->subviews()[8]->frame().origin.x, 144);
    EXPECT_EQ(nine->frame().size, (Size{162, 0}));
    auto face12 = std::dynamic_pointer_cast<ImageView>(nine->subviews()[0]);
    ASSERT_TRUE(face12 && face12->image());
    EXPECT_EQ(face12->frame().size, (Size{18, 18}));

    auto ten = OffChatFaicalView::make();
    ten->assembleMessageAtIndex(faces(10), 0, 1);
    EXPECT_EQ(ten->frame().size, (Size{150, 18}));
    EXPECT_EQ(ten->subviews()[9]->frame().origin, (Point{0, 18}));
}

// With 0 as the last argument, faces ten to twelve get no view at all, and the frame given to
// make() stays as it was. The text colour differs from the bubble's black.
TEST_F(BubbleTest, APreviewShowsItsFirstLineOnly) {
    auto view = OffChatFaicalView::make({{1, 2}, {3, 4}});
    view->assembleMessageAtIndex(faces(12), 0, 0);
    EXPECT_EQ(view->subviews().size(), 9u);
    EXPECT_EQ(view->frame(), (Rect{{1, 2}, {3, 4}}));
    auto text = OffChatFaicalView::make();
    text->assembleMessageAtIndex("ab", 0, 0);
    auto label = std::dynamic_pointer_cast<Label>(text->subviews()[0]);
    ASSERT_TRUE(label);
    EXPECT_NE(label->textColor(), Color::blackColor());
}

// One message and the look expected of its row. `bubble` is the start of the image's name, and
// `mark` tells whether the not-sent picture is visible.
struct CellCase {
    const char* name;
    int fromType;
    int fromsex;
    int sendType;
    const char* bubble;
    bool spinning;
    bool mark;
};

class CellTest : public BubbleTest, public ::testing::WithParamInterface<CellCase> {};

// Lays one message out through the cell's setters and checks the result after setState().
TEST_P(CellTest, BubbleSpinnerAndMark) {
    const auto& c = GetParam();
    auto message = std::make_shared<BriskoChatMessage>();
    message->fromType = c.fromType;
    message->fromsex = c.fromsex;
    message->sendType = c.sendType;
    message->date = "2024-06-01 12:30:00";
    auto cell = OffChatMessageCell::initWithStyleReuseIdentifier(TableViewCellStyle::Default, "MessageCell");
    cell->setMessage(message);
    cell->setViewFrame({{80, 35}, {100, 18}});
    cell->setAvatarUrl("");
    cell->setState(1);
    EXPECT_EQ(cell->dataLabel()->text(), "2024-06-01 12:30:00");
    const auto& bubble = cell->bubbleImageView();
    ASSERT_TRUE(bubble->image());
    // rfind with position 0 finds the text only at the very start, so this compares a prefix.
    EXPECT_EQ(bubble->image()->name().rfind(c.bubble, 0), 0u) << bubble->image()->name();
    EXPECT_EQ(bubble->image()->leftCapWidth(), 20);
    EXPECT_EQ(bubble->image()->topCapHeight(), 14);
    // The content frame set above is {80, 35} by 100 x 18. The bubble starts 9 higher and is 30
    // wider and 18 taller; it begins 8 to the left of the content for an own message (72) and 15
    // for a partner's (65).
    EXPECT_EQ(bubble->frame(), (Rect{{c.fromType == 0 ? 72.0 : 65.0, 26}, {130, 36}}));
    EXPECT_EQ(cell->indicatorView()->isAnimating(), c.spinning);
    EXPECT_EQ(!cell->msgNotSendImageView()->isHidden(), c.mark);
}

// In the own rows (fromType 0) sendType 1 spins, 2 shows the mark and 0 shows neither, and the
// bubble stays the same for each fromsex used. In the partner rows fromsex picks the bubble: 3
// gives the yellow one, 1 the blue one. The first member becomes part of the test's name, so it
// must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(Cases, CellTest,
                         ::testing::Values(CellCase{"ownSending", 0, 5, 1, "GreySelf", true, false},
                                           CellCase{"ownFailed", 0, 6, 2, "GreySelf", false, true},
                                           CellCase{"ownDelivered", 0, 4, 0, "GreySelf", false, false},
                                           CellCase{"partnerGift", 1, 3, 0, "Yellow", false, false},
                                           CellCase{"partnerText", 1, 1, 0, "chatBubbleBlue", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The extra view is added after the content view and so lies above it. The front of the subview
// list is the rearmost view, which the content view has to be once editing is on.
TEST_F(BubbleTest, DeleteModeSendsTheContentViewBack) {
    auto cell = OffChatMessageCell::initWithStyleReuseIdentifier(TableViewCellStyle::Default, "MessageCell");
    cell->addSubview(View::make());
    cell->setEditingAnimated(true, false);
    EXPECT_EQ(cell->subviews().front(), cell->contentView());
}

}  // namespace
