// A synchronous script call into a remote page shown by WebKit in the desktop window (run with
// a display: tests/platform/desktop/run-in-xvfb.sh gives one): the call goes to the web
// process and the answer comes back while a nested GLib loop waits. The anchor is the same
// script evaluated by JavaScriptCore in this process, with no web process between.
#include "peers/base/WebPeer.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/desktop/DesktopWindow.h"
#include "platform/ui/views/Screen.h"
#include "platform/ui/web/WebView.h"
#include "support/BenchMain.h"

#include <benchmark/benchmark.h>
#include <jsc/jsc.h>

#include <chrono>
#include <cstdio>

using namespace platform::ui;

namespace {

const char* kScript = "document.title.length + 1";

void BM_SynchronousScriptCallIntoWebKit(benchmark::State& state) {
    platform::LogCapture quiet(false);
    peers::WebPeer web;
    web.route("page.html",
              peers::WebReply::text(
                  "<html><head><meta charset=\"utf-8\"><title>充值</title></head><body><p>页</p></body></html>",
                  "text/html; charset=utf-8"));
    Application::sharedApplication().reset();
    auto root = std::make_shared<ViewController>();
    auto window = Window::make(Screen::mainScreen().bounds());
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto host = DesktopWindow::open("corvina bench");
    if (!host) return state.SkipWithError("no display (run it through run-in-xvfb.sh)");
    auto page = WebView::make(Screen::mainScreen().bounds());
    root->view()->addSubview(page);
    page->loadRequest(platform::http::get(web.url("page.html")));
    const bool loaded = platform::RunLoop::main().runUntil(
        [&] { return !page->isLoading() && page->remotePage() != nullptr && !page->currentURL().empty(); },
        std::chrono::seconds(30));
    const std::string first = page->stringByEvaluatingJavaScriptFromString(kScript);
    if (!loaded || first != "3") {
        std::fprintf(stderr, "web script bench: loaded %d remote %d address %s answer %s\n", loaded,
                     page->remotePage() != nullptr, page->currentURL().c_str(), first.c_str());
        return state.SkipWithError("the page did not load");
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(page->stringByEvaluatingJavaScriptFromString(kScript));
        page->clearEvaluatedScripts();
    }
    page.reset();
    host.reset();
    window.reset();
    Application::sharedApplication().reset();
}
BENCHMARK(BM_SynchronousScriptCallIntoWebKit)->Unit(benchmark::kMicrosecond);

// Registered after the WebKit case: a JavaScriptCore context made in this process before
// WebKit's first page keeps that page from ever loading.
void BM_AnchorJavaScriptCoreInProcess(benchmark::State& state) {
    JSCContext* context = jsc_context_new();
    JSCValue* title = jsc_value_new_string(context, "充值");
    JSCValue* document = jsc_value_new_object(context, nullptr, nullptr);
    jsc_value_object_set_property(document, "title", title);
    jsc_context_set_value(context, "document", document);
    for (auto _ : state) {
        JSCValue* value = jsc_context_evaluate(context, kScript, -1);
        gchar* text = jsc_value_to_string(value);
        benchmark::DoNotOptimize(text);
        g_free(text);
        g_object_unref(value);
    }
    g_object_unref(document);
    g_object_unref(title);
    g_object_unref(context);
}
BENCHMARK(BM_AnchorJavaScriptCoreInProcess)->Unit(benchmark::kMicrosecond);

const bool kRatio = benchsupport::ratio("BM_SynchronousScriptCallIntoWebKit", "BM_AnchorJavaScriptCoreInProcess");

}  // namespace

int main(int argc, char** argv) { return benchsupport::runInPrivateDataRoot(argc, argv); }
