/*
 * Keeps the members of a frame in two records: m_members lists references in order, while m_owned
 * holds the objects this frame must delete. An owned member is entered in both, and one that is
 * handed back leaves both. References are detached before owned objects die, so the list does not
 * name a deleted widget in between. The frame rectangle is separate state: adding or removing
 * members does not update it.
 */
#include "editor/model/widget_frame.h"

#include <algorithm>
#include <utility>

#include "editor/model/trace_log.h"

CWidgetFrame::~CWidgetFrame() {
    IZAV_TRACE_FN("CWidgetFrame::~CWidgetFrame");
    // Members that belong to a page are only referred to; only the members of
    // an owning copy are deleted (through m_owned).
    m_members.DetachAllWidgets();
    m_owned.clear();
}

void CWidgetFrame::AddWidget(CWidget* widget) {
    IZAV_TRACE_FN("CWidgetFrame::AddWidget");
    m_members.AddWidget(widget);
}

std::unique_ptr<CWidget> CWidgetFrame::SetWidget(int index, CWidget* widget) {
    IZAV_TRACE_FN("CWidgetFrame::SetWidget");
    CWidget* old = m_members.GetWidget(index);
    if (!m_members.SetWidget(index, widget))
        return nullptr;
    // The same widget may stand in another slot, or have just replaced itself; it is then still a
    // member, so its ownership stays here.
    if (!old || m_members.Contains(old))
        return nullptr;
    auto it = std::find_if(m_owned.begin(), m_owned.end(),
                           [old](const auto& owned) { return owned.get() == old; });
    // Not found means the replaced widget belongs to someone else, so there is nothing to hand
    // back.
    if (it == m_owned.end())
        return nullptr;
    auto taken = std::move(*it);
    m_owned.erase(it);
    return taken;
}

void CWidgetFrame::AddOwnedWidget(std::unique_ptr<CWidget> widget) {
    IZAV_TRACE_FN("CWidgetFrame::AddOwnedWidget");
    if (!widget)
        return;
    m_members.AddWidget(widget.get());
    m_owned.push_back(std::move(widget));
}

std::vector<std::unique_ptr<CWidget>> CWidgetFrame::ReleaseOwnedMembers() {
    IZAV_TRACE_FN("CWidgetFrame::ReleaseOwnedMembers");
    std::vector<std::unique_ptr<CWidget>> result;
    // Hand the owned members back in member order.
    for (CWidget* member : m_members.Items()) {
        auto it = std::find_if(m_owned.begin(), m_owned.end(),
                               [member](const auto& owned) { return owned.get() == member; });
        // A member listed twice is moved out at its first place; the second search finds nothing,
        // so the result holds it once.
        if (it != m_owned.end()) {
            result.push_back(std::move(*it));
            m_owned.erase(it);
        }
    }
    for (auto& rest : m_owned)
        result.push_back(std::move(rest));
    m_owned.clear();
    m_members.DetachAllWidgets();
    return result;
}

void CWidgetFrame::RemoveAllWidgets() {
    IZAV_TRACE_FN("CWidgetFrame::RemoveAllWidgets");
    m_members.DetachAllWidgets();
    m_owned.clear();
}

void CWidgetFrame::DetachAllMembers() {
    IZAV_TRACE_FN("CWidgetFrame::DetachAllMembers");
    m_members.DetachAllWidgets();
    // Owned members without a reference would be unreachable: keep them
    // referenced instead of leaking or deleting them behind the caller.
    for (auto& owned : m_owned)
        m_members.AddWidget(owned.get());
}

void CWidgetFrame::SetFrameCoord(int left, int top, int right, int bottom) {
    IZAV_TRACE_FN("CWidgetFrame::SetFrameCoord");
    m_frame = CRect{left, top, right, bottom};
}

void CWidgetFrame::RecalculateFrameCoord() {
    IZAV_TRACE_FN("CWidgetFrame::RecalculateFrameCoord");
    CRect frame;
    for (CWidget* member : m_members.Items())
        if (member)
            frame = CRect::Union(frame, member->GetZoomedRect());
    m_frame = frame;
}

void CWidgetFrame::ForgetMember(const CWidget* widget) {
    IZAV_TRACE_FN("CWidgetFrame::ForgetMember");
    // Runs from the end so that taking out an entry cannot shift one still to be checked; repeated
    // references all go.
    for (int i = m_members.GetNrOfWidgets() - 1; i >= 0; --i)
        if (m_members.GetWidget(i) == widget)
            m_members.DeleteWidget(i);
}
