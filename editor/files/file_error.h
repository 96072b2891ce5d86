// File errors of the configuration files: building a CFileException from a
// system error and showing it in the standard file-error box.
#pragma once

#include <string>

#include "platform/exceptions.h"

namespace izav {

// The cause that matches a system error number (errno).
CFileException::Cause FileCauseFromErrno(int err);

// A file exception for `fileName` from a system error number.
CFileException MakeFileException(int err, const std::string& fileName);

// The text of the standard file-error box for `e` ("Access to x.viz was denied.").
std::string FileErrorText(const CFileException& e);

// Shows the standard file-error box through the notifier (which marshals a
// call from a worker thread to the UI thread).
void ReportFileException(const CFileException& e);

// Why the last opening or load of a configuration file failed, as its
// readers found it ("the archive holds no ConfigEdit.xml"). The opener clears
// it before it starts; the first cause noted after that is kept (the later
// ones follow from it). Safe from the load job's worker thread.
void ClearLoadFailure();
void NoteLoadFailure(const std::string& reason);
// Notes the file error's box text ("x.viz was not found") as the cause.
void NoteLoadFailure(const CFileException& e);
std::string LoadFailure();

// The text of message IDS_LOAD_FAILED for `file`: "Could not load the configuration
// file." followed by the file's name and the noted cause, when there is one.
std::string LoadFailedText(const std::string& file);

} // namespace izav
