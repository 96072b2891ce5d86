/*
 * Reduces system error numbers to file-exception causes, words each cause as a sentence, and keeps
 * one reason for a failed load. The sentence goes either to a warning box or, without its full
 * stop, into the stored reason. That reason is a single string shared by all callers behind a
 * mutex, so LoadFailedText must run before the next ClearLoadFailure to include it.
 */
#include "editor/files/file_error.h"

#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/message_ids.h"
#include "platform/notifier.h"
#include "platform/string_table.h"
#include "platform/ui_text.h"

namespace izav {

CFileException::Cause FileCauseFromErrno(int err) {
    switch (err) {
    case ENOENT:
        return CFileException::fileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return CFileException::accessDenied;
    case ENOTDIR:
    case EISDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
        return CFileException::badPath;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return CFileException::diskFull;
    default:
        return CFileException::generic;
    }
}

// A zero err means no system error is known: the cause becomes generic and the detail reads
// "x.viz: file error" instead of strerror's success text.
CFileException MakeFileException(int err, const std::string& fileName) {
    return CFileException(FileCauseFromErrno(err), fileName,
                          fileName + ": " + (err ? std::strerror(err) : "file error"));
}

std::string FileErrorText(const CFileException& e) {
    // The text is model text; the name is a path's.
    const std::string f =
        e.GetFileName().empty() ? std::string("an unnamed file") : PathInModelText(e.GetFileName());
    // FileCauseFromErrno never yields endOfFile; that case serves exceptions built with the cause
    // directly.
    switch (e.GetCause()) {
    case CFileException::fileNotFound:
        return f + " was not found.";
    case CFileException::badPath:
        return f + " contains an incorrect path.";
    case CFileException::accessDenied:
        return "Access to " + f + " was denied.";
    case CFileException::diskFull:
        return "The disk is full while accessing " + f + ".";
    case CFileException::endOfFile:
        return "An attempt was made to access " + f + " past its end.";
    case CFileException::generic:
    default:
        return "An unexpected file error occurred while accessing " + f + ".";
    }
}

namespace {

// Not recursive, so a function holding it must not call another that locks it.
std::mutex g_loadFailureMutex;
std::string g_loadFailure;

} // namespace

void ClearLoadFailure() {
    std::lock_guard lock(g_loadFailureMutex);
    g_loadFailure.clear();
}

void NoteLoadFailure(const std::string& reason) {
    std::lock_guard lock(g_loadFailureMutex);
    if (g_loadFailure.empty())
        g_loadFailure = reason;
}

void NoteLoadFailure(const CFileException& e) {
    std::string text = FileErrorText(e);
    // LoadFailedText adds its own full stop, so keeping this one would end the message with two.
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    NoteLoadFailure(text);
}

std::string LoadFailure() {
    std::lock_guard lock(g_loadFailureMutex);
    return g_loadFailure;
}

std::string LoadFailedText(const std::string& file) {
    std::string text = LoadString(izav::IDS_LOAD_FAILED) + "\n\n" + PathInModelText(file);
    // One copy serves both the test and the append, so a concurrent clear cannot come between
    // them.
    if (const std::string reason = LoadFailure(); !reason.empty())
        text += ":\n" + reason + ".";
    return text;
}

void ReportFileException(const CFileException& e) {
    Notifier().MessageBox(CMessageText::Composed(FileErrorText(e)), MsgButtons::OK,
                          MsgIcon::Warning);
}

} // namespace izav
