// A real, tiny disk for one test: a tmpfs of a few pages mounted under the test's folder, to be filled up.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace pictolock::desktop {

class SmallDisk {
public:
    // Mounts it at `at` (made if needed); mounted() is false where the test may not mount (not root).
    explicit SmallDisk(std::filesystem::path at, const char* size = "64k") : at_(std::move(at)) {
        std::filesystem::create_directories(at_);
        const std::string options = std::string("size=") + size + ",mode=0700";
        mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::filesystem::path& path() const { return at_; }

    // Writes `file` until the disk holds not one byte more.
    void fill(const std::filesystem::path& file) const {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        char block[512] = {};
        while (fd >= 0 && ::write(fd, block, sizeof block) > 0) {
        }
        while (fd >= 0 && ::write(fd, block, 1) > 0) {
        }
        if (fd >= 0) ::close(fd);
    }

private:
    std::filesystem::path at_;
    bool mounted_ = false;
};

}  // namespace pictolock::desktop
