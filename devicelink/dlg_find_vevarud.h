// CDlgFindVevarud, "Looking for Vevaruds": the choice of the remote a
// transfer goes to. This class holds what the dialog shows and decides what
// its OK means; the window itself is drawn by the program through
// RIV4100_UiCallbacks::chooseRemote.
#pragma once

#include <string>
#include <vector>

#include "devicelink/riv4100.h"

namespace riv4100 {

// Whoever receives the chosen address.
class CVevarudTarget {
public:
    virtual ~CVevarudTarget() = default;
    virtual void SetIpAddress(const std::string& address) = 0;
};

// One search reply: the remote's text and the address it came from.
struct SearchReply {
    std::string text;
    std::string sender;
};

class CDlgFindVevarud {
public:
    enum class Outcome { Chosen, Cancelled, NoChoice };

    explicit CDlgFindVevarud(CVevarudTarget& owner) : m_owner(owner) {}
    CDlgFindVevarud(const CDlgFindVevarud&) = delete;
    CDlgFindVevarud& operator=(const CDlgFindVevarud&) = delete;

    void ClearTarget();
    void SetReplies(std::vector<SearchReply> replies);

    // Shows the dialog through the installed callback; without one, takes
    // the remote of the last successful address, else the first remote
    // whose reply names a usable address (the others are traced and skipped).
    Outcome DoModal();

    // The steps of the dialog, also used by the program's window.
    void OnInitDialog();
    // OK with the address field's text: the reply with that first address
    // is taken, else the typed address alone becomes the target. False (and
    // nothing set) when the text is not a usable IPv4 address.
    bool OnOK(const std::string& addressText);
    void SelectReply(const SearchReply& reply);
    const SearchReply* SelectByAddress(const std::string& address) const;

    const std::vector<SearchReply>& Replies() const { return m_replies; }
    const std::vector<std::string>& Entries() const { return m_entries; }
    const std::vector<std::string>& Addresses() const { return m_addresses; }
    const std::string& LastAddress() const { return m_lastAddress; }

private:
    CVevarudTarget& m_owner;
    std::vector<SearchReply> m_replies;
    std::vector<std::string> m_entries;   // "host, address" per reply
    std::vector<std::string> m_addresses; // first address per reply
    std::string m_lastAddress;
};

// The first address of a reply's "ip_address".
std::string FirstAddress(const std::string& reply);

} // namespace riv4100
