#pragma once
// What the room's message pages do with the scripts their panels send, for the web-view
// model: "Onwrite("…")" decodes its JavaScript string literal and appends it to the document,
// "document.body.scrollHeight" answers the height of the document's text (one 20-point line
// per line break, wrapped by the platform's text metric at the view's width), and every other
// script (the touch-callout switches) does nothing. A write also sets the page's scroll
// content height. Main thread.

#include <optional>
#include <string>
#include <string_view>

namespace platform::ui {
class WebView;
}

class ChatPageModel {
public:
    // Makes `webView` answer the panels' scripts.
    static void install(platform::ui::WebView& webView);

    // The text as the body of a double-quoted JavaScript string: backslashes, double quotes,
    // carriage returns, line feeds, U+2028 and U+2029 escaped, so no line can break the call.
    static std::string escapeScriptString(std::string_view text);
    // The value of a JavaScript string literal's body (\", \\, \', \n, \r, \t, \b, \f, \v, \0,
    // \xHH, \uHHHH with surrogate pairs, \u{…}, line continuations); nothing for a broken escape.
    static std::optional<std::string> decodeScriptString(std::string_view body);
    // The height of `html` as the page shows it at `width` points.
    static double contentHeight(std::string_view html, double width);
    // The argument of "Onwrite("…")", decoded; nothing for any other script.
    static std::optional<std::string> writtenText(std::string_view script);
};
