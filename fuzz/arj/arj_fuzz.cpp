// libFuzzer target: the ARJ reader on arbitrary bytes. Walks every header
// and decodes every entry with a known method, whatever its flags say, so
// that garbled and refused entries exercise the decoders too. Inputs whose
// last byte is odd get their header CRCs recomputed first, so that mutated
// header fields reach the code behind the CRC checks.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "archivers/arj/crc32.h"

#include "archivers/arj/archive_reader.h"
#include "archivers/arj/entry_policy.h"
#include "archivers/arj/entry_time.h"

namespace {

uint32_t u16At(const std::vector<uint8_t> &b, size_t i) {
    return b[i] | (b[i + 1] << 8);
}

void putCrc(std::vector<uint8_t> &b, size_t from, size_t length) {
    const uint32_t crc = arj::crc32Update(0, b.data() + from, length);
    for (int i = 0; i < 4; ++i)
        b[from + length + i] = static_cast<uint8_t>(crc >> (8 * i));
}

// Writes the right CRC behind every plausible basic header and its chain of
// extended headers.
void repairHeaderCrcs(std::vector<uint8_t> &b) {
    for (size_t i = 0; i + 4 <= b.size(); ++i) {
        if (b[i] != 0x60 || b[i + 1] != 0xEA)
            continue;
        const size_t basic = u16At(b, i + 2);
        if (basic < 30 || basic > 2600 || i + 4 + basic + 4 > b.size())
            continue;
        putCrc(b, i + 4, basic);
        size_t at = i + 8 + basic;
        while (at + 2 <= b.size()) {
            const size_t ext = u16At(b, at);
            if (ext == 0 || at + 2 + ext + 4 > b.size())
                break;
            putCrc(b, at + 2, ext);
            at += 2 + ext + 4;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t inputSize) {
    std::vector<uint8_t> repaired;
    const uint8_t *data = input;
    size_t size = inputSize;
    if (size > 0 && (input[size - 1] & 1)) {
        repaired.assign(input, input + size);
        repairHeaderCrcs(repaired);
        data = repaired.data();
    }
    arj::MemorySource source(data, size);
    arj::checkArchive(source);
    arj::ArchiveReader reader(source);
    if (reader.open() != arj::ReadStatus::Ok)
        return 0;
    arj::entryTime(reader.mainHeader().modified, reader.mainHeader().hostOs);
    arj::LocalHeader header;
    uint64_t total = 0;
    while (reader.next(header) == arj::ReadStatus::Ok) {
        arj::classifyEntry(reader.mainHeader(), header);
        arj::entryTime(header.modified, header.hostOs);
        if (header.method > 4)
            continue;
        // Keep one input's work bounded: a few MB of output at most.
        uint64_t produced = 0;
        reader.extract(header, [&](const uint8_t *chunk, size_t n) {
            volatile uint8_t sink = n ? chunk[n - 1] : 0;
            (void)sink;
            produced += n;
            return produced + total < (64u << 20);
        });
        total += produced;
    }
    return 0;
}
