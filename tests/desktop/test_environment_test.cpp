// The desktop tests run headless (SDL's dummy drivers), with the slow unwinder that sees the system's frames.
#include <gtest/gtest.h>

#include <cstdlib>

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
