// The exported C functions of UNLHA32 (libunlha32.so): the LZH family on the
// core. Command line: a command word and switches (word_command.h).
#include "archivers/core/library_exports.h"
#include "archivers/core/word_command.h"
#include "archivers/unlha32/lzh_extract.h"

namespace {

constexpr archcore::ArchiveFamily kLzh{
    .kind = "an LZH archive",
    .form = archcore::CommandForm::Standard,
    .version = 100,
    .options = archcore::extractOptionsFrom<archcore::parseWordCommand>,
    .bid = archcore::bidOnInput<archcore::lzh::bid>,
    .reader = archcore::readerOnInput<archcore::lzh::LzhReader>,
};

} // namespace

ARCHCORE_EXPORT_LIBRARY(kLzh, Standard, ARCHIVER_EXPORTS_UNLHA32)
