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

} // namespace izav
