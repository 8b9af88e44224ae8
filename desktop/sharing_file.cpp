// Reading and replacing the usage-sharing record through the data folder's careful doors.
#include "desktop/sharing_file.h"

#include "desktop/plain_file.h"
#include "desktop/save_store.h"

namespace pictolock::desktop {
namespace {

// A record is three short lines.
constexpr std::size_t maxSharingBytes = 4096;

}  // namespace

frontend::SharingRecord readSharingRecord(const std::filesystem::path& dataDir) {
    removeLeftTemporaries(dataDir / sharingFileName);
    const FileRead read = readPlainFile(dataDir / sharingFileName, maxSharingBytes);
    return read.status == FileStatus::ok ? frontend::parseSharingRecord(read.bytes)
                                         : frontend::SharingRecord{};
}

std::string keepSharingRecord(const std::filesystem::path& dataDir, const frontend::SharingRecord& record) {
    if (std::string problem = makePrivateFolders(dataDir); !problem.empty()) return problem;
    return replaceFileWhole(dataDir / sharingFileName, frontend::sharingRecordText(record));
}

}  // namespace pictolock::desktop
