// Reading the player's files through one careful door: non-blocking opens, a type check, a size limit.
#include "desktop/plain_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "frontend/web_address.h"

namespace pictolock::desktop {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
}

int UniqueFd::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

OpenedFile openPlainFile(const std::filesystem::path& file) {
    OpenedFile opened;
    // O_NONBLOCK: a FIFO with no writer, or a device, would otherwise hold the game at the open.
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) {
        opened.error = errno;
        opened.status = errno == ENOENT || errno == ENOTDIR ? FileStatus::missing : FileStatus::failed;
        return opened;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        opened.error = errno;
        return opened;
    }
    if (!S_ISREG(info.st_mode)) {
        opened.status = FileStatus::notRegular;
        return opened;
    }
    // Reads stay non-blocking too: a file that claims to be regular (/proc/kmsg) may still wait for data that
    // never comes, and then answers EAGAIN instead. An ordinary file reads the same either way.
    opened.status = FileStatus::ok;
    opened.fd = std::move(fd);
    return opened;
}

MappedFile::MappedFile(const std::filesystem::path& file) {
    const OpenedFile opened = openPlainFile(file);
    struct stat info {};
    if (opened.status != FileStatus::ok || ::fstat(opened.fd.get(), &info) != 0 || info.st_size <= 0) return;
    void* mapped =
        ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, opened.fd.get(), 0);
    if (mapped == MAP_FAILED) return;  // the descriptor may close: the mapping stays
    data_ = mapped;
    size_ = static_cast<std::size_t>(info.st_size);
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        if (data_) ::munmap(data_, size_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

MappedFile::~MappedFile() {
    if (data_) ::munmap(data_, size_);
}

FileRead readPlainFile(const std::filesystem::path& file, std::size_t maxBytes) {
    FileRead result;
    OpenedFile opened = openPlainFile(file);
    result.status = opened.status;
    result.error = opened.error;
    if (opened.status != FileStatus::ok) return result;
    struct stat info {};
    if (::fstat(opened.fd.get(), &info) == 0 && static_cast<std::size_t>(info.st_size) > maxBytes) {
        result.status = FileStatus::tooLarge;
        return result;
    }
    // The size can change while reading; never hold more than the limit and one byte.
    std::string bytes;
    char chunk[16 * 1024];
    for (;;) {
        const ssize_t got = ::read(opened.fd.get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            result.status = FileStatus::failed;
            result.error = errno;
            return result;
        }
        if (got == 0) break;
        if (bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
            result.status = FileStatus::tooLarge;
            return result;
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    result.bytes = std::move(bytes);
    return result;
}

UniqueFd createInFolder(const std::filesystem::path& folder, std::string_view name, std::string& problem) {
    const std::string shown = printable((folder / name).native());
    if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..") {
        problem = shown + " is not a plain file name";
        return {};
    }
    const UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) {
        problem = "cannot open the folder " + printable(folder) + " (" + std::strerror(errno) + ")";
        return {};
    }
    const std::string fileName(name);
    UniqueFd fd(::openat(dir.get(), fileName.c_str(),
                         O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644));
    if (!fd) {
        problem = errno == ELOOP ? shown + " is a symbolic link"
                                 : "cannot write " + shown + " (" + std::strerror(errno) + ")";
        return {};
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = shown + " is not a regular file";
        return {};
    }
    // A second name for a file elsewhere, planted here: writing would change that file.
    if (info.st_nlink > 1) {
        problem = shown + " is a hard link to a file elsewhere";
        return {};
    }
    // Emptied only now that it is known to be a regular file of the folder's own.
    if (::ftruncate(fd.get(), 0) != 0) {
        problem = "cannot write " + shown + " (" + std::strerror(errno) + ")";
        return {};
    }
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::string readProblem(const FileRead& read, std::size_t maxBytes) {
    switch (read.status) {
        case FileStatus::ok: return {};
        case FileStatus::missing: return "does not exist";
        case FileStatus::notRegular: return "is not a regular file";
        case FileStatus::tooLarge:
            return maxBytes % 1024 == 0 ? "is larger than " + std::to_string(maxBytes / 1024) + " KiB"
                                        : "is larger than " + std::to_string(maxBytes) + " bytes";
        case FileStatus::failed: break;
    }
    return std::string("cannot be read (") + std::strerror(read.error) + ")";
}

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text` that stands for a code point from
// U+00A0 up (no C1 control, no overlong form, no surrogate), and the code point; length 0 when there is none.
std::pair<std::size_t, char32_t> printableSequence(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t point = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2, point = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3, point = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4, point = lead & 0x07;
    } else {
        return {0, 0};
    }
    if (text.size() < length) return {0, 0};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80) return {0, 0};
        point = point << 6 | (byte(i) & 0x3f);
    }
    const char32_t smallest[] = {0, 0, 0xa0, 0x800, 0x10000};
    if (point < smallest[length] || (point >= 0xd800 && point <= 0xdfff) || point > 0x10ffff) return {0, 0};
    return {length, point};
}

}  // namespace

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto c = static_cast<unsigned char>(text.front());
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += static_cast<char>(c);
            text.remove_prefix(1);
            continue;
        }
        if (const auto [length, point] =
                c >= 0x80 ? printableSequence(text) : std::pair<std::size_t, char32_t>();
            length > 0) {
            // A character that shows nothing or turns the line around (U+202E) is named, never sent.
            if (frontend::invisibleCharacterAt(text) > 0) {
                char escape[12];
                if (point <= 0xffff)
                    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(point));
                else
                    std::snprintf(escape, sizeof escape, "\\U%08x", static_cast<unsigned>(point));
                out += escape;
            } else {
                out += text.substr(0, length);
            }
            text.remove_prefix(length);
            continue;
        }
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: {
                char escape[5];
                std::snprintf(escape, sizeof escape, "\\x%02x", c);
                out += escape;
            }
        }
        text.remove_prefix(1);
    }
    return out;
}

}  // namespace pictolock::desktop
