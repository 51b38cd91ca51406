/*
 * Decodes raw deflate through ISA-L or zlib, chosen when building, with one run() contract for
 * both. Each run() feeds the backend slices that fit its 32-bit counters, books what was taken and
 * written through count(), and returns at the end of the stream, on an error, or when the caller's
 * own buffer is exhausted. The end is latched: run() then returns End with nothing produced until
 * a reset() starts the next stream.
 */
#include "archivers/core/raw_inflate.h"

#include <algorithm>
#include <climits>
#include <cstring>

#ifdef PELIMOOR_WITH_ISAL
#include <isa-l/igzip_lib.h>
#else
#include <zlib.h>
#endif

namespace archcore {

namespace {
// More to do only when a slice, not the whole buffer, ran out.
bool sliceRanOut(size_t inSize, size_t availIn, size_t capacity, size_t produced, size_t availOut) {
    // Asked after count() has moved inSize and produced, so inSize > 0 means input is left beyond
    // the slice. Of 5 GiB of input the first slice takes 4294967295 bytes; once they are used up,
    // 1073741825 remain and the loop goes round again.
    return (inSize > 0 && availIn == 0) || (capacity > produced && availOut == 0);
}
} // namespace

#ifdef PELIMOOR_WITH_ISAL

struct RawInflate::State {
    inflate_state s;
};

namespace {
const char *isalError(int rc) {
    switch (rc) {
    case ISAL_INVALID_BLOCK:
        return "invalid block";
    case ISAL_INVALID_SYMBOL:
        return "invalid code";
    case ISAL_INVALID_LOOKBACK:
        return "invalid distance too far back";
    default:
        return "invalid deflate data";
    }
}
} // namespace

// Defined here, not in the header, because unique_ptr needs the complete State to delete it.
RawInflate::~RawInflate() = default;

void RawInflate::reset() {
    isal_inflate_init(&state_->s);
    // The CRC32 of the output is kept while decoding, with no wrapper read.
    state_->s.crc_flag = keepCrc_ ? ISAL_GZIP_NO_HDR : ISAL_DEFLATE;
    clearTotals();
}

bool RawInflate::reset(const uint8_t *dictionary, size_t size) {
    reset();
    return size == 0 ||
           isal_inflate_set_dict(&state_->s, const_cast<uint8_t *>(dictionary),
                                 static_cast<uint32_t>(std::min<size_t>(size, UINT32_MAX))) == COMP_OK;
}

RawInflate::Status RawInflate::run(const uint8_t *&in, size_t &inSize, uint8_t *out, size_t capacity,
                                   size_t &produced) {
    produced = 0;
    if (ended_)
        return Status::End;
    inflate_state &s = state_->s;
    // ISA-L counts in 32 bits: large buffers go in slices.
    for (;;) {
        const uint32_t inSlice = static_cast<uint32_t>(std::min<size_t>(inSize, UINT32_MAX));
        const uint32_t outSlice = static_cast<uint32_t>(std::min<size_t>(capacity - produced, UINT32_MAX));
        s.next_in = const_cast<uint8_t *>(in);
        s.avail_in = inSlice;
        s.next_out = out + produced;
        s.avail_out = outSlice;
        const int rc = isal_inflate(&s);
        const size_t took = inSlice - s.avail_in, gave = outSlice - s.avail_out;
        count(in, inSize, produced, took, gave);
        if (rc < 0) {
            error_ = isalError(rc);
            return Status::Damaged;
        }
        // read_in_length counts bits: 19 bits left over are two whole bytes, so totalIn_ drops by
        // 2, while in and inSize stay where the decoder left them.
        if (s.block_state == ISAL_BLOCK_FINISH) {
            // Whole bytes still in the bit buffer follow the stream.
            totalIn_ -= s.read_in_length / 8;
            // The CRC32 is copied only here, so with this backend crc() reads 0 until End; the
            // zlib one updates it with every slice.
            crc_ = keepCrc_ ? s.crc : 0;
            ended_ = true;
            return Status::End;
        }
        if (!sliceRanOut(inSize, s.avail_in, capacity, produced, s.avail_out))
            return Status::Progress;
    }
}

const char *RawInflate::backend() {
    return "ISA-L";
}

#else

struct RawInflate::State {
    z_stream zs;
    // Set once inflateInit2() has succeeded: only then may the stream be reused, decoded with or
    // ended.
    bool started = false;
};

RawInflate::~RawInflate() {
    if (state_->started)
        inflateEnd(&state_->zs);
}

void RawInflate::reset() {
    // A started stream keeps its memory and window size and is only rewound. After a failed start
    // the flag stays false, so run() answers NoMemory and the next reset() tries again.
    if (state_->started) {
        inflateReset(&state_->zs);
    } else {
        std::memset(&state_->zs, 0, sizeof state_->zs);
        // Negative window bits: raw deflate, no wrapper.
        state_->started = inflateInit2(&state_->zs, -MAX_WBITS) == Z_OK;
    }
    clearTotals();
}

bool RawInflate::reset(const uint8_t *dictionary, size_t size) {
    reset();
    if (!state_->started)
        return false;
    // zlib keeps the last 32 KiB of a longer dictionary itself.
    return size == 0 || inflateSetDictionary(&state_->zs, dictionary,
                                             static_cast<uInt>(std::min<size_t>(size, UINT_MAX))) == Z_OK;
}

RawInflate::Status RawInflate::run(const uint8_t *&in, size_t &inSize, uint8_t *out, size_t capacity,
                                   size_t &produced) {
    produced = 0;
    if (ended_)
        return Status::End;
    if (!state_->started)
        return Status::NoMemory;
    z_stream &zs = state_->zs;
    for (;;) {
        const uInt inSlice = static_cast<uInt>(std::min<size_t>(inSize, UINT_MAX));
        const uInt outSlice = static_cast<uInt>(std::min<size_t>(capacity - produced, UINT_MAX));
        zs.next_in = const_cast<Bytef *>(in);
        zs.avail_in = inSlice;
        zs.next_out = out + produced;
        zs.avail_out = outSlice;
        const int rc = inflate(&zs, Z_NO_FLUSH);
        const size_t took = inSlice - zs.avail_in, gave = outSlice - zs.avail_out;
        // Must come before count(), which advances produced: the new bytes are the gave bytes from
        // out + produced.
        if (keepCrc_)
            crc_ = static_cast<uint32_t>(crc32_z(crc_, out + produced, gave));
        count(in, inSize, produced, took, gave);
        if (rc == Z_STREAM_END) {
            ended_ = true;
            return Status::End;
        }
        if (rc == Z_MEM_ERROR)
            return Status::NoMemory;
        if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT || rc == Z_STREAM_ERROR) {
            error_ = zs.msg ? zs.msg : "invalid deflate data";
            return Status::Damaged;
        }
        // Z_BUF_ERROR, which zlib gives when it can make no progress, is no failure here: it
        // arrives at this test like Z_OK and normally ends as Progress, so that the caller
        // supplies more input or room.
        if (!sliceRanOut(inSize, zs.avail_in, capacity, produced, zs.avail_out))
            return Status::Progress;
    }
}

const char *RawInflate::backend() {
    return "zlib";
}

#endif

// reset() uses both state_ and keepCrc_, so they are set before the body runs.
RawInflate::RawInflate(bool keepCrc) : state_(new State), keepCrc_(keepCrc) {
    reset();
}

void RawInflate::clearTotals() {
    crc_ = 0;
    totalOut_ = 0;
    totalIn_ = 0;
    error_ = "";
    ended_ = false;
}

void RawInflate::count(const uint8_t *&in, size_t &inSize, size_t &produced, size_t took, size_t gave) {
    in += took;
    inSize -= took;
    produced += gave;
    totalOut_ += gave;
    totalIn_ += took;
}

} // namespace archcore
