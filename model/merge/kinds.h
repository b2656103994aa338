// Which kind of document a file holds: told from its bytes where the
// format has a signature (a map "MFF", a tile set "TFF", a palette "PFF",
// a serial table "SFF"), else from its name (CONFIG.MED, in any case, is
// the configuration), so that the temporary names git gives the versions
// of a file do not matter.
#ifndef MERGE_KINDS_H
#define MERGE_KINDS_H

#include <cstddef>
#include <string>

#include "model/merge/merge.h"

// From the first bytes of a file (none: no signature known).
document_kind kind_of_bytes(const unsigned char* bytes, std::size_t size);
// From a file's name, in any case: .MWV, .TWV, .HWV, .TBL, CONFIG.MED.
document_kind kind_of_name(const std::string& path);
// From the bytes, else from the name; none when neither tells.
document_kind kind_of_file(const unsigned char* bytes, std::size_t size, const std::string& name);

#endif
