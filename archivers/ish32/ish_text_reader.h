// The ISH family's bid and reader: ish files found anywhere in a text (a
// board log, a mail), decoded by archivers/ish and written through the
// core's session.
#pragma once

#include "archivers/core/archive_family.h"

namespace ish32 {

// Yes when an ish header stands within the first kHeaderScanLimit bytes;
// Maybe otherwise, since the extraction reads the whole text and only it can
// tell.
archcore::Bid bid(const archcore::InputFile &file);

// The text is read once, from its start: every ish file in it is decoded as
// it comes (also multi-volume sets whose volumes stand in files beside it),
// and what was found decides at the end whether it was ish at all.
class TextReader final : public archcore::FamilyReader {
  public:
    void readEntries(archcore::ExtractCall &call) override;
};

} // namespace ish32
