// Choosing the renderer by the render devices the machine has.
#include "desktop/renderer_choice.h"

#include <string>

namespace pictolock::desktop {

// Takes the first answer it finds: the player's exact word, then the OpenGL setting, then a scan
// of `deviceDir`, with software when none decides.
RendererKind chooseRenderer(std::string_view asked, const std::filesystem::path& deviceDir,
                            const char* softwareGl) {
    if (asked == "software") return RendererKind::Software;
    if (asked == "accelerated") return RendererKind::Accelerated;
    // Unset, empty and "0" let the scan go on; any other value, even "false", picks software.
    if (softwareGl && *softwareGl && std::string_view(softwareGl) != "0") return RendererKind::Software;
    std::error_code error;
    // With the error code a missing or unreadable directory ends the loop instead of throwing, and
    // so gives software.
    for (auto it = std::filesystem::directory_iterator(deviceDir, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        // The name alone decides, without opening the device: "renderD128" matches, "card0" does
        // not.
        if (it->path().filename().string().starts_with("renderD")) return RendererKind::Accelerated;
    }
    return RendererKind::Software;
}

}  // namespace pictolock::desktop
