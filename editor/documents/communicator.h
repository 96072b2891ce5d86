// The editor's side of the device link: before every transfer the
// communicators check that the connection is set up and that the connected
// remote is one this configuration is made for, then let the device link
// find a remote on the network and send a configuration file to it or fetch
// one from it. Every failure ends the operation with false after exactly one
// message box. Communicators are short-lived objects on the stack of the
// operation that needs them; they own nothing but the name text.
#pragma once

#include "platform/message_ids.h"

#include <filesystem>
#include <string>
#include <string_view>

class CDocBase;
class IMainFrame;

class CCommunicator {
public:
    // The model names the product query recognises, in the order they are tried.
    static constexpr const char* kModelNames[] = {"ZOR120",  "MQ220", "VB180",
                                                  "LZK1700", "MQ310", "RIV4100"};
    // The maker numbers a boot answer may carry after "OEM ": the network
    // family's own, and a second known maker.
    static const char* const kFamilyOEM;
    static const char* const kSecondOEM;
    // What the search is given (the library does not use it).
    static constexpr int kBroadcastValue = 20000;

    virtual ~CCommunicator() = default;

    // The OEM number of the connected remote when it is one of the two known
    // numbers; empty when "Connection" is not set up, the query fails or the
    // number is another.
    std::string GetConnectedOEM();
    // True when the answer holds "OEM " directly followed by the number.
    static bool IsValidOEMID(std::string_view answer, std::string_view oem);
    // The model name of the connected remote; empty when "Connection" is not
    // set up, the query fails or no model name matches. A failed query whose
    // last error holds "Error 0080" shows message IDS_OLD_FIRMWARE.
    std::string GetConnectedPID();
    // True when the answer holds the model name.
    static bool IsValidPID(std::string_view answer, std::string_view model);
    // The model name a product answer names (see GetConnectedPID); empty for
    // none. Reads only inside the answer, whatever its length.
    static std::string ModelOfProductAnswer(std::string_view answer);

    // The settings value "Connection"; a value that reads negative counts as 0.
    static int GetConnection();

protected:
    // GetConnectedPID that also tells whether it has shown a message.
    std::string ConnectedPID(bool* reported);
};

class CCommunicatorRIV4100 : public CCommunicator {
public:
    // The working files, under the application folder; empty when their
    // folder cannot be made.
    static std::filesystem::path DownloadFile(); // DATA_DOWNLOAD/configedit.viz
    static std::filesystem::path UploadFile();   // DATA_UPLOAD/configedit.viz

    void SetDocument(CDocBase* document) { m_document = document; }
    void SetMainFrame(IMainFrame* frame) { m_mainFrame = frame; }
    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetName() const { return m_name; }

    // Checks the connection and the remote, finds a remote on the network and
    // sends the download file under the name (a UTF-8 file name, sent in the
    // code page); true when it was sent. A name or path the code page cannot
    // hold is refused with a message before the remote is asked anything.
    bool DownloadCF();
    // The same checks, then fetches the chosen remote's configuration into
    // the upload file; true on success, with the remote's name of the file
    // (a plain UTF-8 file name: no folders, no control characters) in `name`.
    bool UploadCF(std::string& name);
    int GetProgress();

private:
    enum class Direction { Download, Upload };
    bool CheckRemote(Direction direction);

    CDocBase* m_document = nullptr;
    IMainFrame* m_mainFrame = nullptr;
    std::string m_name;
};

// A second family's communicator: only its progress query is in use.
class CCommunicatorMQ310 : public CCommunicator {
public:
    int GetProgress();
};

namespace izav {
// The file name part of a remote's name (UTF-8): what follows the last '/'
// or '\', without control characters, at most 255 bytes of whole characters.
std::string PlainRemoteFileName(std::string_view name);
} // namespace izav
