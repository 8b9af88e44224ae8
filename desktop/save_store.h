// The saved progress on disk: each store a small JSON file in the data folder, replaced whole on every flush.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/key_value_store.h"

namespace pictolock::frontend {
class LoopQueue;
}

namespace pictolock::desktop {

// The system calls a save goes through, one per step, so that a test can make any step fail as a full,
// read-only or failing disk would.
struct SaveSteps {
    std::function<int(char* pattern)> createTemporary;  // mkostemp
    std::function<ssize_t(int fd, const void* bytes, std::size_t size)> write;
    std::function<int(int fd)> syncFile;
    std::function<int(const char* from, const char* to)> rename;
    std::function<int(int fd)> syncFolder;

    static SaveSteps system();
};

// What one store file holds, read as the game reads it.
struct SaveFileContents {
    std::map<std::string, double, std::less<>> numbers;
    // False when the bytes are not a JSON object of numbers (not JSON, too deep, a value that is no number):
    // such a file is kept beside before it is replaced.
    bool wellFormed = true;
};

// What a flush writes over a file that held `old`: the file's numbers with the written ones merged in, a
// number the game writes as progress never lowered; and whether the old file is to be kept beside first,
// because the text leaves out something it held.
struct SaveMerge {
    std::string text;
    bool keepOld = false;
};

inline constexpr std::size_t maxSaveFileBytes = 64 * 1024;

SaveFileContents parseSaveFile(std::string_view bytes);
// The one form the game writes: {"savedLevel": 7} on one line, keys in order; always readable back whole.
std::string canonicalSaveText(const std::map<std::string, double, std::less<>>& numbers);
SaveMerge mergeSave(const SaveFileContents& old, const std::map<std::string, double, std::less<>>& written);

// dataDir/<name>.json holds a JSON object such as {"savedLevel": 7}.
//
// Progress only rises. A flush takes an advisory lock on dataDir/.save-lock, reads the file and writes, under
// each key, the higher of the file's number and the one written, so two games on one data folder never lower
// each other's progress. A value that cannot be saved stays with the store for the rest of the run (every
// handle opened later reads it) and is written again with the next flush. A file that is there but cannot be
// read is never replaced, nor is a symbolic link; one that is readable but not the game's form is kept beside
// first, as <name>.json.corrupt, then .corrupt.2 up to .corrupt.5 for the next ones (the last place holds the
// newest).
class FileStore : public KeyValueStore {
public:
    // Removes, under the lock, the temporary files a game killed while saving left behind.
    explicit FileStore(std::filesystem::path dataDir, SaveSteps steps = SaveSteps::system());
    // Waits for a save in flight, so what was flushed reaches the disk before the game ends.
    ~FileStore() override;
    FileStore(const FileStore&) = delete;
    FileStore& operator=(const FileStore&) = delete;

    // From now on a flush hands the save to a worker of `queue` and returns at once, so the loop never waits
    // on the disk or on a lock another program holds: the value written stays readable meanwhile and for the
    // rest of the run if the save fails. One save runs at a time, taking along whatever was flushed while it
    // ran. The listener hears on the loop's thread, through the queue.
    void saveOffLoop(frontend::LoopQueue& queue);

    // A name that is not 1 to 64 of A-Z, a-z, 0-9, '_' and '-' gives a handle that holds and writes nothing.
    std::unique_ptr<KeyValueHandle> open(std::string_view storeName) override;

    // Whether the last save failed to reach the disk. The listener hears the one-line reason whenever saving
    // starts to fail, once for each run of failures (the same line goes to standard error), so a window can
    // say so too.
    bool saveFailing() const;
    void setSaveFailedListener(std::function<void(const std::string& reason)> listener);

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

// Replaces `file` so that a crash at any moment leaves either the old bytes or the new ones, never a mix: a
// temporary file beside it is written and synced, renamed over it (over a link in its place too, never
// through one), and the folder synced. Empty when done, else what went wrong.
std::string replaceFileWhole(const std::filesystem::path& file, std::string_view bytes,
                             const SaveSteps& steps = SaveSteps::system());

// Removes the temporaries that replaceFileWhole(file, ...) left beside `file` when the game was killed.
void removeLeftTemporaries(const std::filesystem::path& file);

// Creates the folder and any missing parents, each readable by the player alone (0700). Empty when it is
// there afterwards, else what is wrong ("/home/p/.local/share is not a folder").
std::string makePrivateFolders(const std::filesystem::path& folder);

}  // namespace pictolock::desktop
