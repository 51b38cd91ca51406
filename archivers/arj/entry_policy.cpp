#include "archivers/arj/entry_policy.h"

namespace arj {

EntryAction classifyEntry(const MainHeader &main, const LocalHeader &entry) {
    // In a chapter archive only the entries of the last chapter are current;
    // the others are files as they were in earlier backups.
    if (main.lastChapter > 0 && entry.fileType != kTypeChapterLabel &&
        (entry.firstChapter > main.lastChapter || entry.lastChapter < main.lastChapter))
        return EntryAction::SkipSilently;
    switch (entry.fileType) {
    case kTypeBinary:
    case kTypeText:
    case kTypeDirectory:
        break;
    case kTypeVolumeLabel:
    case kTypeChapterLabel:
        return EntryAction::SkipSilently;
    case kTypeUnixSpecial:
        return EntryAction::Special;
    default:
        return EntryAction::RefuseType;
    }
    if (entry.minVersion > kNewestExtractVersion)
        return EntryAction::RefuseNewer;
    if (entry.flags & (kLocalVolume | kLocalExtFile))
        return EntryAction::RefuseVolume;
    if (entry.fileType == kTypeDirectory)
        return EntryAction::MakeDirectory;
    if (entry.method > 4 || (entry.method == 4 && entry.archiverVersion == 1))
        return EntryAction::RefuseMethod;
    return entry.flags & kLocalGarbled ? EntryAction::ExtractGarbled : EntryAction::ExtractFile;
}

} // namespace arj
