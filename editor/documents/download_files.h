// The writer and reader runs of the download and the merge, with their
// failures reported: the download writes the configuration into its working
// file (not the document's own), the merge reads another file into a
// temporary document on the user-interface thread.
#pragma once

#include <filesystem>

class CDocRIV4100;

namespace izav {

// Writes the document packed into `target` (an existing file is replaced
// only by a complete one). False after exactly one message: the writer's
// own, or the file's or the archive's error, or the standard file-error box
// for the target when the writer failed without one.
bool WriteConfigurationFile(CDocRIV4100& document, const std::filesystem::path& target);

// Reads the document's file (its file name) into the document. Whatever was
// read names the document itself afterwards. False when the load failed,
// after exactly one message: the reader's own, or "Could not load the
// configuration file." when the reader failed without one.
bool ReadConfigurationFile(CDocRIV4100& document);

} // namespace izav
