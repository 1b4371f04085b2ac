/*
 * Hands the screen registry one factory for each debate screen and one for the vote popup, so that
 * other modules can create them by name without including their headers. Registering creates no
 * screen: each factory makes a new object when it is called.
 */
#include "debate/DebateScreens.h"

#include "debate/chats/BriskoChatsController.h"
#include "debate/chats/BriskoPropController.h"
#include "debate/hall/BriskoViewController.h"
#include "debate/history/BriskoHistoryController.h"
#include "debate/search/FNMyCollectionViewController.h"
#include "debate/search/SearchTitleViewController.h"
#include "debate/views/BriskoVoteView.h"
#include "shell/ScreenRegistry.h"

void DebateScreens::registerScreens() {
    // The name is the lookup key and must match the text that callers ask for. The cast gives the
    // factory the base type as its return type.
    ScreenRegistry::registerViewController("BriskoChatsController", [] {
        return std::static_pointer_cast<platform::ui::ViewController>(BriskoChatsController::initWithNibNameBundle());
    });
    ScreenRegistry::registerViewController("BriskoHistoryController", [] {
        return std::static_pointer_cast<platform::ui::ViewController>(BriskoHistoryController::make());
    });
    ScreenRegistry::registerViewController("BriskoViewController", [] {
        return std::static_pointer_cast<platform::ui::ViewController>(BriskoViewController::make());
    });
    ScreenRegistry::registerViewController("FNMyCollectionViewController", [] {
        return std::static_pointer_cast<platform::ui::ViewController>(FNMyCollectionViewController::make());
    });
    ScreenRegistry::registerViewController("SearchTitleViewController", [] {
        return std::static_pointer_cast<platform::ui::ViewController>(SearchTitleViewController::make());
    });
    // The final-vote popup (started through IBriskoVoteView) and the vote-prop exchange
    // screen (given its handler through IBriskoPropController).
    ScreenRegistry::registerView("BriskoVoteView", [](const platform::ui::Rect& frame) {
        // A view factory, unlike the controller ones, takes the frame and passes it on to the new
        // view.
        return std::static_pointer_cast<platform::ui::View>(BriskoVoteView::make(frame));
    });
    ScreenRegistry::registerViewController("BriskoPropController", [] {
        // Made with a null select handler, since a factory called by name has none to pass; the
        // opener sets it afterwards.
        return std::static_pointer_cast<platform::ui::ViewController>(
            BriskoPropController::initWithNibNameBundleSelectHandler(nullptr));
    });
}
