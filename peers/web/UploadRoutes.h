#pragma once
// The upload service of the loopback web server and the file server behind it. The upload
// ("api/index.php", a multipart POST) keeps each request with its form and file parts, stores
// the file and answers {"ret", "url", "w", "h", "msg"}, where "url" is the stored file's path
// relative to the file root (the peer's "files/", unless told otherwise) and "w" and "h" a
// stored PNG picture's size. The file server answers GETs of "files/<name>" with the
// stored or put bytes, 404 for anything else. Replies can be replaced, given another status
// or delayed. Install on any WebPeer.
//
//   peers::UploadRoutes uploads(peer);
//   ServiceRoots::setUploadHost(peer.baseUrl());
//   ServiceRoots::setFileRoot(peer.url("files/"));

#include "peers/base/WebPeer.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace peers {

class UploadRoutes {
public:
    static constexpr const char* kUploadPath = "/api/index.php";
    static constexpr const char* kFilePrefix = "/files/";

    struct Answer {
        int ret = 1;
        std::string url = {};  // empty: the stored file's path
        int w = 0;
        int h = 0;
        std::string msg = {};
    };

    explicit UploadRoutes(WebPeer& peer);

    // The JSON of the next uploads.
    void setAnswer(Answer answer);
    // Answers `body` as it stands, with `status`.
    void setRawReply(std::string body, int status = 200);
    // Waits this long before answering an upload.
    void setUploadDelay(Timeout delay);
    // Serves `data` at "files/<name>", after `delay`.
    void putFile(const std::string& name, Bytes data, Timeout delay = Timeout(0));

    // The stored files' "url" starts with `prefix`: "files/" for a client whose file root is the
    // peer's root.
    void setUrlPrefix(std::string prefix);
    // From now on only the latest `count` uploads are kept, and the files they stored (the
    // older are no longer served); put files stay.
    void keepLatest(size_t count);

    // A PNG's size is answered scaled down, its shape kept, to `side` pixels on its longer side
    // at most (the picture itself is stored as it came).
    void answerPicturesWithin(int side);
    // An upload whose file is over `bytes` is answered 413 with "ret" 0, and neither it nor its
    // file is kept.
    void limitFiles(size_t bytes);

    // Every upload received (or the latest kept), in order.
    std::vector<WebRequest> uploads() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}  // namespace peers
