/*
 * Keeps the one maker of remote pages for the whole process, empty until one is set; setting
 * another replaces it.
 */
#include "platform/ui/web/RemotePage.h"

#include "platform/foundation/ThreadCheck.h"

namespace platform::ui {

namespace {

RemotePage::Maker& installed() {
    static RemotePage::Maker maker;
    return maker;
}

}  // namespace

void RemotePage::setMaker(Maker maker) {
    CORVINA_ASSERT_MAIN_THREAD();
    installed() = std::move(maker);
}

const RemotePage::Maker& RemotePage::maker() { return installed(); }

}  // namespace platform::ui
