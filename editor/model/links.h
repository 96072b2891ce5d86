// Back-references from alias targets to the aliases that name them.
//
// Every possible alias target (a device or page folder, a button, a hard key)
// keeps a CAliasLinkList of the aliases whose target fields point at it; each
// alias owns one CAliasLinkNode per target field. The lists are kept by the
// alias's target setters and by the two destructors:
//   - a dying alias unlinks its nodes (after lowering the counts as usual);
//   - a dying target forgets itself in every alias that names it, so no alias
//     is ever left holding a pointer to a freed target (a counted alias then
//     stops counting on its other targets).
// The link counts (IncreaseLink/DecreaseLink) stay separate plain counters,
// raised by whoever creates an alias; the lists make the removal walks cost
// as much as the number of aliases that name a target, not the size of the
// configuration.
#pragma once

#include <vector>

class CActionAlias;
class CAliasLinkList;

// One target field of one alias, chained into its target's list.
class CAliasLinkNode {
public:
    explicit CAliasLinkNode(CActionAlias* alias) : m_alias(alias) {}
    ~CAliasLinkNode() { Unlink(); }
    CAliasLinkNode(const CAliasLinkNode&) = delete;
    CAliasLinkNode& operator=(const CAliasLinkNode&) = delete;

    void LinkTo(CAliasLinkList* list); // unlinks from the previous list first
    void Unlink();
    bool IsLinked() const { return m_list != nullptr; }
    CActionAlias* GetAlias() const { return m_alias; }

private:
    friend class CAliasLinkList;
    CActionAlias* m_alias;
    CAliasLinkList* m_list = nullptr;
    CAliasLinkNode* m_prev = nullptr;
    CAliasLinkNode* m_next = nullptr;
};

// The aliases naming one target. The target calls ForgetAll from the start of
// its destructor.
class CAliasLinkList {
public:
    CAliasLinkList() = default;
    ~CAliasLinkList() { ForgetAll(); }
    CAliasLinkList(const CAliasLinkList&) = delete;
    CAliasLinkList& operator=(const CAliasLinkList&) = delete;

    bool IsEmpty() const { return m_head == nullptr; }
    int Size() const { return m_size; }
    // The aliases in link order (oldest first), each once even when it names
    // this target through two fields.
    std::vector<CActionAlias*> Aliases() const;
    // Tells every alias that its target is gone; the alias clears the field
    // that pointed here. Counts are not touched.
    void ForgetAll();

private:
    friend class CAliasLinkNode;
    CAliasLinkNode* m_head = nullptr;
    CAliasLinkNode* m_tail = nullptr;
    int m_size = 0;
};

class IModelOwner;
class CAction;

// Aliases a removal walk took out of their lists, kept so that an undo can
// put them back (defined with CActionSet).
struct CRemovedAlias;
using CRemovedAliases = std::vector<CRemovedAlias>;

namespace izav {

// Which target field of an alias a back-reference list stands for.
enum class LinkRole { Device, Page, Button, Hardkey };

// True when the action sits in an action list that belongs to the live
// configuration of `document`: held by a button on a page of a device (or of
// the root), by a hard key of such a folder, or by a device, each link of the
// chain currently held by its container and the top folder held by the
// document's top set.
bool IsInConfiguration(const CAction* action, IModelOwner* document);

// Removes from their lists (deleting them) the aliases of `links` that are in
// the live configuration of `document` and whose alias type counts on the
// role's target. Returns how many were removed. The cost is that of the
// aliases in the list, not of the configuration. With `removed`, the aliases
// are not deleted but appended to it, out of the counts, each with the list
// and the place it left.
int RemoveLiveAliases(CAliasLinkList& links, LinkRole role, IModelOwner* document,
                      CRemovedAliases* removed = nullptr);

} // namespace izav
