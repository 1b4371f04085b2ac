#include "platform/ui/controls/Label.h"
#include "platform/ui/text/TextMetrics.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

struct MeasureCase {
    const char* text;
    double fontSize;
    double width;
    LineBreakMode mode;
    double expectWidth;
    double expectHeight;
};

TEST(TextMetrics, MeasuresCjkAsciiAndMixedText) {
    const MeasureCase cases[] = {
        {"", 14, 1000, LineBreakMode::WordWrapping, 0, 0},
        {"abcd", 10, 1000, LineBreakMode::WordWrapping, 20, 12},    // half the size each
        {"中文字", 10, 1000, LineBreakMode::WordWrapping, 30, 12},  // CJK: the full size
        {"ＡＢ", 10, 1000, LineBreakMode::WordWrapping, 20, 12},    // full-width forms
        {"a中b", 14, 1000, LineBreakMode::WordWrapping, 28, 16.8},
        {"ab\ncd", 10, 1000, LineBreakMode::WordWrapping, 10, 24},      // explicit line break
        {"中中中中中", 14, 42, LineBreakMode::CharWrapping, 42, 33.6},  // 3 + 2 per line
        {"aaaa bbbb", 10, 30, LineBreakMode::WordWrapping, 20, 24},     // the blank hangs
        {"aaaa bbbb", 10, 30, LineBreakMode::CharWrapping, 30, 24},     // "aaaa b" / "bbb"
        {"aaaaaaaaaa", 10, 20, LineBreakMode::WordWrapping, 20, 36},    // long word broken
        {"hi 中文", 10, 20, LineBreakMode::WordWrapping, 20, 24},       // CJK breaks alone
    };
    for (const auto& c : cases) {
        const Size s = TextMetrics::measure(c.text, Font::systemFontOfSize(c.fontSize), {c.width, 1e9}, c.mode);
        EXPECT_DOUBLE_EQ(s.width, c.expectWidth) << c.text << " in " << c.width;
        EXPECT_NEAR(s.height, c.expectHeight, 1e-9) << c.text << " in " << c.width;
    }
}

TEST(TextMetrics, WrapsByWordAndByCharacter) {
    const Font f = Font::systemFontOfSize(10);
    using Lines = std::vector<std::string>;
    EXPECT_EQ(TextMetrics::lines("the quick brown fox", f, 50, LineBreakMode::WordWrapping),
              (Lines{"the quick", "brown fox"}));
    EXPECT_EQ(TextMetrics::lines("the quick brown fox", f, 50, LineBreakMode::CharWrapping),
              (Lines{"the quick ", "brown fox"}));
    EXPECT_EQ(TextMetrics::lines("你好世界再见", f, 25, LineBreakMode::WordWrapping), (Lines{"你好", "世界", "再见"}));
    EXPECT_EQ(TextMetrics::lines("ok你好", f, 25, LineBreakMode::WordWrapping), (Lines{"ok你", "好"}));
    EXPECT_EQ(TextMetrics::lines("abc\n\ndef", f, 100, LineBreakMode::WordWrapping), (Lines{"abc", "", "def"}));
    // A carriage return breaks a line too; with a line feed after it, once.
    EXPECT_EQ(TextMetrics::lines("a\r\nb\rc\n\r\nd", f, 100, LineBreakMode::WordWrapping),
              (Lines{"a", "b", "c", "", "d"}));
    EXPECT_EQ(TextMetrics::widthOf("ab\r\n", f), TextMetrics::widthOf("ab", f));
    EXPECT_EQ(TextMetrics::lines("abcdef", f, 0, LineBreakMode::WordWrapping), (Lines{"a", "b", "c", "d", "e", "f"}));
    // Blanks that open a paragraph indent it; those at a wrapped line's start are dropped.
    EXPECT_EQ(TextMetrics::lines("  ab cd", f, 100, LineBreakMode::WordWrapping), (Lines{"  ab cd"}));
    EXPECT_EQ(TextMetrics::lines("  ab cd", f, 20, LineBreakMode::WordWrapping), (Lines{"  ab", "cd"}));
    EXPECT_EQ(TextMetrics::lines("ab\n  cd", f, 100, LineBreakMode::WordWrapping), (Lines{"ab", "  cd"}));
    EXPECT_EQ(TextMetrics::widthOf("   热门", f), 35);
    // A line limit stops the layout early.
    EXPECT_EQ(TextMetrics::lines("a b c d", f, 5, LineBreakMode::WordWrapping, 2), (Lines{"a", "b"}));
}

// No line starts with a closing mark or ends with an opening one, whichever way it wraps:
// the mark goes down with the character before it, or takes the one after it along.
TEST(TextMetrics, KeepsPunctuationOffTheWrongEndOfALine) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* text;
        double width;  // at 10 points: three CJK characters in 30
        Lines expected;
    };
    const Case cases[] = {
        {"你好啊，世界", 30, {"你好", "啊，世", "界"}},
        {"你好啊。", 30, {"你好", "啊。"}},
        {"他说（你好）", 30, {"他说", "（你", "好）"}},
        {"你好（世界）", 30, {"你好", "（世", "界）"}},
        {"好的」，走吧", 30, {"好", "的」，", "走吧"}},
        {"你好啊, ok", 30, {"你好", "啊, ok"}},
        {"，，，，", 20, {"，，", "，，"}},  // nothing but marks: broken where the line is full
        {"你好世界", 30, {"你好世", "界"}},  // no mark: as before
    };
    for (const auto mode : {LineBreakMode::WordWrapping, LineBreakMode::CharWrapping}) {
        for (const Case& c : cases) {
            const Lines lines = TextMetrics::lines(c.text, Font::systemFontOfSize(10), c.width, mode);
            EXPECT_EQ(lines, c.expected) << c.text << (mode == LineBreakMode::CharWrapping ? " by character" : "");
        }
    }
    EXPECT_TRUE(TextMetrics::isClosingPunctuation(U'，'));
    EXPECT_TRUE(TextMetrics::isOpeningPunctuation(U'“'));
    EXPECT_FALSE(TextMetrics::isClosingPunctuation(U'好'));
}

TEST(TextMetrics, HeightLimitAndLegacyRounding) {
    const Font f = Font::systemFontOfSize(14);  // lines of 16.8
    // Ten CJK characters in 70 points: 5 per line, two lines; a 20-point box keeps one.
    EXPECT_NEAR(TextMetrics::measure("一二三四五六七八九十", f, {70, 1000}, LineBreakMode::CharWrapping).height, 33.6,
                1e-9);
    EXPECT_NEAR(TextMetrics::measure("一二三四五六七八九十", f, {70, 20}, LineBreakMode::CharWrapping).height, 16.8,
                1e-9);
    EXPECT_EQ(TextMetrics::sizeWithFontConstrainedToSizeLineBreakMode("一二三四五六七八九十", f, {70, 1000},
                                                                      LineBreakMode::CharWrapping),
              (Size{70, 34}));
    EXPECT_EQ(TextMetrics::sizeWithFont("abc", f), (Size{21, 17}));
    EXPECT_EQ(TextMetrics::boundingRectWithSize("abc", f, {100, 100}).size, (Size{21, 16.8}));
}

TEST(TextMetrics, MalformedUtf8IsMeasuredNotRejected) {
    const std::string bad = std::string("a") + char(0xE4) + char(0xB8) + "b" + char(0xFF);
    const Size s = TextMetrics::measure(bad, Font::systemFontOfSize(10), {1000, 1000}, LineBreakMode::WordWrapping);
    EXPECT_DOUBLE_EQ(s.width, 25);  // five units of half width: a, two lone bytes, b, one stray byte
}

TEST(TextMetrics, LabelFitsItsLines) {
    auto label = Label::make({0, 0, 60, 20});
    label->setFont(Font::systemFontOfSize(12));
    label->setText("消息一二三四五六");
    label->setNumberOfLines(0);
    label->setLineBreakMode(LineBreakMode::CharWrapping);
    EXPECT_EQ(label->displayedLines(), (std::vector<std::string>{"消息一二三", "四五六"}));
    EXPECT_EQ(label->sizeThatFits({60, 0}), (Size{60, 29}));
    label->setNumberOfLines(1);
    EXPECT_EQ(label->sizeThatFits({60, 0}), (Size{96, 15}));
}

// A line too wide for its width, as a label shows it in each break mode: "…" (the size wide)
// in place of what does not fit in the truncating modes, cut after what fits otherwise.
TEST(TextMetrics, ALineTooWideIsShortenedAsItsModeSays) {
    struct Case {
        const char* line;
        double width;
        LineBreakMode mode;
        const char* shown;
    };
    const Case cases[] = {
        {"一二三四五", 50, LineBreakMode::TruncatingTail, "一二三四五"},  // fits exactly: whole
        {"一二三四五", 49, LineBreakMode::TruncatingTail, "一二三…"},
        {"一二三四五", 39, LineBreakMode::TruncatingTail, "一二…"},
        {"abcdefgh", 25, LineBreakMode::TruncatingTail, "abc…"},
        {"ab cdefgh", 30, LineBreakMode::TruncatingTail, "ab c…"},
        {"ab  cdefgh", 25, LineBreakMode::TruncatingTail, "ab…"},  // no blank before the mark
        {"一二三四五", 45, LineBreakMode::TruncatingHead, "…三四五"},
        {"一二三四五", 45, LineBreakMode::TruncatingMiddle, "一…四五"},
        {"一二三四五", 45, LineBreakMode::Clipping, "一二三四"},
        {"一二三四五", 45, LineBreakMode::CharWrapping, "一二三四"},
        {"ab cd efgh", 40, LineBreakMode::WordWrapping, "ab cd"},
        {"一二三四五", 4, LineBreakMode::TruncatingTail, ""},  // not even the mark fits
        {"一二三四五", 0, LineBreakMode::TruncatingTail, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextMetrics::fitLine(c.line, Font::systemFontOfSize(10), c.width, c.mode), c.shown)
            << c.line << " in " << c.width << ", mode " << static_cast<int>(c.mode);
}

// The lines a label shows: one line is the first line of the text fitted to the width; the
// last of limited lines ends in "…" when the text goes on; a label of any number of lines wraps.
TEST(TextMetrics, ShownLinesEndInAnEllipsisWhereTheTextGoesOn) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* text;
        double width;
        LineBreakMode mode;
        size_t maxLines;
        Lines shown;
    };
    const Case cases[] = {
        {"一二三四五六", 45, LineBreakMode::TruncatingTail, 1, {"一二三…"}},
        {"一二三\n四五六", 45, LineBreakMode::TruncatingTail, 1, {"一二三"}},
        {"一二三四五六七八九十", 40, LineBreakMode::TruncatingTail, 2, {"一二三四", "五六七…"}},
        {"一二三四五六七八", 40, LineBreakMode::TruncatingTail, 2, {"一二三四", "五六七八"}},  // ends there
        {"一二三四五六七八\n", 40, LineBreakMode::TruncatingTail, 2, {"一二三四", "五六七八"}},
        {"一二三四\n五六\n七", 40, LineBreakMode::TruncatingTail, 2, {"一二三四", "五六…"}},
        {"一二三四五六七八九十", 40, LineBreakMode::WordWrapping, 2, {"一二三四", "五六七八"}},
        {"一二三四五六七八九十", 40, LineBreakMode::TruncatingTail, 0, {"一二三四", "五六七八", "九十"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextMetrics::shownLines(c.text, Font::systemFontOfSize(10), c.width, c.mode, c.maxLines), c.shown)
            << c.text << " in " << c.width << ", " << c.maxLines << " lines";
}

// A label draws its text shortened but keeps it whole; the whole lines are still there to be
// measured.
TEST(TextMetrics, ALabelShortensWhatItShowsNotItsText) {
    auto label = Label::make({0, 0, 150, 18});
    label->setFont(Font::systemFontOfSize(13));
    label->setText("欢迎使用corvina，祝您玩得开心");
    EXPECT_EQ(label->displayedLines(), (std::vector<std::string>{"欢迎使用corvina，祝您…"}));
    EXPECT_EQ(label->text(), "欢迎使用corvina，祝您玩得开心");
    EXPECT_EQ(label->textLines(), (std::vector<std::string>{"欢迎使用corvina，祝您玩得开心"}));
    label->setLineBreakMode(LineBreakMode::TruncatingHead);
    EXPECT_EQ(label->displayedLines(), (std::vector<std::string>{"…corvina，祝您玩得开心"}));
    label->setFrame({0, 0, 200, 18});
    EXPECT_EQ(label->displayedLines(), (std::vector<std::string>{"欢迎使用corvina，祝您玩得开心"}));
}

}  // namespace
