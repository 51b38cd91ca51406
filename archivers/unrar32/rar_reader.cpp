#include "archivers/unrar32/rar_reader.h"

#include "archivers/core/libarchive_bridge.h"
#include "archivers/core/name_decoder.h"
#include "archivers/core/volume_set.h"
#include "archivers/include/archiver_api.h"
#include "archivers/unrar32/rar_volume_headers.h"
#include "archivers/unrar32/rar_volume_names.h"

namespace unrar32 {
namespace {

constexpr size_t kMostVolumes = 1000;

const char *const kEncryptedHeaders = "the archive's headers are encrypted (no passphrase is asked)";

class RarReader final : public archcore::FamilyReader {
  public:
    explicit RarReader(const archcore::InputFile &file) : volumes_(file) {}

    bool readHeaders(archcore::ExtractOptions &, archcore::Outcome &outcome) override {
        const archcore::InputFile &first = volumes_.volume(0);
        const RarVolumeInfo info = readVolumeInfo(first);
        version_ = info.version;
        cutShort_ = info.cutShort;
        damagedHeader_ = info.damagedHeader;
        addEntryChecks(info, checks_);
        if (info.headersEncrypted) {
            outcome.failed(ARC_ERROR_ENCRYPTED, "", kEncryptedHeaders);
            return false;
        }
        if (!info.volume)
            return true;
        if (info.laterVolume || partNumber(first.path()) > 1) {
            outcome.failed(ARC_ERROR_VOLUME, "",
                           "a later volume of a set: the set is extracted from its first volume");
            return false;
        }
        // The set goes on while the volume before says that more follow.
        bool more = info.moreFollow;
        volumes_.collect(
            [&](size_t index) -> std::string {
                if (!more)
                    return {};
                return volumeName(first.path(), index);
            },
            kMostVolumes);
        for (size_t i = 1; i < volumes_.count() && more; ++i) {
            const RarVolumeInfo next = readVolumeInfo(volumes_.volume(i));
            more = next.moreFollow;
            cutShort_ = cutShort_ || next.cutShort;
            damagedHeader_ = damagedHeader_ || next.damagedHeader;
            addEntryChecks(next, checks_);
        }
        if (more) {
            const std::string missing =
                volumes_.missing().empty() ? volumeName(first.path(), volumes_.count()) : volumes_.missing();
            outcome.failed(ARC_ERROR_VOLUME, "", "the volume " + missing + " of the set is missing");
            return false;
        }
        return true;
    }

    void readEntries(archcore::ExtractCall &call) override {
        archcore::ScopedUtf8Locale utf8; // Unicode names are handed on as UTF-8
        archcore::ArchivePtr a(archive_read_new());
        archive_read_support_format_rar(a.get());
        archive_read_support_format_rar5(a.get());
        if (!volumes_.open(a.get(), call.outcome, "RAR header"))
            return;
        // RAR 5 names are UTF-8. RAR 4 stores a Unicode name (UTF-8 here) or,
        // without one, the bytes of the writer's code page: the core decides
        // on the first name that is not plain ASCII.
        archcore::NameDecoder decoder = version_ == RarVersion::Rar5
                                            ? archcore::NameDecoder(archcore::NameCharset::Utf8)
                                            : archcore::NameDecoder();
        const bool observe = version_ != RarVersion::Rar5;
        archcore::extractEntries(
            a.get(), call.session,
            [&](archcore::Entry &e) {
                if (observe) {
                    decoder.observe(e.rawName);
                    decoder.report(call.outcome);
                }
                e.name = decoder.decode(e.rawName);
                if (!e.linkTarget.empty())
                    e.linkTarget = decoder.decode(e.linkTarget);
            },
            [&](const archcore::Entry &e, size_t index) {
                if (index >= checks_.size() || !checks_[index].encrypted)
                    return true;
                call.outcome.failed(ARC_ERROR_ENCRYPTED, decoder.decode(e.rawName),
                                    "encrypted entry (no passphrase is asked)");
                return false;
            },
            false,
            // libarchive reads the CRC32 of stored and of some compressed
            // entries without checking it: the headers' own is checked here.
            [&](size_t index) -> std::optional<uint32_t> {
                if (index < checks_.size() && checks_[index].hasCrc)
                    return checks_[index].crc;
                return std::nullopt;
            });
        if (call.session.stopped())
            return;
        if (damagedHeader_)
            call.outcome.failed(ARC_ERROR_DAMAGED, "", "a block header of the archive fails its CRC");
        else if (cutShort_)
            call.outcome.failed(ARC_ERROR_DAMAGED, "",
                                "the archive is cut short: it ends before its end-of-archive block");
    }

  private:
    archcore::VolumeSet volumes_;
    RarVersion version_ = RarVersion::None;
    bool damagedHeader_ = false;        // the headers' walk met one that fails its CRC
    bool cutShort_ = false;             // a volume ends before its end block: libarchive sees a plain end
    std::vector<RarEntryCheck> checks_; // by entry index: encrypted, and the CRC32 of its data
};

} // namespace

archcore::Bid bid(const archcore::InputFile &file) {
    return rarVersion(file) == RarVersion::None ? archcore::Bid::No : archcore::Bid::Yes;
}

std::unique_ptr<archcore::FamilyReader> reader(const archcore::InputFile &file,
                                               const archcore::CallOptions &) {
    return std::make_unique<RarReader>(file);
}

} // namespace unrar32
