/*
 * Collects what an extraction did and turns it into a result code and a text report. Each
 * recording method updates counts or flags, and those that write a line first run the hook, so
 * that work still pending can record its own lines earlier. Detail lines pass through the escaping
 * helpers before they are stored, which lets report() join them as they are. takeNotes() and
 * merge() split an outcome and put it back together, so lines and failures can be reordered while
 * counts are added once.
 */
#include "archivers/core/outcome.h"

#include "archivers/include/archiver_api.h"

#include <algorithm>
#include <cstring>

namespace archcore {
namespace {
// Limits the stored detail lines, the stored placed lines, and both together in the report.
constexpr size_t kMaxDetails = 12;

// Text of the report with every other control character (C0, DEL, and C1
// in UTF-8) as "\xHH", so that nothing from an archive can end a line of
// the report or reach a terminal or a log as a control: the report's only
// control characters are its own line ends.
std::string withoutControls(std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // 0 stands in at the end of the text, so a final lone 0xC2 is copied as an ordinary byte.
        const unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        unsigned char control;
        // A line feed becomes \x0a. The pair C2 9B becomes \x9b: the index steps over the second
        // byte, so the pair yields one escape.
        if (c < 0x20 || c == 0x7F)
            control = c;
        else if (c == 0xC2 && next >= 0x80 && next <= 0x9F)
            control = static_cast<unsigned char>(text[++i]);
        else {
            out += text[i];
            continue;
        }
        out += "\\x";
        out += kHex[control >> 4];
        out += kHex[control & 15];
    }
    return out;
}

// A name as the report shows it: a NUL (which would end the output area's
// text there) as "%00", and then a literal "%" as "%25", as undecodable
// bytes are escaped; other control characters as "\xHH".
std::string shown(std::string_view name) {
    // A name without NUL keeps its "%" as it is. With one, "a%" followed by NUL gives "a%25%00",
    // so the two stay distinguishable. This must come before withoutControls, which would turn the
    // NUL into \x00.
    if (name.find('\0') == std::string_view::npos)
        return withoutControls(name);
    std::string text;
    for (const char c : name)
        text += c == '\0' ? "%00" : c == '%' ? "%25" : std::string(1, c);
    return withoutControls(text);
}
} // namespace

std::string_view describeCode(int32_t code) {
    switch (code) {
    case ARC_OK:
        return "ok";
    case ARC_ERROR_DISK_FULL:
        return "no room on the disk";
    case ARC_ERROR_CANNOT_WRITE:
        return "the destination cannot be written";
    case ARC_ERROR_BAD_COMMAND:
        return "bad command line";
    case ARC_ERROR_CANNOT_OPEN:
        return "the archive cannot be opened";
    case ARC_ERROR_NOT_ARCHIVE:
        return "not an archive of this kind";
    case ARC_ERROR_DAMAGED:
        return "damaged data";
    case ARC_ERROR_UNSUPPORTED:
        return "unsupported method";
    case ARC_ERROR_ENCRYPTED:
        return "encrypted entry";
    case ARC_ERROR_VOLUME:
        return "volume part or missing volume";
    case ARC_ERROR_FILE_EXISTS:
        return "a different file exists and was kept";
    case ARC_ERROR_INTERNAL:
        return "internal failure";
    case ARC_ERROR_CANCELLED:
        return "stopped at the caller's request";
    case ARC_ERROR_NOT_HELD:
        return "the destination volume cannot hold it";
    case ARC_ERROR_ALREADY_RUNNING:
        return "already running";
    default:
        return "error";
    }
}

// Lines past the limit are dropped silently; counts and failure state are kept by the callers and
// stay exact. The hook is not run here, so merge() can add many lines after running it once.
void Outcome::note(std::string line) {
    if (details_.size() < kMaxDetails)
        details_.push_back(std::move(line));
}

void Outcome::extracted(std::string_view) {
    ++extracted_;
}

// The guard keeps the unsigned count from wrapping below zero.
void Outcome::withdrawn() {
    if (extracted_ > 0)
        --extracted_;
}

// The hook runs before anything is recorded, since it may add lines to this same outcome.
void Outcome::skipped(std::string_view name, std::string_view why) {
    beforeNote();
    ++skipped_;
    note("skipped " + shown(name) + ": " + withoutControls(why));
}

void Outcome::noted(std::string_view name, std::string_view why) {
    beforeNote();
    note("note " + shown(name) + ": " + withoutControls(why));
}

void Outcome::alreadyThere(std::string_view) {
    ++alreadyThere_;
}

void Outcome::placed(std::string_view name, std::string_view path) {
    beforeNote();
    // After the lines of what is not on disk, which matter more.
    if (placed_.size() < kMaxDetails)
        placed_.push_back("placed " + shown(name) + " as " + shown(path));
}

// The three stopping conditions have flags of their own and leave firstFailure_ alone, so code()
// can rank them above an earlier failure: damaged data followed by a full disk reports the full
// disk.
void Outcome::failed(int32_t code, std::string_view name, std::string_view why) {
    beforeNote();
    if (code == ARC_ERROR_DISK_FULL)
        diskFull_ = true;
    else if (code == ARC_ERROR_CANNOT_WRITE)
        cannotWrite_ = true;
    else if (code == ARC_ERROR_CANCELLED)
        cancelled_ = true;
    else if (firstFailure_ == 0)
        firstFailure_ = code;
    std::string line = "error";
    if (!name.empty())
        line += " " + shown(name);
    line += ": " + withoutControls(why.empty() ? describeCode(code) : why);
    note(std::move(line));
}

// Call order matters: the first nonzero failure and the first charset stay, and lines are appended
// only while there is room. Merge parts in the order their lines should appear.
void Outcome::merge(const Outcome &other) {
    beforeNote();
    extracted_ += other.extracted_;
    skipped_ += other.skipped_;
    alreadyThere_ += other.alreadyThere_;
    diskFull_ = diskFull_ || other.diskFull_;
    cannotWrite_ = cannotWrite_ || other.cannotWrite_;
    cancelled_ = cancelled_ || other.cancelled_;
    if (firstFailure_ == 0)
        firstFailure_ = other.firstFailure_;
    if (namesCharset_.empty())
        namesCharset_ = other.namesCharset_;
    for (const std::string &line : other.details_)
        note(line);
    for (const std::string &line : other.placed_)
        if (placed_.size() < kMaxDetails)
            placed_.push_back(line);
}

// firstFailure_ moves out with the lines, so merging parts in archive order picks the earliest
// failure. Counts and stop flags stay behind and are added when the remainder is merged; copying
// them here would count entries twice.
Outcome Outcome::takeNotes() {
    Outcome notes;
    notes.firstFailure_ = firstFailure_;
    notes.details_ = std::move(details_);
    notes.placed_ = std::move(placed_);
    placed_.clear();
    firstFailure_ = 0;
    // A moved-from vector has unspecified contents, so both are cleared explicitly before reuse.
    details_.clear();
    return notes;
}

int32_t Outcome::code() const {
    if (diskFull_)
        return ARC_ERROR_DISK_FULL;
    if (cannotWrite_)
        return ARC_ERROR_CANNOT_WRITE;
    if (cancelled_)
        return ARC_ERROR_CANCELLED;
    if (firstFailure_ != 0)
        return firstFailure_;
    // 40000 skipped entries give 32767, which stays below the 0x8000 threshold report() uses to
    // tell a failure from a skip count.
    return static_cast<int32_t>(std::min<uint32_t>(skipped_, 32767));
}

std::string Outcome::report() const {
    const int32_t result = code();
    std::string text;
    if (result > 0x8000)
        text = "failed (" + std::to_string(result) + ", " + std::string(describeCode(result)) + "): ";
    else
        text = "done: ";
    text += std::to_string(extracted_) + " extracted, " + std::to_string(skipped_) + " skipped";
    if (alreadyThere_ > 0)
        text += ", " + std::to_string(alreadyThere_) + " already there";
    text += "\n";
    if (!namesCharset_.empty())
        text += "names read as " + namesCharset_ + "\n";
    for (const std::string &line : details_)
        text += line + "\n";
    // Placed lines only fill the room the details leave: with 10 details, at most 2 are shown.
    for (size_t i = 0; i < placed_.size() && details_.size() + i < kMaxDetails; ++i)
        text += placed_[i] + "\n";
    return text;
}

void writeOutputArea(char *output, uint32_t size, std::string_view text) {
    if (!output || size == 0)
        return;
    // One byte is reserved for the NUL. If the first byte left out continues a character, the cut
    // moves back to that character's start: for "abé" (4 bytes) and size 4, n goes from 3 to 2 and
    // "ab" is written.
    size_t n = std::min<size_t>(text.size(), size - 1);
    // Do not cut a UTF-8 sequence in two.
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(output, text.data(), n);
    output[n] = '\0';
}

} // namespace archcore
