// Rebuilds the bytes of one ish file (or one volume) from its accepted body
// lines, block by block, and checks the stream CRC at the end.
#pragma once

#include "archivers/ish/ish_block.h"
#include "archivers/ish/ish_crc.h"
#include "archivers/ish/ish_header.h"

#include <cstdint>

namespace ish {

enum class FileStatus {
    Ok,
    Unrecoverable, // a block lost more lines than its check lines can restore
    Truncated,     // the text (or this file's part of it) ended before the last block
    CrcMismatch,   // every block was restored but the file CRC does not match
    Stopped,       // the receiver of the bytes refused them
};

class ByteReceiver {
  public:
    virtual ~ByteReceiver() = default;
    virtual bool receive(const uint8_t *data, size_t size) = 0;
};

class FileDecoder {
  public:
    enum class Progress { Continue, Done };

    FileDecoder(const Header &header, ByteReceiver &receiver);
    // Takes a raw body line whose CRC and line number have been checked.
    Progress feed(const uint8_t *raw);
    // The file's input ended (end of text or another file's header).
    void finish();
    bool done() const { return done_; }
    FileStatus status() const { return status_; }
    int repairedLines() const { return repairedLines_; }
    // True when `number` can be a body line of this file's variant.
    static bool validLineNumber(const VariantInfo &info, int number);

  private:
    void startBlock();
    void closeBlock();
    void emit(const uint8_t *data, size_t size);
    void complete(FileStatus status);

    const VariantInfo &info_;
    ByteReceiver &receiver_;
    Block block_;
    uint64_t fileBytesLeft_;
    uint64_t blocks_;
    uint64_t dataLinesLeft_; // data lines of this and later blocks
    uint64_t blockIndex_ = 0;
    int lastNumber_ = 0;
    bool blockHasLines_ = false;
    uint8_t lastLine_[kMaxRawLength] = {};
    Crc16 crc_;
    uint8_t storedCrc_[2] = {};
    int storedCrcBytes_ = 0;
    int repairedLines_ = 0;
    bool done_ = false;
    FileStatus status_ = FileStatus::Ok;
};

} // namespace ish
