// The player's say on usage reports, kept with the progress in the data folder (usage-sharing.txt).
#pragma once

#include <filesystem>
#include <string>

#include "frontend/sharing_record.h"

namespace pictolock::desktop {

inline constexpr const char* sharingFileName = "usage-sharing.txt";

// The record the data folder holds; an empty one (the player has said nothing) when there is none to read.
frontend::SharingRecord readSharingRecord(const std::filesystem::path& dataDir);

// Replaces the kept record whole (never through a link); empty when done, else what went wrong.
std::string keepSharingRecord(const std::filesystem::path& dataDir, const frontend::SharingRecord& record);

}  // namespace pictolock::desktop
