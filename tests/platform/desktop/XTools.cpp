/*
 * Starts a command through GLib and turns its outcome into a bool, either blocking the calling
 * thread or running the loop until the child exits. A command that cannot start adds a test
 * failure; one that exits with an error only returns false. args must hold at least the program's
 * name.
 */
#include "XTools.h"

#include "support/Wait.h"

#include <glib.h>
#include <gtest/gtest.h>

namespace desktoptest {

bool runToolWhileBusy(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    gint status = -1;
    GError* error = nullptr;
    const bool ran = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                                  nullptr, &status, &error);
    if (!ran) ADD_FAILURE() << args.front() << ": " << (error != nullptr ? error->message : "cannot start");
    g_clear_error(&error);
    return ran && g_spawn_check_wait_status(status, nullptr);
}

bool runTool(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    GPid pid = 0;
    GError* error = nullptr;
    // With G_SPAWN_DO_NOT_REAP_CHILD the child stays for the watch below to collect; otherwise
    // GLib would reap it itself and its exit status would be lost.
    if (!g_spawn_async(nullptr, argv.data(), nullptr,
                       static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr, nullptr,
                       &pid, &error)) {
        ADD_FAILURE() << args.front() << ": " << (error != nullptr ? error->message : "cannot start");
        g_clear_error(&error);
        return false;
    }
    struct Exit {
        bool done = false;
        int status = -1;
    } exit;
    g_child_watch_add(
        pid,
        [](GPid child, gint status, gpointer data) {
            auto* e = static_cast<Exit*>(data);
            e->done = true;
            e->status = status;
            g_spawn_close_pid(child);
        },
        &exit);
    return testsupport::runUntil([&] { return exit.done; }) && g_spawn_check_wait_status(exit.status, nullptr);
}

}  // namespace desktoptest
