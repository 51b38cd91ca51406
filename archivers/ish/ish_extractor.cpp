/*
 * Finds ish files in a text and hands their decoded bytes to an EntrySink, reading multi-volume
 * sets twice. In the first scan single files go straight to the sink, while volumes are only
 * decoded against their CRC and the place of each intact one is noted in a SetIndex. If sets still
 * have gaps, sibling files are scanned to fill that same index. Complete sets are then decoded
 * again, volume by volume in order, from the noted places, so the text has to be seekable and the
 * sibling list must keep its order until the end.
 */
#include "archivers/ish/ish_extractor.h"

#include "archivers/ish/ish_crc.h"
#include "archivers/ish/ish_scanner.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <memory>
#include <optional>

namespace ish {
namespace {

// Limits that keep the bookkeeping of hostile texts small.
constexpr size_t kMaxSets = 1024;
constexpr size_t kMaxSiblings = 256;

// Where an intact volume was found: the offset the scanner passed to begin(), used later to seek
// there and scan again.
struct Location {
    int source = -1; // -1: the text itself; otherwise an index into the sibling list
    uint64_t offset = 0;
};

// Slots are indexed by volume number directly, so slot 0 stays unused. An empty slot means that no
// intact copy has been seen, whether the volume is absent or only damaged.
struct VolumeSet {
    Header header; // of the first volume seen
    uint32_t count = 0;
    std::array<std::optional<Location>, 100> volumes;
    bool complete() const {
        for (uint32_t v = 1; v <= count; ++v)
            if (!volumes[v])
                return false;
        return true;
    }
};

class SetIndex {
  public:
    // Key and variant must both match: equal keys in different variants are kept as separate sets.
    VolumeSet *find(const Header &h) {
        for (auto &set : sets_)
            if (set.header.setKey == h.setKey && set.header.variant == h.variant)
                return &set;
        return nullptr;
    }
    // Null when the table is full. The pointer holds only until the next add(), since a growing
    // vector moves its elements; the passes therefore look the set up again in end().
    VolumeSet *add(const Header &h) {
        if (sets_.size() >= kMaxSets)
            return nullptr;
        VolumeSet set;
        set.header = h;
        set.count = h.volumeCount();
        sets_.push_back(set);
        return &sets_.back();
    }
    std::vector<VolumeSet> &sets() { return sets_; }
    bool anyIncomplete() const {
        return std::any_of(sets_.begin(), sets_.end(), [](const VolumeSet &s) { return !s.complete(); });
    }

  private:
    std::vector<VolumeSet> sets_;
};

// Decodes a volume without keeping its bytes, to learn whether it is intact.
class VolumeCheck {
  public:
    void begin(const Header &h, uint64_t offset) {
        header_ = h;
        offset_ = offset;
        crc_ = Crc16();
    }
    void data(const uint8_t *bytes, size_t size) { crc_.update(bytes, size); }
    // A good scan status is not enough: the decoded bytes must also give the CRC the volume's own
    // header states.
    bool intact(FileStatus status) const {
        return status == FileStatus::Ok && crc_.value() == header_.volumeCrc16;
    }
    const Header &header() const { return header_; }
    uint64_t offset() const { return offset_; }

  private:
    Header header_;
    uint64_t offset_ = 0;
    Crc16 crc_;
};

// First pass over the text: single files go to the sink, volumes are checked and indexed.
class TextPass : public FileHandler {
  public:
    TextPass(EntrySink &sink, SetIndex &index, ExtractResult &result)
        : sink_(sink), index_(index), result_(result) {}

    Action begin(const Header &h, uint64_t offset) override {
        // Set for each header, because data() and end() carry no header and choose between sink
        // and check by this flag.
        single_ = !h.multiVolume();
        if (single_) {
            ++result_.files;
            return sink_.begin(entryFromHeader(h)) ? Action::Decode : Action::Skip;
        }
        VolumeSet *set = index_.find(h);
        if (set && set->volumes[h.volume])
            return Action::Skip; // already have a good copy of this volume
        // With the table full, volumes of new sets are skipped, while sets already known can still
        // gain volumes.
        if (!set && !index_.add(h))
            return Action::Skip;
        check_.begin(h, offset);
        return Action::Decode;
    }
    bool data(const uint8_t *bytes, size_t size) override {
        if (single_)
            return sink_.write(bytes, size);
        check_.data(bytes, size);
        return true;
    }
    void end(FileStatus status, int) override {
        if (single_) {
            sink_.end(status);
            ++(status == FileStatus::Ok ? result_.delivered : result_.failed);
            return;
        }
        // Only an intact copy fills the slot. If volume 2 is damaged here and appears again
        // further on, the slot is still empty and begin() decodes the second copy.
        if (check_.intact(status))
            if (VolumeSet *set = index_.find(check_.header()))
                set->volumes[check_.header().volume] = Location{-1, check_.offset()};
    }
    void orphanLines(uint64_t offset, uint64_t lines) override {
        if (result_.orphans.size() < kMaxSets)
            result_.orphans.push_back({offset, lines});
    }

  private:
    EntrySink &sink_;
    SetIndex &index_;
    ExtractResult &result_;
    VolumeCheck check_;
    bool single_ = true;
};

// Pass over a sibling file: only missing volumes of known sets are taken.
class SiblingPass : public FileHandler {
  public:
    SiblingPass(SetIndex &index, int source) : index_(index), source_(source) {}
    Action begin(const Header &h, uint64_t offset) override {
        if (!h.multiVolume())
            return Action::Skip;
        VolumeSet *set = index_.find(h);
        // The first intact copy wins, so a volume found in the text or in an earlier sibling is
        // not decoded again.
        if (!set || set->volumes[h.volume])
            return Action::Skip;
        check_.begin(h, offset);
        return Action::Decode;
    }
    bool data(const uint8_t *bytes, size_t size) override {
        check_.data(bytes, size);
        return true;
    }
    void end(FileStatus status, int) override {
        // source_ is noted with the offset, so that assembly knows which sibling to reopen.
        if (check_.intact(status))
            if (VolumeSet *set = index_.find(check_.header()))
                set->volumes[check_.header().volume] = Location{source_, check_.offset()};
    }

  private:
    SetIndex &index_;
    int source_;
    VolumeCheck check_;
};

// Delivers one volume of a complete set to the sink, in order.
class AssemblyPass : public FileHandler {
  public:
    AssemblyPass(EntrySink &sink, const Header &setHeader, uint32_t volume, Crc16 &crc16, Crc32 &crc32)
        : sink_(sink), setHeader_(setHeader), volume_(volume), crc16_(crc16), crc32_(crc32) {}
    Action begin(const Header &h, uint64_t) override {
        // The header met at the noted offset must be the expected volume. Otherwise nothing is
        // decoded, started_ stays false and status() reports Truncated.
        if (h.setKey != setHeader_.setKey || h.volume != volume_)
            return Action::StopScan;
        started_ = true;
        return Action::Decode;
    }
    bool data(const uint8_t *bytes, size_t size) override {
        // Both sums belong to assemble() and run on from volume to volume, as they cover the whole
        // file and not this part.
        crc16_.update(bytes, size);
        crc32_.update(bytes, size);
        return sink_.write(bytes, size);
    }
    void end(FileStatus status, int) override { status_ = status; }
    FileStatus status() const { return started_ ? status_ : FileStatus::Truncated; }

  private:
    EntrySink &sink_;
    const Header &setHeader_;
    uint32_t volume_;
    Crc16 &crc16_;
    Crc32 &crc32_;
    bool started_ = false;
    FileStatus status_ = FileStatus::Truncated;
};

// Holds one sibling open at a time: opening the next closes the last, so a returned pointer to a
// sibling must not be used after another is opened.
class Sources {
  public:
    Sources(TextSource &text, std::vector<std::string> siblings) : text_(text), paths_(std::move(siblings)) {}
    // Opens a source and puts it at `offset`; nullptr when it cannot be read.
    TextSource *open(int source, uint64_t offset) {
        TextSource *s = &text_;
        if (source >= 0) {
            file_ = std::make_unique<FileSource>(paths_[static_cast<size_t>(source)]);
            if (!file_->isOpen())
                return nullptr;
            s = file_.get();
        }
        return s->seek(offset) ? s : nullptr;
    }

  private:
    TextSource &text_;
    std::vector<std::string> paths_;
    std::unique_ptr<FileSource> file_;
};

// Needs a complete set, since every slot from 1 to count is dereferenced. With volume 1 in the
// text and volume 2 in sibling 0, it opens source -1 and then source 0, each at its own offset.
FileStatus assemble(const VolumeSet &set, Sources &sources, EntrySink &sink) {
    Crc16 crc16;
    Crc32 crc32;
    for (uint32_t v = 1; v <= set.count; ++v) {
        const Location &at = *set.volumes[v];
        TextSource *source = sources.open(at.source, at.offset);
        if (!source)
            return FileStatus::Truncated;
        AssemblyPass pass(sink, set.header, v, crc16, crc32);
        ScanOptions options;
        options.oneFile = true;
        scanText(*source, at.offset, pass, options);
        // The sink already has the bytes of the volumes before this one; it learns of the failure
        // through the status the caller passes to end().
        if (pass.status() != FileStatus::Ok)
            return pass.status();
    }
    // Volumes that are each intact may still not form one file, so the joined bytes are checked
    // against both whole-file sums.
    if (crc16.value() != set.header.fileCrc16 || crc32.value() != set.header.fileCrc32)
        return FileStatus::CrcMismatch;
    return FileStatus::Ok;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter: tolower() is undefined for a negative char, which bytes above
               // 0x7F can be.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool isVolumeExtension(std::string_view ext) {
    if (equalsIgnoringCase(ext, "ish") || equalsIgnoringCase(ext, "log"))
        return true;
    // Accepts i and two digits, such as "i07" or "I12"; "i7" fails on length and "img" on the
    // digits.
    return ext.size() == 3 && (ext[0] == 'i' || ext[0] == 'I') &&
           std::isdigit(static_cast<unsigned char>(ext[1])) &&
           std::isdigit(static_cast<unsigned char>(ext[2]));
}

// Only the last extension goes: "disk.tar.i01" gives "disk.tar". A name without a dot is returned
// whole.
std::string baseOf(const std::string &name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace

Entry entryFromHeader(const Header &h) {
    Entry e;
    e.name = h.name;
    e.size = h.size;
    e.dosTime = h.dosTime;
    e.zoneWest = h.zoneWest;
    e.flags = h.flags;
    e.os = h.os;
    e.variant = h.variant;
    e.volumes = h.volumeCount();
    return e;
}

ExtractResult extractText(TextSource &text, EntrySink &sink, const SiblingLister &siblings) {
    ExtractResult result;
    SetIndex index;
    TextPass first(sink, index, result);
    // Only this scan decides readError; a sibling that cannot be read just leaves its volumes
    // missing.
    result.readError = !scanText(text, 0, first);

    std::vector<std::string> siblingPaths;
    // The lister may be empty, and it is called only when a set has gaps, so a text complete in
    // itself costs no folder search.
    if (index.anyIncomplete() && siblings) {
        siblingPaths = siblings();
        if (siblingPaths.size() > kMaxSiblings)
            siblingPaths.resize(kMaxSiblings);
        // Stops as soon as no set has a gap. The index i is stored in each Location, so the paths
        // must not be reordered afterwards.
        for (size_t i = 0; i < siblingPaths.size() && index.anyIncomplete(); ++i) {
            FileSource file(siblingPaths[i]);
            if (!file.isOpen())
                continue;
            SiblingPass pass(index, static_cast<int>(i));
            scanText(file, 0, pass);
        }
    }

    Sources sources(text, std::move(siblingPaths));
    for (const VolumeSet &set : index.sets()) {
        // An incomplete set never reaches the sink and is not counted in files. With volumes 1 and
        // 3 of 4 found, the missing list is 2 and 4.
        if (!set.complete()) {
            IncompleteSet missing;
            missing.name = set.header.name;
            missing.volumes = set.count;
            for (uint32_t v = 1; v <= set.count; ++v)
                if (!set.volumes[v])
                    missing.missing.push_back(v);
            result.incomplete.push_back(std::move(missing));
            continue;
        }
        // Counted before the sink is asked, so a set it declines is in files but in neither
        // delivered nor failed.
        ++result.files;
        if (!sink.begin(entryFromHeader(set.header)))
            continue;
        const FileStatus status = assemble(set, sources, sink);
        // Called for failed sets too, so every accepted begin() is paired with an end().
        sink.end(status);
        ++(status == FileStatus::Ok ? result.delivered : result.failed);
    }
    return result;
}

std::vector<std::string> findVolumeSiblings(const std::string &archivePath) {
    namespace fs = std::filesystem;
    std::vector<std::string> found;
    std::error_code ec;
    const fs::path archive(archivePath);
    const std::string base = baseOf(archive.filename().string());
    // A bare file name has no parent path, and the current folder is searched then.
    fs::path folder = archive.parent_path();
    if (folder.empty())
        folder = ".";
    // The error_code forms do not throw: an unreadable folder gives an empty list, and an error
    // midway keeps what was found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const size_t dot = name.rfind('.');
        if (dot == std::string::npos || !equalsIgnoringCase(name.substr(0, dot), base) ||
            !isVolumeExtension(std::string_view(name).substr(dot + 1)))
            continue;
        std::error_code fileError;
        // The archive matches its own pattern and has been scanned already, so it is left out by
        // file identity, not by spelling. If the comparison fails, the file is kept.
        if (!it->is_regular_file(fileError) || fs::equivalent(it->path(), archive, fileError))
            continue;
        found.push_back(it->path().string());
        if (found.size() >= kMaxSiblings)
            break;
    }
    // Directory order is unspecified. Sorting makes the siblings be scanned by name, which settles
    // whose copy of a volume is taken.
    std::sort(found.begin(), found.end());
    return found;
}

// Stops at the first header without decoding anything, so true says only that a header was
// recognized, not that its data is intact.
bool containsHeader(TextSource &text, uint64_t byteLimit) {
    class FirstHeader : public FileHandler {
      public:
        bool found = false;
        Action begin(const Header &, uint64_t) override {
            found = true;
            return Action::StopScan;
        }
        bool data(const uint8_t *, size_t) override { return false; }
        void end(FileStatus, int) override {}
    } handler;
    ScanOptions options;
    options.byteLimit = byteLimit;
    scanText(text, 0, handler, options);
    return handler.found;
}

} // namespace ish
