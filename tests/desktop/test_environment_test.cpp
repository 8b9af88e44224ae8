// The desktop tests run headless: SDL's dummy drivers, and under the sanitizers the system libraries' own
// lifetime allocations are not counted as our leaks.
#include <gtest/gtest.h>

#include <cstdlib>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libpango\nleak:libharfbuzz.so\nleak:librsvg-2.so\nleak:libcairo.so\n"
           "leak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libX11.so\nleak:libdbus-1.so\nleak:libSDL2\n";
}

// The system libraries are built without frame pointers; only the slow unwinder sees their frames.
extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}

namespace {

class Headless : public testing::Environment {
public:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
};

const testing::Environment* const headless = testing::AddGlobalTestEnvironment(new Headless);

}  // namespace
