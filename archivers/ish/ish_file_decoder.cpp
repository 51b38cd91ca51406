/*
 * Turns the raw lines of one ish volume into its bytes, block by block. Lines passed to feed()
 * gather in a Block until its diagonal line, or a lower line number, shows that the block is over;
 * then it is repaired and its payloads go to the receiver. The payload stream is the file bytes, a
 * two-byte CRC and padding. finish() must be called when the lines run out, because a last block
 * without its diagonal line is closed only there.
 */
#include "archivers/ish/ish_file_decoder.h"

#include <algorithm>
#include <cstring>

namespace ish {

FileDecoder::FileDecoder(const Header &header, ByteReceiver &receiver)
    : info_(variantInfo(header.variant)), receiver_(receiver), fileBytesLeft_(header.bytesInThisVolume()) {
    const uint64_t d = static_cast<uint64_t>(info_.payload());
    const uint64_t streamBytes = fileBytesLeft_ + 2; // the file bytes and their CRC
    // Both divisions round up. If D were 10, 199 bytes plus the CRC would make 201 bytes, 21 lines
    // and 3 blocks, the last with a single line. An empty file still has one line, for its CRC.
    dataLinesLeft_ = (streamBytes + d - 1) / d;
    blocks_ = (dataLinesLeft_ + d - 1) / d;
    startBlock();
}

// The line number becomes an array index in Block, so a line must pass this test before it is fed.
bool FileDecoder::validLineNumber(const VariantInfo &info, int number) {
    return (number >= 1 && number <= info.payload()) || number == info.verticalLine() ||
           number == info.diagonalLine();
}

void FileDecoder::startBlock() {
    const int lines =
        static_cast<int>(std::min<uint64_t>(dataLinesLeft_, static_cast<uint64_t>(info_.payload())));
    block_.reset(info_, lines);
    lastNumber_ = 0;
    blockHasLines_ = false;
}

void FileDecoder::complete(FileStatus status) {
    done_ = true;
    status_ = status;
}

void FileDecoder::emit(const uint8_t *data, size_t size) {
    // With 4 file bytes left, a payload of 10 gives 4 to the receiver, 2 to the stored CRC and
    // drops 4 as padding. The CRC may also straddle two lines, which is why its count is kept
    // between calls.
    const size_t fileBytes = static_cast<size_t>(std::min<uint64_t>(size, fileBytesLeft_));
    if (fileBytes > 0) {
        crc_.update(data, fileBytes);
        fileBytesLeft_ -= fileBytes;
        if (!receiver_.receive(data, fileBytes)) {
            complete(FileStatus::Stopped);
            return;
        }
    }
    for (size_t i = fileBytes; i < size && storedCrcBytes_ < 2; ++i)
        storedCrc_[storedCrcBytes_++] = data[i];
}

void FileDecoder::closeBlock() {
    if (!block_.repair()) {
        // A block without a single line means that the text ended early, not that it is damaged.
        complete(blockHasLines_ ? FileStatus::Unrecoverable : FileStatus::Truncated);
        return;
    }
    repairedLines_ += block_.repaired();
    const int lines = block_.dataLines();
    for (int r = 1; r <= lines && !done_; ++r)
        emit(block_.payload(r), static_cast<size_t>(info_.payload()));
    if (done_)
        return;
    dataLinesLeft_ -= static_cast<uint64_t>(lines);
    if (++blockIndex_ < blocks_) {
        startBlock();
        return;
    }
    // The high byte comes first: 0x12, 0x34 is 0x1234.
    const uint16_t stored = static_cast<uint16_t>(storedCrc_[0] << 8 | storedCrc_[1]);
    complete(storedCrcBytes_ == 2 && stored == crc_.value() ? FileStatus::Ok : FileStatus::CrcMismatch);
}

FileDecoder::Progress FileDecoder::feed(const uint8_t *raw) {
    if (done_)
        return Progress::Done;
    const int number = raw[0];
    const size_t length = static_cast<size_t>(info_.rawLength);
    if (number == lastNumber_ && std::memcmp(raw, lastLine_, length) == 0)
        return Progress::Continue; // the same line repeated in the text
    // Data line numbers past the last line of a short block belong to no line.
    if (number <= info_.payload() && number > block_.dataLines())
        return Progress::Continue;
    if (blockHasLines_ && number < lastNumber_) {
        // A lower number starts the next block: the diagonal line of this one was lost.
        closeBlock();
        if (done_)
            return Progress::Done;
    }
    block_.put(raw);
    blockHasLines_ = true;
    lastNumber_ = number;
    std::memcpy(lastLine_, raw, length);
    if (number == info_.diagonalLine())
        closeBlock();
    return done_ ? Progress::Done : Progress::Continue;
}

void FileDecoder::finish() {
    if (done_)
        return;
    closeBlock();
    // The current block could be closed but more were expected, so the volume is cut short.
    if (!done_)
        complete(FileStatus::Truncated);
}

} // namespace ish
