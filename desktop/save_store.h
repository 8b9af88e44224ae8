// The saved progress on disk: each store a small JSON file in the data folder, replaced whole on every flush.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/key_value_store.h"

namespace pictolock::desktop {

// dataDir/<name>.json holds a JSON object such as {"savedLevel": 7}; keys the game does not know are kept.
class FileStore : public KeyValueStore {
public:
    explicit FileStore(std::filesystem::path dataDir);

    // A name that is not 1 to 64 of A-Z, a-z, 0-9, '_' and '-' gives a handle that holds and writes nothing.
    std::unique_ptr<KeyValueHandle> open(std::string_view storeName) override;

    // Whether saving the progress has failed in this run, for the window to say so once.
    bool failedToSave() const { return reported_->load(); }

private:
    std::filesystem::path dataDir_;
    // Shared with the handles, so a disk that refuses every write is reported once, not on every save.
    std::shared_ptr<std::atomic<bool>> reported_ = std::make_shared<std::atomic<bool>>(false);
};

// Creates the folder and any missing parents, each readable by the player alone (0700); true when it is
// there afterwards.
bool makePrivateFolders(const std::filesystem::path& folder);

}  // namespace pictolock::desktop
