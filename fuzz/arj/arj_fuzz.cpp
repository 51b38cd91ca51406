// libFuzzer target: the ARJ reader on arbitrary bytes. Walks every header
// and decodes every entry with a known method, whatever its flags say, so
// that garbled and refused entries exercise the decoders too.
#include <cstddef>
#include <cstdint>

#include "archivers/arj/archive_reader.h"
#include "archivers/arj/entry_policy.h"
#include "archivers/arj/entry_time.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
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
