#include "archivers/un7zip32/sevenzip_reader.h"

#include "archivers/core/libarchive_bridge.h"
#include "archivers/core/little_endian.h"
#include "archivers/core/name_decoder.h"
#include "archivers/core/volume_set.h"
#include "archivers/include/archiver_api.h"

#include <cstdio>
#include <cstring>
#include <zlib.h>

namespace un7zip32 {
namespace {

constexpr unsigned char kSignature[6] = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};
constexpr size_t kStartHeader = 32;
constexpr size_t kMostParts = 999;

// A split set's first part ends in ".001"; its parts follow as .002, .003, ...
bool isFirstPart(const std::string &path) {
    return path.size() > 4 && path.compare(path.size() - 4, 4, ".001") == 0;
}

std::string partName(const std::string &first, size_t index) {
    char tail[8];
    std::snprintf(tail, sizeof tail, "%03zu", index + 1);
    return archcore::replaceTail(first, 3, tail);
}

class SevenZipReader final : public archcore::FamilyReader {
  public:
    explicit SevenZipReader(const archcore::InputFile &file) : volumes_(file) {}

    bool readHeaders(archcore::ExtractOptions &, archcore::Outcome &outcome) override {
        const archcore::InputFile &first = volumes_.volume(0);
        const bool split = isFirstPart(first.path());
        if (split)
            volumes_.collect([&](size_t i) { return partName(first.path(), i); }, kMostParts);
        // The start header says where the archive's own header ends: every
        // byte up to there must be in the set.
        unsigned char start[kStartHeader] = {};
        if (first.readAt(0, start, sizeof start) < sizeof start) {
            outcome.failed(ARC_ERROR_DAMAGED, "", "the 7z start header is cut short");
            return false;
        }
        // Its CRC32 covers the 20 bytes after it: a damaged length would
        // otherwise read as an empty archive.
        if (crc32(0, start + 12, 20) != archcore::le32(start + 8)) {
            outcome.failed(ARC_ERROR_DAMAGED, "", "the 7z start header is damaged (CRC error)");
            return false;
        }
        const uint64_t offset = archcore::le64(start + 12);
        const uint64_t length = archcore::le64(start + 20);
        const uint64_t needed = kStartHeader + offset + length;
        if (offset > UINT64_MAX / 2 || length > UINT64_MAX / 2 || volumes_.bytes() < needed) {
            // The parts of a set are all as long as the first but the last: a
            // set that ends with a whole part lacks the parts after it, one
            // that ends with a shorter part is cut short.
            const uint64_t last = volumes_.volume(volumes_.count() - 1).size();
            if (split && !volumes_.missing().empty() && last == first.size())
                outcome.failed(ARC_ERROR_VOLUME, "",
                               "the volume " + volumes_.missing() + " of the set is missing");
            else
                outcome.failed(ARC_ERROR_DAMAGED, "",
                               "the archive is cut short: " + std::to_string(volumes_.bytes()) + " of " +
                                   std::to_string(needed) + " bytes");
            return false;
        }
        return true;
    }

    void readEntries(archcore::ExtractCall &call) override {
        archcore::ScopedUtf8Locale utf8; // names are UTF-16 in the archive, handed on as UTF-8
        archcore::ArchivePtr a(archive_read_new());
        archive_read_support_format_7zip(a.get());
        if (!volumes_.open(a.get(), call.outcome, "7z header"))
            return;
        // The names are Unicode: the decoder only composes them and reads "\".
        const archcore::NameDecoder decoder(archcore::NameCharset::Utf8);
        archcore::extractEntries(a.get(), call.session, [&](archcore::Entry &e) {
            e.name = decoder.decode(e.rawName);
            if (!e.linkTarget.empty())
                e.linkTarget = decoder.decode(e.linkTarget);
        });
    }

  private:
    archcore::VolumeSet volumes_;
};

} // namespace

archcore::Bid bid(const archcore::InputFile &file) {
    unsigned char magic[sizeof kSignature] = {};
    return file.readAt(0, magic, sizeof magic) == sizeof magic &&
                   std::memcmp(magic, kSignature, sizeof magic) == 0
               ? archcore::Bid::Yes
               : archcore::Bid::No;
}

std::unique_ptr<archcore::FamilyReader> reader(const archcore::InputFile &file,
                                               const archcore::CallOptions &) {
    return std::make_unique<SevenZipReader>(file);
}

} // namespace un7zip32
