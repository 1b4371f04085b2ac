#pragma once
// A room part's hold on the screen that owns it: the screen's view controller (its view and
// navigation), whether the screen is still here, and the hop of a part's work to the main
// thread. The screen owns one hold and hands it to each part; a part never outlives the screen,
// so work queued through the hold may use the part itself: it runs only while the screen lives,
// and the screen is let go on the main thread, never on a posting worker.
//
// Threads: onMain and observeOnMain may be called on any thread; controller(), view() and the
// debate screen belong to the main thread (the debate screen is set when the screen's view loads
// and let go with the screen): a worker hands what it has for the debate screen over by onMain.

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controllers/ViewController.h"

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

class ScreenHold {
public:
    // `owner` is the screen's own address: it registers the parts' observers and cancels them.
    ScreenHold(platform::ui::ViewController& screen, const void* owner) : m_screen(screen), m_owner(owner) {}
    ScreenHold(const ScreenHold&) = delete;
    ScreenHold& operator=(const ScreenHold&) = delete;

    platform::ui::ViewController& controller() const { return m_screen; }
    std::shared_ptr<platform::ui::View> view() const;
    // The address the screen's observers and delayed calls are registered under.
    const void* owner() const { return m_owner; }
    // The screen held weakly (empty until the screen is shared); the screen while it is here.
    std::weak_ptr<platform::ui::ViewController> weak() const;
    std::shared_ptr<platform::ui::ViewController> lock() const { return weak().lock(); }

    // `work` run on the main thread unless the screen has gone by then.
    template <typename Work>
    void onMain(Work work, const platform::RunLoop::Where& where = platform::RunLoop::Where::current()) const {
        platform::RunLoop::main().perform(
            [weak = weak(), work = std::move(work)]() mutable {
                if (auto held = weak.lock()) work();
            },
            where);
    }
    // `handler` registered for `name` while the screen lives, replacing any earlier registration
    // of the screen for that name.
    void observeOnMain(const char* name, std::function<void(const platform::Notification&)> handler) const;

    // The screen was opened from the side menu (any thread).
    bool isFromMenuView() const { return m_fromMenu.load(); }
    void setIsFromMenuView(bool fromMenu) const { m_fromMenu.store(fromMenu); }

    // The debate screen inside the room (made with the screen's view; null before).
    const std::shared_ptr<platform::ui::ViewController>& debateScreen() const {
        CORVINA_ASSERT_MAIN_THREAD();
        return m_debateScreen;
    }
    void setDebateScreen(std::shared_ptr<platform::ui::ViewController> screen) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_debateScreen = std::move(screen);
    }

private:
    platform::ui::ViewController& m_screen;
    const void* const m_owner;
    std::shared_ptr<platform::ui::ViewController> m_debateScreen;
    // The screen's own flag, which every hold of it may change.
    mutable std::atomic<bool> m_fromMenu{false};
};
