// Which of SDL's renderers draws the window: the graphics card's where the machine has one, else SDL's own.
#pragma once

#include <filesystem>
#include <string_view>

namespace pictolock::desktop {

enum class RendererKind { Software, Accelerated };

// "software" or "accelerated" as the player asked; anything else (nothing asked) chooses by the machine:
// OpenGL drawn by the processor (what a machine without a graphics card would get) costs far more memory,
// threads and start-up time than SDL's own software renderer, so the card's renderer is chosen only where a
// render device exists under `deviceDir` and the user has not asked OpenGL for software drawing
// (`softwareGl`, from LIBGL_ALWAYS_SOFTWARE).
RendererKind chooseRenderer(std::string_view asked, const std::filesystem::path& deviceDir = "/dev/dri",
                            const char* softwareGl = nullptr);

}  // namespace pictolock::desktop
