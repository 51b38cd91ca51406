/*
 * Feeds libarchive one archive that is spread over several files. collect() gathers the volumes,
 * open() makes a cursor for each, and the callbacks read, seek and skip through the cursor
 * libarchive hands them. The set owns the cursors, so it must live as long as libarchive reads,
 * and another open() frees the earlier ones.
 */
#include "archivers/core/volume_set.h"

#include "archivers/core/libarchive_bridge.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace archcore {

struct VolumeSet::Cursor {
    const InputFile *file;
    uint64_t position = 0;
    std::unique_ptr<char[]> buffer;
};

namespace {

constexpr size_t kReadSize = 1 << 20;

la_ssize_t readVolume(archive *, void *data, const void **buffer) {
    auto *cursor = static_cast<VolumeSet::Cursor *>(data);
    // Allocated at the first read, so a volume that is never read costs no 1 MiB buffer.
    if (!cursor->buffer)
        cursor->buffer.reset(new char[kReadSize]);
    const size_t got = cursor->file->readAt(cursor->position, cursor->buffer.get(), kReadSize);
    cursor->position += got;
    *buffer = cursor->buffer.get();
    // A count of 0 tells libarchive that this volume is used up, and it goes on to the next.
    return static_cast<la_ssize_t>(got);
}

la_int64_t seekVolume(archive *, void *data, la_int64_t offset, int whence) {
    auto *cursor = static_cast<VolumeSet::Cursor *>(data);
    const auto size = static_cast<la_int64_t>(cursor->file->size());
    la_int64_t target = offset;
    if (whence == SEEK_CUR)
        target += static_cast<la_int64_t>(cursor->position);
    else if (whence == SEEK_END)
        target += size;
    if (target < 0)
        return ARCHIVE_FATAL;
    cursor->position = static_cast<uint64_t>(target);
    return target;
}

la_int64_t skipVolume(archive *, void *data, la_int64_t request) {
    auto *cursor = static_cast<VolumeSet::Cursor *>(data);
    // A seek may have left the position past the end, where the unsigned difference would wrap.
    // With 100 bytes left, a request for 300 skips 100.
    const uint64_t left =
        cursor->file->size() > cursor->position ? cursor->file->size() - cursor->position : 0;
    const uint64_t step = request > 0 ? std::min<uint64_t>(static_cast<uint64_t>(request), left) : 0;
    cursor->position += step;
    return static_cast<la_int64_t>(step);
}

int switchVolume(archive *, void *, void *next) {
    // libarchive may come back to a volume it has already read, so each one is entered at its
    // start.
    if (next)
        static_cast<VolumeSet::Cursor *>(next)->position = 0;
    return ARCHIVE_OK;
}

} // namespace

VolumeSet::VolumeSet(const InputFile &first) {
    volumes_.push_back(&first);
}

VolumeSet::~VolumeSet() = default;

void VolumeSet::collect(const std::function<std::string(size_t)> &nameOf, size_t limit) {
    // limit counts the first volume too: with 3, only nameOf(1) and nameOf(2) are tried.
    for (size_t index = 1; index < limit; ++index) {
        const std::string name = nameOf(index);
        if (name.empty())
            return;
        auto file = std::make_unique<InputFile>();
        if (file->open(name) != 0) {
            missing_ = name;
            return;
        }
        volumes_.push_back(file.get());
        owned_.push_back(std::move(file));
    }
}

uint64_t VolumeSet::bytes() const {
    uint64_t total = 0;
    for (const InputFile *file : volumes_)
        total += file->size();
    return total;
}

bool VolumeSet::open(archive *a, Outcome &outcome, const std::string &header) {
    cursors_.clear();
    for (const InputFile *file : volumes_) {
        cursors_.push_back(std::make_unique<Cursor>());
        cursors_.back()->file = file;
    }
    archive_read_set_read_callback(a, readVolume);
    archive_read_set_seek_callback(a, seekVolume);
    archive_read_set_skip_callback(a, skipVolume);
    archive_read_set_switch_callback(a, switchVolume);
    // The order in which the cursors are handed over is the order of the volumes in the stream.
    archive_read_set_callback_data(a, cursors_.front().get());
    for (size_t i = 1; i < cursors_.size(); ++i)
        archive_read_append_callback_data(a, cursors_[i].get());
    if (archive_read_open1(a) == ARCHIVE_OK)
        return true;
    const char *text = archive_error_string(a);
    outcome.failed(codeForLibarchiveError(a), "",
                   "cannot read the " + header + ": " + (text ? text : "damaged"));
    return false;
}

// "x.part1.rar" with len 5 and tail "2.rar" gives "x.part2.rar"; a len beyond the path's size
// leaves just the tail.
std::string replaceTail(const std::string &path, size_t len, const std::string &tail) {
    return path.substr(0, path.size() - std::min(len, path.size())) + tail;
}

} // namespace archcore
