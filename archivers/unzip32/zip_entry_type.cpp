#include "archivers/unzip32/zip_entry_type.h"

#include <zlib.h>

namespace unzip32 {
namespace {

// The longest link text a POSIX system makes (PATH_MAX less its NUL).
constexpr size_t kMaxLinkText = 4095;

// Whether record is the central record of the entry libarchive handed out.
// libarchive appends "/" to a folder's name, and gives no name where a name
// flagged UTF-8 is not.
bool sameEntry(const archcore::Entry &e, const CentralName &record) {
    const std::string_view name = e.rawName;
    return name.empty() || name == record.raw ||
           (e.kind == archcore::EntryKind::Directory && name.size() == record.raw.size() + 1 &&
            name.back() == '/' && name.starts_with(record.raw));
}

std::string linkProblem(const std::string &target, const CentralName &record, bool paired) {
    if (target.empty())
        return "damaged attributes: a symbolic link without a target (the entry is likely an empty file)";
    if (paired) {
        const uint32_t crc =
            static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const Bytef *>(target.data()), target.size()));
        if ((record.size != 0xFFFFFFFF && target.size() != record.size) || crc != record.crc)
            return "damaged symbolic link: its target does not match the entry's CRC32 or size";
    }
    bool control = false;
    for (const char c : target)
        control = control || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    if (control || target.size() > kMaxLinkText)
        return "damaged attributes: a symbolic link whose target is no path (the entry's data is likely a "
               "file's content)";
    return {};
}

} // namespace

std::string damagedEntryType(const archcore::Entry &e, const CentralName &record) {
    // An encrypted entry fails as such: its data cannot be read here.
    if (record.encrypted)
        return {};
    // The record's CRC32 and sizes are compared only when it is this entry's
    // (a damaged name or offset can pair it with another); what the entry
    // itself shows is checked in any case.
    const bool paired = sameEntry(e, record);
    if (e.kind == archcore::EntryKind::Symlink)
        return linkProblem(e.linkTarget, record, paired);
    if (e.kind == archcore::EntryKind::Directory) {
        // A Zip64 record states 0xFFFFFFFF; libarchive gives the size it read.
        const bool data = (e.size && *e.size != 0) ||
                          (paired && ((record.size != 0 && record.size != 0xFFFFFFFF) || record.crc != 0));
        if (data)
            return "damaged attributes: a folder entry that holds data (the entry is likely a file)";
    }
    return {};
}

} // namespace unzip32
