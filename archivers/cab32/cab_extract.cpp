// Cabinet entries come from our own reading of the CFFILE records (names as
// stored, decided once per cabinet). MSZIP folders are decoded here
// (MszipEntries); libarchive decodes the other data (stored, LZX) and checks
// every CFDATA checksum. Its entries follow the CFFILE
// order, so the two are matched by position; the reader opens afresh after a
// fatal error so that later entries still come out. File records that do not
// tile their folder's data are refused, and a file is kept only after the
// blocks it depends on pass our own checksum check (libarchive may hand out a
// file's last byte before the check of a block it shares with the next).
#include "archivers/cab32/cab_extract.h"

#include "archivers/core/progress.h"

#include <archive.h>
#include <archive_entry.h>

#include "archivers/cab32/mszip_entries.h"
#include "archivers/core/dos_time.h"
#include "archivers/core/libarchive_bridge.h"
#include "archivers/core/parallel_runner.h"
#include "archivers/core/raw_names.h"
#include "archivers/include/archiver_api.h"

namespace archcore::cab {
namespace {

NameDecoder decoderFor(const Cabinet &cab) {
    RawNames raw; // the unflagged names
    for (const File &f : cab.files)
        if (!(f.attributes & kAttrNameIsUtf8))
            raw.add(cab.rawName(f));
    // Cabinets are a Windows format: CP932 is preferred to EUC-JP when both
    // decode every name.
    NameDecoder decoder;
    decoder.decideFrom(raw, NameOrigin::Windows);
    return decoder;
}

std::string decodedName(const Cabinet &cab, const File &f, const NameDecoder &decoder) {
    const std::string_view raw = cab.rawName(f);
    return (f.attributes & kAttrNameIsUtf8) ? decoder.decodeUtf8Flagged(raw) : decoder.decode(raw);
}

Entry entryFor(const Cabinet &cab, const File &f, const NameDecoder &decoder) {
    Entry e;
    e.rawName = cab.rawName(f);
    e.name = decodedName(cab, f, decoder);
    e.kind = EntryKind::File;
    e.size = f.size;
    e.mtime = Timestamp{dosTimeToUnix(f.dosDateTime), 0};
    e.dosAttributes = f.attributes & 0x3F;
    return e;
}

bool decodable(uint16_t compression) {
    return compression == kCompressNone || compression == kCompressMszip || compression == kCompressLzx;
}

// libarchive's reader over the cabinet. Names are ours; ISO-8859-1 converts
// from any bytes, so no name fails.
void configureReader(archive *a) {
    archive_read_support_format_cab(a);
    archive_read_set_options(a, "cab:hdrcharset=ISO-8859-1");
}

// Every file of the cabinet is written under a path of its own (cabinets
// hold neither folders nor links): the writer need not remember the names.
bool pathsComeOnce(const Cabinet &cab, const NameDecoder &decoder, const ExtractOptions &options) {
    std::string name;
    const auto entryAt = [&](size_t i) {
        const File &f = cab.files[i];
        name = decodedName(cab, f, decoder);
        return ParallelEntry{name, EntryKind::File, f.size};
    };
    return archcore::pathsComeOnce(cab.files.size(), entryAt, options);
}

} // namespace

Bid bid(const InputFile &file) {
    const std::optional<uint64_t> start = locateCabinet(file);
    if (!start)
        return Bid::No;
    Cabinet cab;
    const ReadStatus status = readCabinet(file, *start, cab);
    return status == ReadStatus::Ok ? Bid::Yes : status == ReadStatus::Truncated ? Bid::Maybe : Bid::No;
}

CabinetReader::CabinetReader(const InputFile &file) : file_(file) {}

CabinetReader::~CabinetReader() = default;

bool CabinetReader::readHeaders(ExtractOptions &options, Outcome &outcome) {
    const std::optional<uint64_t> start = locateCabinet(file_);
    const ReadStatus status = start ? readCabinet(file_, *start, cab_) : ReadStatus::NotCabinet;
    if (status == ReadStatus::NotCabinet) {
        outcome.failed(ARC_ERROR_NOT_ARCHIVE, "", "not a cabinet");
        return false;
    }
    if (status == ReadStatus::Truncated) {
        outcome.failed(ARC_ERROR_DAMAGED, "", "the cabinet ends inside its file records");
        return false;
    }
    start_ = *start;
    decoder_ = decoderFor(cab_);
    decoder_.report(outcome);
    options.namesOnce = pathsComeOnce(cab_, decoder_, options);
    folderData_ = readFolderData(file_, cab_);
    layout_ = checkFileLayout(cab_, folderData_);
    verifier_ = std::make_unique<BlockVerifier>(file_, cab_, folderData_);
    uint64_t total = 0;
    for (const File &f : cab_.files)
        total += f.size;
    expectTotal(total);
    return true;
}

void CabinetReader::readEntries(ExtractCall &call) {
    ExtractSession &session = call.session;
    Outcome &outcome = call.outcome;
    MszipEntries mszip(file_, cab_, folderData_);
    // libarchive passes over the entries before the first one whose data a
    // fresh reader reads by adding up their sizes and skipping that much in
    // the folder of the entry read, which is right only when they all lie in
    // its folder. Such an entry is reached after reading the first file with
    // data instead; from then on libarchive skips each entry in its own folder.
    uint64_t sizesSoFar = 0; // of the files before the one read
    size_t firstWithData = 0;
    while (firstWithData < cab_.files.size() && cab_.files[firstWithData].size == 0)
        ++firstWithData;
    bool readerPrimed = false; // the reader has handed out data since it opened

    OrderedEntryReader reader(file_, configureReader);
    for (size_t i = 0; i < cab_.files.size() && !session.stopped(); ++i) {
        const File &f = cab_.files[i];
        const uint64_t sizeBefore = sizesSoFar;
        sizesSoFar += f.size;
        const Entry entry = entryFor(cab_, f, decoder_);
        if (f.continued()) {
            outcome.failed(ARC_ERROR_VOLUME, entry.name, "continued in another cabinet of the set");
            continue;
        }
        if (!decodable(cab_.folders[f.folder].compression)) {
            outcome.failed(ARC_ERROR_UNSUPPORTED, entry.name, "unsupported compression (Quantum or unknown)");
            continue;
        }
        if (layout_[i]) {
            outcome.failed(ARC_ERROR_DAMAGED, entry.name, kFileLayoutBroken);
            continue;
        }
        std::string why;
        if (f.size == 0) {
            // No data to decode: an empty file is whole even in a damaged cabinet.
            if (session.beginEntry(entry) == ExtractSession::Begin::WriteData)
                session.endEntry(0);
            continue;
        }
        if (mszip.handles(f)) {
            mszip.extract(i, sizeBefore, entry, session);
            continue;
        }
        if (!readerPrimed && sizeBefore != f.folderOffset) {
            const auto discard = [](const void *, size_t) { return true; };
            readerPrimed = firstWithData < i && reader.seekTo(firstWithData, start_, 0, why) &&
                           reader.copyData(cab_.files[firstWithData].size, discard).code == 0;
            if (!readerPrimed) {
                outcome.failed(ARC_ERROR_DAMAGED, entry.name,
                               "out of reach behind damaged data of another folder");
                continue;
            }
        }
        if (!reader.seekTo(i, start_, 0, why)) {
            readerPrimed = false;
            outcome.failed(ARC_ERROR_DAMAGED, entry.name, why);
            continue;
        }
        if (session.beginEntry(entry) != ExtractSession::Begin::WriteData)
            continue;
        const OrderedEntryReader::Data data =
            reader.copyData(f.size, [&](const void *p, size_t n) { return session.writeData(p, n); });
        readerPrimed = data.code == 0 && !data.sinkStopped;
        if (data.sinkStopped)
            continue;
        // The file is kept only once every block its bytes depend on has
        // passed its checksum.
        if (data.code == 0 && !verifier_->verify(f.folder, uint64_t(f.folderOffset) + f.size, why))
            session.endEntry(ARC_ERROR_DAMAGED, why);
        else
            session.endEntry(data.code, data.why);
    }
}

} // namespace archcore::cab
