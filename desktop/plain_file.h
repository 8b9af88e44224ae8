// Opening the player's files without ever waiting on one: regular files only, up to a limit.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace pictolock::desktop {

// A file descriptor closed when it goes.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release();

private:
    int fd_ = -1;
};

enum class FileStatus {
    ok,
    missing,     // nothing there (or a part of the path is not a folder)
    notRegular,  // a folder, a FIFO, a device or a socket: never read, never waited on
    tooLarge,    // more bytes than the reader's limit
    failed,      // there, but it cannot be opened or read (permission, I/O error); `error` says why
};

struct OpenedFile {
    FileStatus status = FileStatus::failed;
    UniqueFd fd;
    int error = 0;  // errno when failed
};

// Opens an existing file for reading. Opening never blocks (a FIFO or a device is opened non-blocking and
// refused at once), a file that is not regular is refused, and the descriptor stays non-blocking, so a read
// of a file that only claims to be regular (/proc/kmsg) fails with EAGAIN rather than waiting.
OpenedFile openPlainFile(const std::filesystem::path& file);

struct FileRead {
    FileStatus status = FileStatus::failed;
    std::string bytes;  // the whole file when ok
    int error = 0;      // errno when failed
};

// The whole file when it is a regular file of at most `maxBytes`.
FileRead readPlainFile(const std::filesystem::path& file, std::size_t maxBytes);

// A regular file mapped read-only into memory for as long as it lives: whoever reads it takes the pages it
// needs, with no call to the system for each read. Empty when the file cannot be opened, is not regular,
// is empty or cannot be mapped.
class MappedFile {
public:
    MappedFile() = default;
    explicit MappedFile(const std::filesystem::path& file);
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    const void* data() const { return data_; }
    std::size_t size() const { return size_; }
    explicit operator bool() const { return data_ != nullptr; }

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

// Creates (or empties) the file `name` right inside `folder` for writing; `name` holds no slash. Never writes
// through a symbolic link or a hard link, nor into anything but a regular file. On failure, no descriptor and
// `problem` says why.
UniqueFd createInFolder(const std::filesystem::path& folder, std::string_view name, std::string& problem);

// What went wrong with a read, in a few words after the file's name: "is not a regular file", "is larger than
// 64 KiB", "cannot be read (Permission denied)", "does not exist". Empty when it went well.
std::string readProblem(const FileRead& read, std::size_t maxBytes);

// The text with every control character, backslash and byte that is not printable ASCII or UTF-8 written as
// an escape (\n, \t, \x1b), and every character that shows nothing or turns the line around (the table of
// frontend/invisible_characters.h: U+00AD, U+200B, U+202E, ...) as its code point (\u202e), so a message
// stays one line that reads as it is and sends nothing to the terminal. Every message of the desktop quotes
// the player's words and paths through it.
std::string printable(std::string_view text);
inline std::string printable(const std::string& text) {
    return printable(std::string_view(text));
}
inline std::string printable(const char* text) {
    return printable(std::string_view(text));
}
inline std::string printable(const std::filesystem::path& path) {
    return printable(std::string_view(path.native()));
}

}  // namespace pictolock::desktop
