// What one extraction call did: entries written, entries skipped, failures,
// and the result code that follows from them.
//
// Result code rule: a full disk comes first, then an unwritable destination,
// then a stop the caller asked for, then the first other failure; without a
// failure the code is the number of skipped entries (capped at 32767), and 0
// when nothing was skipped.
// An entry is "skipped" when the call left it off the disk on purpose: refused
// as hostile, or of a kind that is never made (a device, a FIFO, a socket).
// The call succeeds, yet the archive holds something that is not on disk, so
// the caller must not remove the archive. An entry whose identical file was
// already there is on disk as itself: it counts as already there, not as
// skipped. Content that could not be written is a failure.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace archcore {

// Short English name of a result code, for reports ("damaged data").
std::string_view describeCode(int32_t code);

class Outcome {
  public:
    void extracted(std::string_view name);
    // An entry counted as extracted was removed again (a link made while a
    // stream's checksum was pending, which then failed): the count says what
    // is on disk.
    void withdrawn();
    void skipped(std::string_view name, std::string_view why);
    // The entry's file was already there with the same content.
    void alreadyThere(std::string_view name);
    // The entry was written under another path than its stored name (a ".."
    // part dropped): a report line names both.
    void placed(std::string_view name, std::string_view path);
    void failed(int32_t code, std::string_view name, std::string_view why);
    // A line for the report about an entry that counts as it is.
    void noted(std::string_view name, std::string_view why);
    // The charset the archive's names were read in, when the report should
    // name it (a line after the summary).
    void namesReadAs(std::string_view charset) { namesCharset_ = std::string(charset); }
    // Adds what another part of the same call did (parallel workers); this
    // outcome's first failure stays first.
    void merge(const Outcome &other);
    // Moves the report lines and the first failure recorded so far into the
    // outcome returned; the counts and the stop flags stay here. Parallel
    // workers cut their outcome this way per entry so that the parts can be
    // merged in archive order.
    Outcome takeNotes();
    bool hasNotes() const { return firstFailure_ != 0 || !details_.empty() || !placed_.empty(); }

    // Called before a report line or a failure is recorded, so that a writer
    // still naming files in the background accounts for them first and the
    // lines keep archive order. Empty: none. Not copied with the outcome.
    void setBeforeNote(std::function<void()> hook) { beforeNote_.call = std::move(hook); }

    int32_t code() const;
    uint32_t extractedCount() const { return extracted_; }
    uint32_t skippedCount() const { return skipped_; }
    uint32_t alreadyThereCount() const { return alreadyThere_; }
    // True once a full disk or an unwritable destination was met, or the
    // caller asked to stop (ARC_ERROR_CANCELLED): readers stop.
    bool fatal() const { return diskFull_ || cannotWrite_ || cancelled_; }
    bool cancelled() const { return cancelled_; }

    // The report for the output area: a summary line, then the first details.
    std::string report() const;

  private:
    void note(std::string line);
    void beforeNote() const {
        if (beforeNote_.call)
            beforeNote_.call();
    }

    struct Hook {
        std::function<void()> call;
        Hook() = default;
        Hook(const Hook &) {}
        Hook &operator=(const Hook &) { return *this; }
    };

    uint32_t extracted_ = 0;
    uint32_t skipped_ = 0;
    uint32_t alreadyThere_ = 0;
    bool diskFull_ = false;
    bool cannotWrite_ = false;
    bool cancelled_ = false;
    int32_t firstFailure_ = 0;
    std::string namesCharset_;
    std::vector<std::string> details_;
    std::vector<std::string> placed_; // "placed A as B", reported after details_
    Hook beforeNote_;
};

// Copies text into a caller's output area of size bytes: cut to size - 1
// bytes at a UTF-8 character boundary and NUL-terminated. Null or size 0:
// nothing is written.
void writeOutputArea(char *output, uint32_t size, std::string_view text);

} // namespace archcore
