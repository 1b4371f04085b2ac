/*
 * Answers pictures by name from a map, under one path prefix. addPicture fills the map and the
 * wildcard route reads it, both under the mutex of the shared state, so pictures can change
 * between requests.
 */
#include "peers/web/GiftPictureRoutes.h"

#include <string_view>

namespace peers {

namespace {

constexpr unsigned char kRedSquare[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x04, 0x00, 0x00, 0x00, 0x04, 0x08, 0x06, 0x00, 0x00, 0x00, 0xa9, 0xf1, 0x9e, 0x7e, 0x00, 0x00, 0x00, 0x12, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0x68, 0x6e, 0xfe, 0x1f, 0x19, 0x33, 0x90, 0x2e, 0x00, 0x00, 0x06, 0xff,
    0x25, 0xe1, 0xbf, 0xa5, 0x84, 0x93, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

}  // namespace

GiftPictureRoutes::GiftPictureRoutes(WebPeer& peer) : m_root(peer.url(kRootPath)) {
    peer.route(std::string(kRootPath) + "*", [state = m_state](const WebRequest& request) {
        // What follows the prefix is the key: "/item/rose_big.png" looks up "rose_big.png". The
        // match is exact, case included.
        const std::string name = request.path.substr(std::string_view(kRootPath).size());
        std::lock_guard lock(state->mutex);
        const auto it = state->pictures.find(name);
        if (it == state->pictures.end()) return WebReply::text("no such picture", "text/plain; charset=utf-8", 404);
        return WebReply::text(it->second, "image/png");
    });
}

// The length is passed explicitly because the bytes contain zeros, where a plain C string would
// end.
std::string GiftPictureRoutes::samplePicture() {
    return std::string(reinterpret_cast<const char*>(kRedSquare), sizeof(kRedSquare));
}

// A name already present gets the new picture.
void GiftPictureRoutes::addPicture(const std::string& name, std::string png) {
    std::lock_guard lock(m_state->mutex);
    m_state->pictures[name] = png.empty() ? samplePicture() : std::move(png);
}

}  // namespace peers
