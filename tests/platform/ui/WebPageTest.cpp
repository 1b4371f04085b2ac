/*
 * Loads HTML strings into a web view, runs the main loop until loading ends, and then checks the
 * page through its shown text, height, text frames, links, script results and rendered pixels.
 * Scripts evaluated after the load write more HTML, which the page keeps as separate blocks: plain
 * inline lines are laid out directly, others by litehtml. Several tests hold such a page against a
 * reference page with the same content and expect equal geometry and pixels. Tap tests use a
 * delegate that records and refuses requests, so one page can take several taps. Picture tests
 * depend on the shared web image cache being emptied between rounds.
 */
#include "UiTestSupport.h"
#include "support/Wait.h"

#include "peers/base/WebPeer.h"
#include "platform/foundation/Log.h"
#include "platform/ui/images/WebImageCache.h"
#include "platform/ui/render/ViewRenderer.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/ui/web/PageDocument.h"
#include "platform/ui/web/PageScript.h"
#include "platform/ui/web/WebView.h"

#include <cmath>

using namespace platform;
using namespace platform::ui;

namespace {

class WebPageTest : public UiTest {
protected:
    // Loading finishes on the main run loop, so the view is handed back only after `isLoading`
    // turns false or five seconds pass. A timeout marks the test failed but still returns the
    // view. The base URL is left empty.
    std::shared_ptr<WebView> loaded(const std::string& html, Size size = {200, 120}) {
        auto web = WebView::make(Rect(0, 0, size.width, size.height));
        web->loadHTMLStringBaseURL(html, "");
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return !web->isLoading(); }, std::chrono::seconds(5)));
        return web;
    }
};

// The pixels of `picture` whose colour is near `want`.
int pixelsNear(const Image& picture, Rgba want) {
    int count = 0;
    const Size size = picture.size();
    for (int y = 0; y < static_cast<int>(size.height); ++y)
        for (int x = 0; x < static_cast<int>(size.width); ++x) {
            const Rgba p = picture.pixelAt(x, y);
            // A pixel counts only when it is nearly opaque and each channel is less than 60 away.
            // For a wanted {230, 60, 70}, the pixel {240, 50, 60} counts, while pure red {255, 0,
            // 0} does not: its green is exactly 60 off.
            count +=
                p.a > 200 && std::abs(p.r - want.r) < 60 && std::abs(p.g - want.g) < 60 && std::abs(p.b - want.b) < 60;
        }
    return count;
}

}  // namespace

TEST_F(WebPageTest, ShowsTextInItsColoursWithLineBreaksAndNoScriptOrHead) {
    auto web = loaded(
        "<html><head><title>页面标题</title><style>.r { color: #ff0000; }</style>"
        "<script>var hidden = 'script text';</script></head><body>"
        "<span class=\"r\">红色的字</span><br><font color=\"#0000ff\">蓝色</font> plain &amp; more"
        "<p>段落</p></body></html>");
    // The line break and the ends of the loose text and of the paragraph each become a newline,
    // and the entity is decoded. The title, the style sheet and the script source must not leak
    // into this text.
    EXPECT_EQ(web->shownText(), "红色的字\n蓝色 plain & more\n段落\n");
    EXPECT_EQ(web->page().title(), "页面标题");
    const auto picture = ViewRenderer::renderView(*web, 1);
    // The two colours come by different routes, red from a class in the page's style sheet and
    // blue from a font attribute. The thresholds are low because glyph edges are blended and fall
    // outside the tolerance.
    EXPECT_GT(pixelsNear(*picture, {255, 0, 0, 255}), 20) << "the red line";
    EXPECT_GT(pixelsNear(*picture, {0, 0, 255, 255}), 10) << "the blue word";
    // The next page is a page of its own: no title, no script state of the one before.
    web->stringByEvaluatingJavaScriptFromString("var left = 'over';");
    // The same view is reused on purpose: the title and the global `left` belonged to the page
    // before, and both have to be gone once this load ends.
    web->loadHTMLStringBaseURL("<body>下一页</body>", "");
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !web->isLoading(); }, std::chrono::seconds(5)));
    EXPECT_EQ(web->shownText(), "下一页\n");
    EXPECT_EQ(web->title(), "");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("typeof left"), "undefined");
}

TEST_F(WebPageTest, ChineseWrapsAtAnyCharacterAndSetsTheScrollHeight) {
    // 30 characters of 16 points in 200 - 2 × 8 points: 11 a line, so three lines of 19 points.
    std::string text;
    for (int i = 0; i < 30; ++i) text += "字";
    auto web = loaded("<body>" + text + "</body>");
    // 184 points hold 11 characters of 16 (176), so 30 characters need three lines: 57 points of
    // text plus the 8-point margin above and below makes 73. The view is 120 high, so the content
    // height follows the page and is not stretched to the view.
    EXPECT_DOUBLE_EQ(web->page().height(), 3 * 19 + 16);
    EXPECT_DOUBLE_EQ(web->scrollView()->contentSize().height, 3 * 19 + 16);
    // A Latin word is not broken: it moves to the next line whole.
    auto latin = loaded("<body>aaaa bbbbbbbbbbbbbbbbbbbb</body>", {120, 100});
    // The margins leave 104 points. Two lines, 54 points in all, mean the long word took a single
    // line of its own; splitting it across lines would make the page higher.
    EXPECT_DOUBLE_EQ(latin->page().height(), 2 * 19 + 16);
}

TEST_F(WebPageTest, ScrolledPagesDrawFromTheOffset) {
    auto web = loaded("<body style=\"color:#000000\">一<br>二<br>三<br>四<br>五<br>六<br>七<br>八</body>", {100, 40});
    EXPECT_DOUBLE_EQ(web->scrollView()->contentSize().height, 8 * 19 + 16);
    // Lists the rows that hold at least one nearly opaque pixel. This relies on the page leaving
    // its background transparent; an opaque background would make all 40 rows count as ink.
    auto inkRows = [](const Image& picture) {
        std::vector<int> rows;
        for (int y = 0; y < 40; ++y) {
            bool ink = false;
            for (int x = 0; x < 100 && !ink; ++x) ink = picture.pixelAt(x, y).a > 200;
            if (ink) rows.push_back(y);
        }
        return rows;
    };
    const auto top = inkRows(*ViewRenderer::renderView(*web, 1));
    ASSERT_FALSE(top.empty());
    EXPECT_GE(top.front(), 8) << "the body's margin";
    // The page is 8 × 19 + 16 = 168 points high, so an offset of 128 shows its last 40. The eighth
    // line covers 141 to 160 on the page, which is 13 to 32 in the view, and the two bounds below
    // are those edges.
    web->scrollView()->setContentOffset({0, 8 * 19 + 16 - 40});
    const auto end = inkRows(*ViewRenderer::renderView(*web, 1));
    ASSERT_FALSE(end.empty());
    EXPECT_LE(end.back(), 40 - 8) << "the last line ends above the bottom margin";
    EXPECT_GE(end.back(), 40 - 8 - 19);
}

TEST_F(WebPageTest, PicturesResolveFromTheBundleAndMissingOnesShowAsCrossedBoxes) {
    auto web = loaded(
        "<body><img src='systemPrompt.png' height='20px'/>系统<img src='no-such-picture.png' width='10' "
        "height='10'/></body>");
    const auto picture = ViewRenderer::renderView(*web, 1);
    // Read after the render, since drawing is what looks the pictures up. The list must name the
    // missing picture alone, so the bundled one was found.
    EXPECT_EQ(ViewRenderer::unresolvedPictures(), std::vector<std::string>{"no-such-picture.png"});
    EXPECT_GT(pixelsNear(*picture, {230, 60, 70, 255}), 300) << "the red badge, 20 points high";
}

namespace {

// Records each request with its navigation type and answers false, which refuses the load. The
// page under test therefore stays in place, and the next tap still finds its elements.
class Asked : public WebViewDelegate {
public:
    std::vector<std::pair<std::string, WebViewNavigationType>> asked;
    bool webViewShouldStartLoadWithRequestNavigationType(WebView&, const http::Request& r,
                                                         WebViewNavigationType t) override {
        asked.emplace_back(r.url, t);
        return false;
    }
};

// The markup stops after the script with the body still open. One test loads it as it is, another
// appends its own elements and the closing tags. The last statement writes a line during the load,
// so the shown text starts with "loaded".
const char* kWritingPage =
    "<html><head><title>页</title></head><body><script language=\"javascript\">"
    "function touchAt(param){ document.location=\"touch:at:\"+param; }; "
    "function OnLoad(){document.documentElement.style.webkitTouchCallout = \"none\";}; "
    "function Onwrite(message){ document.write(message);}; document.write('<b>loaded</b><br>');</script>";

}  // namespace

TEST_F(WebPageTest, ScriptsWriteIntoThePageAndAnswerWithItsHeightAndTitle) {
    auto web = loaded(kWritingPage, {200, 100});
    EXPECT_EQ(web->shownText(), "loaded\n") << "the page's own script ran while it loaded";
    // The HTML sits inside a script string inside a C++ string, hence the doubled escaping of the
    // attribute's quotes. Each call ends with a line break, so it adds exactly one line.
    for (int i = 1; i <= 30; ++i)
        web->stringByEvaluatingJavaScriptFromString("Onwrite(\"<font color=\\\"#cc0000\\\">第" + std::to_string(i) +
                                                    "行</font><br>\")");
    const std::string shown = web->shownText();
    EXPECT_NE(shown.find("第30行\n"), std::string::npos);
    EXPECT_EQ(shown.find("function"), std::string::npos);
    // The script sees a whole number, so the page's height is cut to an integer before the
    // comparison.
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.body.scrollHeight"),
              std::to_string(static_cast<long>(web->page().height())));
    // The line written during the load plus the 30 written here make 31 lines: 589 points, and 605
    // with the margins.
    EXPECT_DOUBLE_EQ(web->page().height(), 31 * 19 + 16);
    EXPECT_EQ(
        web->stringByEvaluatingJavaScriptFromString("OnLoad(); document.documentElement.style.webkitTouchCallout"),
        "none");
    EXPECT_EQ(web->title(), "页");
    // The result of a script is the value of its last expression, here the title read back after
    // the assignment. The next check shows that the assignment reached the view's own title as
    // well.
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title = '新'; document.title"), "新");
    EXPECT_EQ(web->title(), "新");
    // A script that throws yields an empty string, so a caller can't tell it from a script with an
    // empty result. The evaluation after it proves that the error did not end the engine.
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("throw new Error('broken')"), "");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("1 + 1"), "2") << "the engine still answers";
}

TEST_F(WebPageTest, TapsRunOnclickHandlersOrFollowLinks) {
    auto web = loaded(std::string(kWritingPage) +
                          "<span onClick=\"touchAt('42')\"><a href=\"#\">小明</a></span> 说<br>"
                          "<a href=\"http://example.invalid/x\">外链</a></body></html>",
                      {200, 100});
    // Set only after the page has loaded, because this delegate refuses whatever it is asked; the
    // list then holds just what the taps cause.
    auto asked = std::make_shared<Asked>();
    web->setDelegate(asked);
    const auto name = web->page().frameOfText("小明");
    ASSERT_TRUE(name);
    // This tap goes through the touch path, while the next one calls the page directly. Page and
    // view coordinates agree here because nothing is scrolled. The name is a "#" link inside a
    // span with a handler, and only the handler's request may appear.
    ASSERT_TRUE(UiTesting::tapAt(web, name->center()));
    const auto link = web->page().frameOfText("外链");
    ASSERT_TRUE(link);
    EXPECT_TRUE(web->tapPageAtPoint(link->center()));
    EXPECT_FALSE(web->tapPageAtPoint({190, 90})) << "nothing there";
    const std::vector<std::pair<std::string, WebViewNavigationType>> want{
        {"touch:at:42", WebViewNavigationType::Other},
        {"http://example.invalid/x", WebViewNavigationType::LinkClicked}};
    EXPECT_EQ(asked->asked, want);
}

// A page's script that never ends fails at the time limit with a log line: the page keeps what
// it wrote before, the load finishes and the engine answers the next script.
TEST_F(WebPageTest, AScriptThatNeverEndsFailsAtItsTimeLimit) {
    // Must exist before the load, since the first endless script runs, and is stopped, while the
    // page is loading.
    LogCapture log;
    auto web = loaded(
        "<html><head><title>页</title></head><body><p>开头</p>"
        "<script>document.write('<p>写入</p>'); document.title = '改过'; for (;;) {}</script>"
        "<p>之后</p></body></html>");
    EXPECT_EQ(web->shownText(), "开头\n之后\n写入\n");  // written after the load: at the end
    EXPECT_EQ(web->title(), "改过");
    EXPECT_TRUE(log.contains("PageScript: RangeError"));
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("var n = 0; while (true) { ++n; }"), "");
    // Stopping a script does not roll back what it did: the global `n` keeps the count it had
    // reached, which shows the loop really ran.
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("n > 0"), "true") << "it ran until stopped";
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("1 + 1"), "2") << "the engine still answers";
}

// An engine a worker made ahead runs the page's scripts for that page, and stops at the time
// limit as a fresh one does (the time-out check reaches the page through the engine's data).
TEST_F(WebPageTest, AnEngineMadeAheadServesItsPageAndKeepsTheTimeLimit) {
    // A worker makes the spare engine, so the test waits for it before building the `PageScript`.
    // Without the wait the script could start with a fresh engine and `madeAhead` would be false.
    PageScript::prepareAhead();
    ASSERT_TRUE(PageScript::waitForSpare(testsupport::kWaitBound));
    std::string written;
    PageScript::Page page;
    // The callback keeps a reference to `written`, which is declared before the script and so
    // outlives it.
    page.write = [&written](const std::string& html) { written += html; };
    page.location = [] { return std::string("touch:here"); };
    PageScript script(std::move(page));
    ASSERT_TRUE(script.madeAhead());
    // `document.write` joins its arguments into one piece, and `location.href` is answered by the
    // `location` callback above. The trailing 'ok' is the script's value.
    EXPECT_EQ(script.evaluate("document.write('<p>', location.href, '</p>'); 'ok'"), "ok");
    EXPECT_EQ(written, "<p>touch:here</p>");
    LogCapture log;
    EXPECT_EQ(script.evaluate("var n = 0; for (;;) { ++n; }"), "");
    EXPECT_TRUE(log.contains("PageScript: RangeError"));
    EXPECT_EQ(script.evaluate("n > 0"), "true");
}

// The links are the elements drawn: a hidden one is none, a handler leads where running it
// navigates (however the page's script defines it), and one that goes nowhere is none.
TEST_F(WebPageTest, LinksAreTheDrawnElementsAndLeadWhereTheirHandlersGo) {
    auto web = loaded(
        "<html><head><script>var go = function (p) { document.location = 'touch:go:' + p; };"
        "function stay() { document.title = '没走'; }</script></head><body>"
        "<div style=\"display:none\"><a href=\"touch:hidden\">隐藏</a></div>"
        "<p><span onclick=\"go('7')\">去</span> <span onclick=\"stay()\">留</span> <a href=\"#top\">顶</a> "
        "<a href=\"touch:next\">下一页</a></p></body></html>");
    const auto links = web->links();
    // Of five candidates two remain. The first link is not displayed, `stay` only sets the title,
    // and "#top" leads nowhere; the `go` handler and the plain link each have a target. The order
    // is that of the page.
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].target, "touch:go:7");
    EXPECT_EQ(links[0].type, WebViewNavigationType::Other);
    EXPECT_EQ(links[1].target, "touch:next");
    EXPECT_EQ(links[1].type, WebViewNavigationType::LinkClicked);
    EXPECT_EQ(web->title(), "") << "asking where a handler leads changes nothing on the page";
    EXPECT_FALSE(web->isLoading());
}

namespace {

// The bare function without script tags, for pages that put it into a script element of their own.
const char* kOnwrite = "function Onwrite(message){ document.write(message);}";

// The chat panels' page: the link functions and the write function, nothing else.
const char* kChatPage =
    "<script language=\"javascript\"> function touchAt(param){ document.location=\"touch:at:\"+param; }; "
    "function Onwrite(message){ document.write(message);};</script>";

// Line `i` of a busy room: a name link, text that wraps, now and then a picture or a gift line.
std::string chatLine(int i) {
    const std::string n = std::to_string(i);
    std::string line = "<SPAN STYLE=\"line-height:20px\"><span onClick=\"touchAt('" + n +
                       "')\"><font style=\"color:#4f6b8f;font-size:12px;\">用户" + n +
                       "</font></span> <font style=\"color:#bdc2ca;font-size:12px;\">说:</font><br>"
                       "<font style=\"color:#333333;font-size:15px;\">第" +
                       n + "行";
    for (int k = 0; k <= i % 4; ++k) line += "欢迎";
    line += "来到直播间，今天的节目马上开始";
    if (i % 7 == 0) line += "<IMG SRC='systemPrompt.png' HEIGHT='24px' style=\"vertical-align:middle;\"/>";
    return line + "</font></SPAN><BR>";
}

// The HTML has to be escaped because it is placed between double quotes in the script; a raw
// attribute quote would end the string early. The page must define `Onwrite` beforehand.
std::string writeScript(const std::string& html) { return "Onwrite(\"" + PageScript::escapeString(html) + "\")"; }

}  // namespace

TEST_F(WebPageTest, WrittenLinesAreLaidOutOnTheirOwnAndAddUpToTheWholePage) {
    std::string all;
    for (int i = 0; i < 60; ++i) all += chatLine(i);
    // The reference: the same 60 lines parsed as part of the page itself, against which the page
    // written line by line is measured.
    auto whole = loaded(std::string(kChatPage) + all, {320, 300});
    auto written = loaded(kChatPage, {320, 300});
    // Taken before the first write, so that the reload at the end can be checked to return to
    // exactly this height.
    const double empty = written->page().height();
    for (int i = 0; i < 60; ++i) written->stringByEvaluatingJavaScriptFromString(writeScript(chatLine(i)));
    EXPECT_EQ(written->page().writtenBlocks(), 60u) << "each line a block of its own";
    EXPECT_EQ(written->page().plainBlocks(), 60u) << "laid out without litehtml";
    // More than 2280 points, which is above two rows of 19 for each line. It guards against both
    // pages agreeing on a height that is far too small.
    EXPECT_GT(written->page().height(), 60 * 38);
    EXPECT_DOUBLE_EQ(written->page().height(), whole->page().height()) << "the page's height is the blocks' sum";
    EXPECT_DOUBLE_EQ(written->scrollView()->contentSize().height, whole->page().height());
    EXPECT_EQ(written->stringByEvaluatingJavaScriptFromString("document.body.scrollHeight"),
              std::to_string(static_cast<long>(whole->page().height())));
    EXPECT_EQ(written->shownText(), whole->shownText());
    for (const char* text : {"第0行", "用户31", "第59行"})
        EXPECT_EQ(written->page().frameOfText(text), whole->page().frameOfText(text)) << text;
    // Drawn the same, at the end of the page as the panels show it.
    for (const auto& web : {whole, written})
        web->scrollView()->setContentOffset({0, web->scrollView()->contentSize().height - 300});
    const auto a = ViewRenderer::renderView(*whole, 1), b = ViewRenderer::renderView(*written, 1);
    // Counts unequal pixels over the whole 320 × 300 view. At this offset the last 300 points of
    // both pages are shown, so an error in the height of an earlier block would shift the drawing.
    int differing = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 320; ++x) differing += !(a->pixelAt(x, y) == b->pixelAt(x, y));
    EXPECT_EQ(differing, 0);
    // A page loaded again starts without them (the panels' rebuild after their last line).
    written->loadHTMLStringBaseURL(kChatPage, "");
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !written->isLoading(); }, std::chrono::seconds(5)));
    EXPECT_EQ(written->page().writtenBlocks(), 0u);
    EXPECT_DOUBLE_EQ(written->page().height(), empty);
    written->stringByEvaluatingJavaScriptFromString(writeScript(chatLine(1)));
    EXPECT_EQ(written->shownText(), "用户1 说:\n第1行欢迎欢迎来到直播间，今天的节目马上开始\n");
}

// Lines a chat panel writes, and lines close to them, laid out without litehtml where they are
// plain inline HTML: each is drawn, measured, read and tapped as litehtml lays the same written
// line out (on a page whose style sheet, though empty, keeps every block with litehtml); the
// ones outside that set go to litehtml.
TEST_F(WebPageTest, PlainWrittenLinesAreLaidOutAsLitehtmlLaysThemOut) {
    // Each entry must become exactly one plain block, because the count is compared with the size
    // of this list. So each one ends its line, apart from blanks after the break; an entry left
    // open would be joined by the next write.
    const std::vector<std::string> plain = {
        "<u>下划 线 文字</u> 尾<br>",
        "<b>粗体 bold</b> <i>斜体 italic</i> <strong>强</strong><em>调</em><br>",
        "<font style=\"font-size:12px\">supercalifragilistic expialidocious words wrap in the narrow panel</font><br>",
        "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa 后面<br>",
        "<font style=\"font-size:12px;\">小字</font> <br>",
        "  前导   空格   在这  <br>  ",
        "&lt;标签&gt; &amp; &quot;引&quot; &#x4E2D;&#25991; a&nbsp;b<br>",
        "图<IMG SRC='f01.png'/>二<IMG SRC='f01.png' HEIGHT='20' />三<IMG SRC='systemPrompt.png' HEIGHT='24px' "
        "style=\"vertical-align:middle;line-height:20px;\"/>四<img src='f01.png' height=40>五<img src='none.png' "
        "height='20'><img src=f01.png onclick=\"touchAt('pic')\"><br>",
        "<br>上<br><br>下<BR/>",
        "<span onclick=\"touchAt('out')\">外层<span onClick=\"touchAt('in')\">内层</span></span> 后<br>",
        "<font color=\"#c00\">红</font><font color=\"#00f\" style=\"color:#0a0\">绿</font><FONT "
        "COLOR=#123456>蓝</FONT><br>",
        "<span style=\"line-height:30px\">高行 <font style=\"font-size:20px\">大字</font> 小</span><br>",
        "<SPAN STYLE=\" line-height:20px;word-wrap:break-word\"><span onClick=\"touchAt('2002')\"><font "
        "style=\"color:#4f6b8f;font-size:12px;\">张三</font></span> <FONT style=\"color:#bdc2ca;font-size:12px;\">对"
        "</FONT> 所有人 <FONT style=\"color:#bdc2ca;font-size:12px;\">说:</FONT><br><font style=\"color:#333333;"
        "font-size:15px;\">晚上好，大家好，今天的节目马上开始 \"引号\" <IMG SRC='f01.png'/></font></SPAN><BR>",
        "<font style=\"color:#7d899f;font-size:12px;line-height:20px;\">未闭合的<b>粗体<br>",
        "<IMG SRC='lv6.png' height='10px'/><span onClick=\"touchAt('2002')\"><font style=\"color:#808080;font-size:"
        "12px;\">张三</font></span> <FONT style=\"color:#bdc2ca;font-size:12px;\">对</FONT> <span onClick=\"touchAt("
        "'-1')\"><font style=\"color:#808080;font-size:12px;\">所有人</font></span> <font style=\"color:#bdc2ca;"
        "font-size:12px;\">说:</font><br> <font style=\"color:#333333;font-size:15px;\">晚上好</font><BR>",
        // Links holding only a blank litehtml skips without placing: after a blank, alone on a
        // line (an empty one, and one the blank wraps to).
        "上<br>下 <span onclick=\"touchAt('after')\"> 空</span><br>",
        "上<br><br><span onclick=\"touchAt('alone')\"> </span><br>",
        "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa<span onClick=\"touchAt('wrapped')\"> </span><br>",
    };
    // Each entry holds something the plain layout leaves to litehtml, such as a link, a class, a
    // relative size or a raw newline. The one without a line break stays open and is continued by
    // the entry after it, so it has to stay in this list and not at the end of the plain one.
    const std::vector<std::string> others = {
        "<a href=\"touch:next\">链接</a><br>",
        "<p>段落</p>",
        "<span class=\"c\">类</span><br>",
        "&copy; 版权<br>",
        "<font style=\"font-size:1em\">相对</font><br>",
        "<!-- 注释 -->注释后<br>",
        "<span>不换行</span>",
        "换行\n符<br>",
        "<font size=\"5\">大小</font><br>",
        "<span style=\"vertical-align:middle\">居中</span><br>",
        "<span style=\"line-height:10px\">矮行 <font style=\"font-size:30px\">大字</font> 小</span><br>",
    };
    // The narrow width forces wraps that the wide one does not, so the same lines are compared
    // with different breaks.
    for (const double width : {320.0, 150.0}) {
        SCOPED_TRACE(width);
        auto whole = loaded(std::string("<style></style>") + kChatPage, {width, 400});
        auto written = loaded(kChatPage, {width, 400});
        // Both pages receive the same writes in the same order, the plain lines first. Frames are
        // compared in page coordinates, so one block of a different height would also shift the
        // frames of the blocks below it.
        for (const auto& web : {whole, written})
            for (const auto* lines : {&plain, &others})
                for (const auto& line : *lines) web->stringByEvaluatingJavaScriptFromString(writeScript(line));
        EXPECT_EQ(whole->page().plainBlocks(), 0u);
        EXPECT_EQ(written->page().plainBlocks(), plain.size());
        EXPECT_EQ(written->shownText(), whole->shownText());
        EXPECT_DOUBLE_EQ(written->page().height(), whole->page().height());
        for (const char* text :
             {"线", "italic", "expialidocious", "后面", "小字", "空格", "<标签>", "中文", "a\u00a0b", "四",
              "五", "下",     "内层",           "绿",   "大字", "对",   "晚上好", "粗体", "链接",     "版权"})
            EXPECT_EQ(written->page().frameOfText(text), whole->page().frameOfText(text)) << text;
        const auto links = whole->page().links(), writtenLinks = written->page().links();
        // Stops the test when the counts differ, since the loop pairs the links by index and would
        // otherwise read past the end of the shorter list.
        ASSERT_EQ(writtenLinks.size(), links.size());
        for (size_t i = 0; i < links.size(); ++i) {
            const auto& link = writtenLinks[i];
            EXPECT_EQ(link.onclick, links[i].onclick);
            EXPECT_EQ(link.href, links[i].href);
            EXPECT_EQ(link.frame, links[i].frame) << links[i].onclick << links[i].href;
            // Each page is asked at the centre of its own link, and all handlers found there are
            // compared. This matters for the nested spans, where the inner name lies within an
            // outer handler.
            const auto a = whole->page().targetAt(links[i].frame.center()),
                       b = written->page().targetAt(link.frame.center());
            EXPECT_EQ(b.onclicks, a.onclicks) << links[i].onclick;
            EXPECT_EQ(b.href, a.href);
            // At its edges too, where it meets a blank or the next element.
            const Rect f = links[i].frame;
            for (const Point edge : {Point{f.minX(), f.midY()}, Point{f.maxX(), f.midY()}, Point{f.midX(), f.maxY()}})
                EXPECT_EQ(written->page().targetAt(edge).onclicks, whole->page().targetAt(edge).onclicks)
                    << links[i].onclick << " at " << edge.x << "," << edge.y;
        }
        // Drawn the same, page by page.
        for (double top = 0; top < whole->page().height(); top += 400) {
            // Steps down the page one view height at a time: 0, 400, 800 and so on. Both views get
            // the same offset, even on the last step where the page may end inside the view.
            for (const auto& web : {whole, written}) web->scrollView()->setContentOffset({0, top});
            const auto a = ViewRenderer::renderView(*whole, 1), b = ViewRenderer::renderView(*written, 1);
            int differing = 0;
            for (int y = 0; y < 400; ++y)
                for (int x = 0; x < static_cast<int>(width); ++x) differing += !(a->pixelAt(x, y) == b->pixelAt(x, y));
            EXPECT_EQ(differing, 0) << "from " << top;
        }
    }
}

TEST_F(WebPageTest, TapsReachTheWrittenLineTheyHit) {
    auto web = loaded(kChatPage, {320, 300});
    auto asked = std::make_shared<Asked>();
    web->setDelegate(asked);
    for (int i = 0; i < 80; ++i) web->stringByEvaluatingJavaScriptFromString(writeScript(chatLine(i)));
    for (const int line : {0, 1, 40, 79}) {
        // The blank after the number is part of the search text, so "用户1 " can't match the name
        // 用户10.
        const auto name = web->page().frameOfText("用户" + std::to_string(line) + " ");
        ASSERT_TRUE(name) << line;
        // The line scrolled into the view's middle, and tapped where it shows.
        web->scrollView()->setContentOffset({0, name->origin.y - 150});
        // Emptied for each line, so the comparison below sees the request of this tap alone.
        asked->asked.clear();
        EXPECT_TRUE(web->tapPageAtPoint({name->midX(), 150 + name->size.height / 2})) << line;
        const std::vector<std::pair<std::string, WebViewNavigationType>> want{
            {"touch:at:" + std::to_string(line), WebViewNavigationType::Other}};
        EXPECT_EQ(asked->asked, want) << line;
    }
    // The page's links are every written line's, in order.
    const auto links = web->links();
    ASSERT_EQ(links.size(), 80u);
    EXPECT_EQ(links.front().target, "touch:at:0");
    EXPECT_EQ(links.back().target, "touch:at:79");
    // Between two lines' name links (on a line's text) nothing answers.
    const auto text = web->page().frameOfText("第40行");
    ASSERT_TRUE(text);
    EXPECT_TRUE(web->page().targetAt(text->center()).onclicks.empty());
}

TEST_F(WebPageTest, AWriteThatGoesOnWithALineJoinsIt) {
    auto web = loaded(kChatPage, {200, 100});
    // A block stays open until a line break or a paragraph ends it. 甲 has no break, so 乙 joins it;
    // 丙 then opens a new block that 丁 completes. Six writes thus give four blocks.
    for (const char* part : {"<font color=\"#cc0000\">甲</font>", "乙<br>", "丙", "丁<br>", "<p>段</p>", "戊<br>"})
        web->stringByEvaluatingJavaScriptFromString(writeScript(part));
    EXPECT_EQ(web->shownText(), "甲乙\n丙丁\n段\n戊\n");
    EXPECT_EQ(web->page().writtenBlocks(), 4u) << "甲乙, 丙丁, the paragraph, 戊";
    auto whole =
        loaded(std::string(kChatPage) + "<font color=\"#cc0000\">甲</font>乙<br>丙丁<br><p>段</p>戊<br>", {200, 100});
    EXPECT_DOUBLE_EQ(web->page().height(), whole->page().height());
    const auto first = web->page().frameOfText("乙"), second = web->page().frameOfText("丁");
    ASSERT_TRUE(first && second);
    // The first line starts right below the 8-point top margin, and 丁 sits one line of 19 lower,
    // at 27. Joined parts must share a line instead of each starting their own.
    EXPECT_DOUBLE_EQ(first->origin.y, 8);
    EXPECT_GT(first->origin.x, 8) << "on the line of 甲";
    EXPECT_DOUBLE_EQ(second->origin.y, 8 + 19);
}

TEST_F(WebPageTest, WrittenLinesKeepThePagesStylesAndBody) {
    auto web = loaded(
        "<html><head><style>.r { color: #ff0000; }</style></head><body style=\"margin:0\">"
        "<script>function Onwrite(message){ document.write(message);}</script></body></html>",
        {200, 60});
    web->stringByEvaluatingJavaScriptFromString(writeScript("<span class=\"r\">红色的字</span><br>"));
    web->stringByEvaluatingJavaScriptFromString(writeScript("<span>黑色</span><br>"));
    EXPECT_EQ(web->page().writtenBlocks(), 2u);
    const auto red = web->page().frameOfText("红色");
    const auto black = web->page().frameOfText("黑色");
    ASSERT_TRUE(red && black);
    EXPECT_DOUBLE_EQ(red->origin.x, 0) << "the body's margin";
    EXPECT_DOUBLE_EQ(red->origin.y, 0);
    EXPECT_DOUBLE_EQ(black->origin.y, 19);
    // Just two lines, 38 points: this body has no margin, so the 16 points found on the other
    // pages must not be added, neither once for the page nor for each written block.
    EXPECT_DOUBLE_EQ(web->page().height(), 2 * 19);
    const auto picture = ViewRenderer::renderView(*web, 1);
    EXPECT_GT(pixelsNear(*picture, {255, 0, 0, 255}), 20) << "the page's style sheet";
}

namespace {

// Pages showing pictures of the web, with the real clock; the web image cache starts and ends
// empty.
class WebPagePictureTest : public UiNetTest {
protected:
    WebPagePictureTest() { emptyCache(); }
    ~WebPagePictureTest() override { emptyCache(); }
    // The cache is shared by the whole process and also kept on disk. A picture left in either
    // place could be there at once, and neither the wait for its arrival nor the request counts
    // would hold.
    static void emptyCache() {
        WebImageCache::shared().clearMemory();
        WebImageCache::shared().clearDisk();
    }
};

// Returns a real PNG of opaque red, so the served picture passes through decoding like any other.
// Being square, it takes the same width as the height it is shown at.
std::string redSquarePng(int side) {
    Image::Pixels px;
    px.width = px.height = side;
    px.data.assign(static_cast<size_t>(side * side), Rgba{255, 0, 0, 255});
    return Image::imageWithPixels(std::move(px))->pngData();
}

}  // namespace

TEST_F(WebPagePictureTest, PicturesOfTheWebShowWhenTheyArriveAndTheirLinesMakeRoomForThem) {
    peers::WebPeer peer;
    // The picture is encoded once and kept by the route handler. No route is set for missing.png,
    // which is how that request comes to fail.
    peer.route("/gift.png", [png = redSquarePng(40)](const peers::WebRequest&) {
        peers::WebReply reply = peers::WebReply::text(png, "image/png");
        reply.delay = std::chrono::milliseconds(50);  // the lines are written before it comes
        return reply;
    });
    // On a page of its own body (litehtml lays its lines out) and on a chat panel's page (the page
    // lays them out itself).
    for (const std::string& page :
         {"<body style=\"margin:0\"><script>" + std::string(kOnwrite) + "</script></body>", std::string(kChatPage)}) {
        SCOPED_TRACE(page);
        // Emptied again for each page, or the second one would take the picture from the cache and
        // never show the state before it arrives.
        WebImageCache::shared().clearMemory();
        WebImageCache::shared().clearDisk();
        auto web = WebView::make(Rect(0, 0, 200, 120));
        web->loadHTMLStringBaseURL(page, "");
        ASSERT_TRUE(runUntil([&] { return !web->isLoading(); }));
        for (const auto& [path, word] : {std::pair{"gift.png", "rose"}, {"missing.png", "clap"}})
            web->stringByEvaluatingJavaScriptFromString(
                writeScript("<IMG SRC='" + peer.url(path) + "' HEIGHT='20' />" + word + "<BR>"));
        // The chat page keeps the default 8-point margin while the other page sets none.
        // Subtracting it lets both share the same expected positions.
        const double margin = page == kChatPage ? 8 : 0;
        EXPECT_EQ(web->page().plainBlocks(), page == kChatPage ? 2u : 0u);
        const auto leftOf = [&](const char* word) {
            return web->page().frameOfText(word).value_or(Rect()).origin.x - margin;
        };
        EXPECT_DOUBLE_EQ(leftOf("rose"), 0) << "nothing stands before the word while its picture is on its way";
        // The picture arrives through the run loop, and its line has to be laid out again by
        // itself: no script runs between the write and the word moving right.
        ASSERT_TRUE(runUntil([&] { return leftOf("rose") > 0; }));
        // The 40 × 40 picture is given only a height of 20, so its width follows from its
        // proportions. Drawn, it covers 400 pixels, which is why more than 300 are expected to be
        // red.
        EXPECT_DOUBLE_EQ(leftOf("rose"), 20) << "the square picture, 20 points high and as wide";
        EXPECT_GT(pixelsNear(*ViewRenderer::renderView(*web, 1), {255, 0, 0, 255}), 300);
        // A picture the server does not have stays away.
        ASSERT_TRUE(runUntil([&] { return WebImageCache::shared().pendingCount() == 0; }));
        EXPECT_DOUBLE_EQ(leftOf("clap"), 0);
    }
    // Each address was asked for once a page.
    EXPECT_EQ(peer.requestCount("/gift.png"), 2u);
    EXPECT_EQ(peer.requestCount("/missing.png"), 2u);
}
