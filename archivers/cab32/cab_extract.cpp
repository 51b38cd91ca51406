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
#include <cerrno>
#include <cstring>

#include "archivers/cab32/cab_directory.h"
#include "archivers/cab32/cab_folder_data.h"
#include "archivers/cab32/mszip_entries.h"
#include "archivers/core/dos_time.h"
#include "archivers/core/libarchive_bridge.h"
#include "archivers/core/name_decoder.h"
#include "archivers/include/archiver_api.h"

namespace archcore::cab {
namespace {

NameDecoder decoderFor(const Cabinet &cab) {
    std::vector<std::string> raw;
    for (const File &f : cab.files)
        if (!(f.attributes & kAttrNameIsUtf8))
            raw.push_back(f.rawName);
    // Cabinets are a Windows format: CP932 is preferred to EUC-JP when both
    // decode every name.
    NameDecoder decoder;
    decoder.decideFrom(raw, NameOrigin::Windows);
    return decoder;
}

Entry entryFor(const File &f, const NameDecoder &decoder) {
    Entry e;
    e.rawName = f.rawName;
    e.name =
        (f.attributes & kAttrNameIsUtf8) ? decoder.decodeUtf8Flagged(f.rawName) : decoder.decode(f.rawName);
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

} // namespace

void extractCabinet(const std::string &archive, const std::string &destination, const ExtractOptions &options,
                    Outcome &outcome) {
    InputFile file;
    if (const int error = file.open(archive); error != 0) {
        outcome.failed(codeForOpenError(error), archive, std::strerror(error));
        return;
    }
    const std::optional<uint64_t> start = locateCabinet(file);
    Cabinet cab;
    const ReadStatus status = start ? readCabinet(file, *start, cab) : ReadStatus::NotCabinet;
    if (status == ReadStatus::NotCabinet) {
        outcome.failed(ARC_ERROR_NOT_ARCHIVE, archive, "not a cabinet");
        return;
    }
    if (status == ReadStatus::Truncated) {
        outcome.failed(ARC_ERROR_DAMAGED, archive, "the cabinet ends inside its file records");
        return;
    }
    const NameDecoder decoder = decoderFor(cab);
    decoder.report(outcome);
    const std::vector<FolderData> folderData = readFolderData(file, cab);
    const std::vector<std::string> layout = checkFileLayout(cab, folderData);
    BlockVerifier verifier(file, cab, folderData);
    MszipEntries mszip(file, cab, folderData);
    // libarchive passes over the entries before the first one whose data a
    // fresh reader reads by adding up their sizes and skipping that much in
    // the folder of the entry read, which is right only when they all lie in
    // its folder. Such an entry is reached after reading the first file with
    // data instead; from then on libarchive skips each entry in its own folder.
    std::vector<uint64_t> sizeBefore(cab.files.size() + 1, 0);
    for (size_t i = 0; i < cab.files.size(); ++i)
        sizeBefore[i + 1] = sizeBefore[i] + cab.files[i].size;
    expectTotal(sizeBefore.back());
    size_t firstWithData = 0;
    while (firstWithData < cab.files.size() && cab.files[firstWithData].size == 0)
        ++firstWithData;
    bool readerPrimed = false; // the reader has handed out data since it opened

    ExtractSession session(outcome, options);
    if (!session.openDestination(destination))
        return;
    OrderedEntryReader reader(file, configureReader);
    for (size_t i = 0; i < cab.files.size() && !session.stopped(); ++i) {
        const File &f = cab.files[i];
        const Entry entry = entryFor(f, decoder);
        if (f.continued()) {
            outcome.failed(ARC_ERROR_VOLUME, entry.name, "continued in another cabinet of the set");
            continue;
        }
        if (!decodable(cab.folders[f.folder].compression)) {
            outcome.failed(ARC_ERROR_UNSUPPORTED, entry.name, "unsupported compression (Quantum or unknown)");
            continue;
        }
        if (!layout[i].empty()) {
            outcome.failed(ARC_ERROR_DAMAGED, entry.name, layout[i]);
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
            mszip.extract(i, entry, session);
            continue;
        }
        if (!readerPrimed && sizeBefore[i] != f.folderOffset) {
            const auto discard = [](const void *, size_t) { return true; };
            readerPrimed = firstWithData < i && reader.seekTo(firstWithData, *start, 0, why) &&
                           reader.copyData(cab.files[firstWithData].size, discard).code == 0;
            if (!readerPrimed) {
                outcome.failed(ARC_ERROR_DAMAGED, entry.name,
                               "out of reach behind damaged data of another folder");
                continue;
            }
        }
        if (!reader.seekTo(i, *start, 0, why)) {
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
        if (data.code == 0 && !verifier.verify(f.folder, uint64_t(f.folderOffset) + f.size, why))
            session.endEntry(ARC_ERROR_DAMAGED, why);
        else
            session.endEntry(data.code, data.why);
    }
    session.finish();
}

bool isCabinet(const std::string &path) {
    InputFile file;
    if (file.open(path) != 0)
        return false;
    const std::optional<uint64_t> start = locateCabinet(file);
    Cabinet cab;
    return start && readCabinet(file, *start, cab) == ReadStatus::Ok;
}

} // namespace archcore::cab
