// The usage reports not yet delivered, kept in the data folder between runs: read once at the start, replaced
// whole off the loop's thread whenever the queue changes, never written through a link, bounded, and held by
// one game at a time.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "desktop/plain_file.h"

namespace pictolock::desktop {

class UnsentReportsFile {
public:
    // The queue's own bound keeps it near a quarter of this; a file larger than this is none of ours.
    static constexpr std::size_t maxBytes = 64 * 1024;

    // Takes the file for this run, without waiting, under an advisory lock on `.unsent-lock` beside it, and
    // removes what a run killed while writing left behind. While another game holds it (two games on one data
    // folder), this one neither reads nor writes it: the kept reports are sent once, by the game that took
    // them, and this run's own are kept only while it runs.
    explicit UnsentReportsFile(std::filesystem::path file);
    ~UnsentReportsFile();  // writes the last text handed over, then stops the writer
    UnsentReportsFile(const UnsentReportsFile&) = delete;
    UnsentReportsFile& operator=(const UnsentReportsFile&) = delete;

    // Whether this run holds the file.
    bool held() const { return held_; }

    // What the last run kept; empty when there is nothing to read (no file, none of ours, held elsewhere).
    std::string kept() const;

    // Returns at once; the writer replaces the file with the newest text handed over, its oldest lines left
    // out past maxBytes. Empty text removes the file. When the file cannot be written, one line on standard
    // error says so, once.
    void keep(std::string text);

    // Blocks until the text handed over last has been written (or has failed to be).
    void drain();

private:
    void writeTexts();
    void write(const std::string& text);  // on the writer thread

    std::filesystem::path file_;
    UniqueFd lock_;  // closing it, as the game ends, lets the next game take the file
    bool held_ = true;
    bool reported_ = false;  // the writer thread's

    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::string> next_;
    std::uint64_t handed_ = 0;
    std::uint64_t written_ = 0;
    bool stopping_ = false;
    std::thread writer_;  // last, so it starts after everything it uses
};

}  // namespace pictolock::desktop
