#pragma once
// The gift-catalogue reload that the room screen asks for (state 1) and the hall starts on
// its first appearance (state 3): a thread of its own downloads and reads the catalogue,
// arranges it and hands it to the session, which sets the state back to 2 (current) in the
// same step. When the loader reports nothing (the download or the reading failed), the
// state goes back to 2 as well, so that a later request can reload again.

#include "core/config/ItemConfigUtilDelegate.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Gift;

class GiftCatalogueReload : public ItemConfigUtilDelegate, public std::enable_shared_from_this<GiftCatalogueReload> {
public:
    struct Arrangement {
        std::vector<std::shared_ptr<Gift>> gifts;
        std::vector<int> special;  // the indexes 550 and 510 among them
    };
    // Sorted by type, then sort (as 64-bit numbers), only platid "0" and "3".
    static Arrangement arrange(const std::vector<std::shared_ptr<Gift>>& gifts);

    // Starts the reload thread (detached) for `url`.
    static void start(const std::string& url);
    // Called on the reload thread when a reload has ended, after the state went back to 2
    // (tests wait on it). Null: none.
    static void setFinishedObserver(std::function<void()> observer);
    // The reload itself, on the calling thread.
    void run(const std::string& url);

    void loadItemConfigXmlDidFinishLoadingWithVersion(ItemConfigUtil& loader, int64_t version) override;
    void loadItemConfigXmlFromNetDidFailWithError(ItemConfigUtil& loader,
                                                  const std::optional<std::string>& error) override;

private:
    bool m_reported = false;
};
