#include "editor/model/links.h"

#include "editor/model/action.h"
#include "editor/model/folder.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/hardkey.h"
#include "editor/model/model_owner.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget_button.h"

void CAliasLinkNode::LinkTo(CAliasLinkList* list) {
    Unlink();
    if (!list)
        return;
    m_list = list;
    m_prev = list->m_tail;
    m_next = nullptr;
    if (m_prev)
        m_prev->m_next = this;
    else
        list->m_head = this;
    list->m_tail = this;
    ++list->m_size;
}

void CAliasLinkNode::Unlink() {
    if (!m_list)
        return;
    if (m_prev)
        m_prev->m_next = m_next;
    else
        m_list->m_head = m_next;
    if (m_next)
        m_next->m_prev = m_prev;
    else
        m_list->m_tail = m_prev;
    --m_list->m_size;
    m_list = nullptr;
    m_prev = m_next = nullptr;
}

std::vector<CActionAlias*> CAliasLinkList::Aliases() const {
    std::vector<CActionAlias*> aliases;
    aliases.reserve(static_cast<size_t>(m_size));
    for (const CAliasLinkNode* node = m_head; node; node = node->m_next)
        aliases.push_back(node->m_alias);
    return aliases;
}

void CAliasLinkList::ForgetAll() {
    while (m_head) {
        CAliasLinkNode* node = m_head;
        node->Unlink();
        node->m_alias->ForgetTarget(node);
    }
}

namespace izav {

namespace {

// Deep enough for any real tree; guards against a folder put inside itself.
constexpr int kMaxTreeDepth = 64;

const CFolder* OwningFolderOf(const CActionSet* set) {
    switch (set->GetOwnerKind()) {
    case CActionSet::OwnerKind::Button: {
        const CWidgetSet* widgets = set->GetOwnerButton()->GetHolderSet();
        return widgets ? widgets->GetOwnerPage() : nullptr;
    }
    case CActionSet::OwnerKind::Hardkey: {
        const CHardkeySet* keys = set->GetOwnerHardkey()->GetHolderSet();
        return keys ? keys->GetOwnerFolder() : nullptr;
    }
    case CActionSet::OwnerKind::Device:
        return set->GetOwnerDevice();
    case CActionSet::OwnerKind::None:
        break;
    }
    return nullptr;
}

bool CountsOn(const CActionAlias* alias, LinkRole role) {
    const int type = alias->GetAliasType();
    switch (role) {
    case LinkRole::Device:
        return type == ALIAS_JUMP || type == ALIAS_BUTTON || type == ALIAS_HARDKEY;
    case LinkRole::Page:
        return type == ALIAS_JUMP || type == ALIAS_BUTTON;
    case LinkRole::Button:
        return type == ALIAS_BUTTON;
    case LinkRole::Hardkey:
        return type == ALIAS_HARDKEY;
    }
    return false;
}

} // namespace

bool IsInConfiguration(const CAction* action, IModelOwner* document) {
    if (!action || !document)
        return false;
    const CFolderSet* top = document->GetTopFolders();
    const CActionSet* set = action->GetHolderSet();
    if (!top || !set)
        return false;
    const CFolder* folder = OwningFolderOf(set);
    for (int depth = 0; folder && depth < kMaxTreeDepth; ++depth) {
        const CFolderSet* holder = folder->GetHolderSet();
        if (!holder)
            return false;
        if (holder == top)
            return true;
        folder = holder->GetOwnerFolder();
    }
    return false;
}

int RemoveLiveAliases(CAliasLinkList& links, LinkRole role, IModelOwner* document,
                      CRemovedAliases* removed) {
    int count = 0;
    for (CActionAlias* alias : links.Aliases()) {
        if (!CountsOn(alias, role) || !IsInConfiguration(alias, document))
            continue;
        CActionSet* set = alias->GetHolderSet();
        const int index = set->FindAction(alias);
        if (index < 0) {
            IZAV_TRACE(TRACE_ERROR, "ERROR: an alias is not where its action list says");
            continue;
        }
        if (removed) {
            CRemovedAlias kept;
            kept.ownerKind = set->GetOwnerKind();
            kept.owner = set->GetOwnerKind() == CActionSet::OwnerKind::Button
                             ? static_cast<void*>(set->GetOwnerButton())
                         : set->GetOwnerKind() == CActionSet::OwnerKind::Hardkey
                             ? static_cast<void*>(set->GetOwnerHardkey())
                             : static_cast<void*>(set->GetOwnerDevice());
            kept.index = index;
            kept.alias = set->DetachAction(index);
            // Out of the counts now, and never lowered twice.
            alias->ClearLinks();
            alias->SetDocument(nullptr);
            removed->push_back(std::move(kept));
        } else if (!set->RemoveAction(index)) {
            continue;
        }
        ++count;
    }
    return count;
}

} // namespace izav
