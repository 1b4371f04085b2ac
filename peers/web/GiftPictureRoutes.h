#pragma once
// The gift pictures of the loopback web server, under the catalogue's picture root
// "item/": GET "item/<name>" answers the picture set for that name (PNG bytes), 404 for a
// name without one. Install on any WebPeer; pictures can be added while it serves.
//
//   peers::GiftPictureRoutes pictures(peer);
//   pictures.addPicture("rose_big.png");           // a small red square
//   base config: <ItemPicRootURL> = pictures.root()

#include "peers/base/WebPeer.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace peers {

class GiftPictureRoutes {
public:
    static constexpr const char* kRootPath = "/item/";

    explicit GiftPictureRoutes(WebPeer& peer);

    // The picture root as the catalogue names it ("http://127.0.0.1:<port>/item/").
    std::string root() const { return m_root; }
    // `name` answers `png`, or a 4 × 4 red square when `png` is empty.
    void addPicture(const std::string& name, std::string png = {});
    // The 4 × 4 red square (PNG bytes).
    static std::string samplePicture();

private:
    struct State {
        std::mutex mutex;
        std::map<std::string, std::string> pictures;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
    std::string m_root;
};

}  // namespace peers
