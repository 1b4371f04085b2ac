// The try-out's service as another corvina finds it: its login server at the first of the
// bundled configuration's login ports that is free, and a word of which port it took when the
// first was taken, with what another corvina then needs.
#include "peers/base/TcpPeer.h"
#include "peers/demo/TryService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace peers;

TEST(TryService, TakesTheNextFreeLoginPortAndSaysWhatAnotherCorvinaNeeds) {
    // Ports another program holds, and one that was let go again.
    const TcpPeer taken[2];
    uint16_t free = 0;
    {
        const TcpPeer probe;
        free = probe.port();
    }
    const std::string first = std::to_string(taken[0].port()), second = std::to_string(taken[1].port());
    const struct {
        const char* what;
        std::vector<uint16_t> ports;
        bool atFree;       // listens at the free port
        std::string note;  // what the console says ("" for nothing)
    } cases[] = {
        {"the first free", {free, taken[0].port()}, true, ""},
        {"the first taken",
         {taken[0].port(), free},
         true,
         "login server: port " + first + " is taken, so it listens at 127.0.0.1:" + std::to_string(free) +
             ", the bundled configuration's next login port. A corvina started with the arguments below signs in "
             "through " +
             first + " first at its first launch, and reaches this one only if what holds " + first +
             " turns it away (another try-out's login server signs it in there, a silent program keeps it waiting); "
             "from its next launch with the same data root (--home) it signs in here, by this service's "
             "configuration, which its first launch fetched"},
        {"every one taken",
         {taken[0].port(), taken[1].port()},
         false,
         "login server: ports " + first + " and " + second + " are taken, so it listens at 127.0.0.1:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const demo::TryService service(1, c.ports);
        const uint16_t port = service.service().login().port();
        if (c.atFree) {
            EXPECT_EQ(port, free);
            EXPECT_EQ(service.loginNote(), c.note);
            continue;
        }
        EXPECT_NE(port, taken[0].port());
        EXPECT_NE(port, taken[1].port());
        EXPECT_EQ(service.loginNote(),
                  c.note + std::to_string(port) +
                      ", which only this service's configuration names. A corvina started with the arguments below "
                      "cannot sign in here at its first launch (another try-out's login server signs it in, if one "
                      "holds those ports); from its next launch with the same data root (--home) it signs in here, by "
                      "this service's configuration, which its first launch fetched");
    }
}
