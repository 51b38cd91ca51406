// The exported C functions of UNARJ32J (libunarj32j.so): the ARJ family on
// the core. Command line: a command word and switches (word_command.h).
#include "archivers/core/library_exports.h"
#include "archivers/core/passphrase.h"
#include "archivers/core/word_command.h"
#include "archivers/unarj32j/arj_extract.h"

namespace {

constexpr archcore::ArchiveFamily kArj{
    .kind = "an ARJ archive",
    .form = archcore::CommandForm::Standard,
    .version = 100,
    .options = archcore::extractOptionsFrom<archcore::parseWordCommand>,
    .bid = archcore::bidOnInput<archcore::arjlib::bid>,
    .reader = archcore::readerOnInput<archcore::arjlib::ArjReader>,
};

} // namespace

ARCHCORE_EXPORT_LIBRARY(kArj, Standard, ARCHIVER_EXPORTS_UNARJ32J)
ARCHCORE_EXPORT_PASSPHRASE(ARCHIVER_PASSPHRASE_UNARJ32J)
