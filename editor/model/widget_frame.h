// A frame groups items of a page. Its member list only refers to the members,
// which the page owns. A copy kept outside a page (clipboard, history) may own
// its members explicitly (AddOwnedWidget); only those are ever deleted by the
// frame.
#pragma once

#include <memory>
#include <vector>

#include "editor/model/widget.h"

class CWidgetFrame : public CWidget {
public:
    CWidgetFrame() = default;
    ~CWidgetFrame() override; // deletes owned members only

    // The members (hiding CWidget's child-widget count, which is always 0).
    int GetNrOfWidgets() const { return m_members.GetNrOfWidgets(); }
    CWidget* GetWidget(int index) const { return m_members.GetWidget(index); }
    int GetNrOfMembers() const { return m_members.GetNrOfWidgets(); }
    CWidget* GetMember(int index) const { return m_members.GetWidget(index); }
    const CWidgetRefs& GetMembers() const { return m_members; }
    bool IsMember(const CWidget* widget) const { return m_members.Contains(widget); }

    // Appends a member reference; null is ignored.
    void AddWidget(CWidget* widget);
    // Replaces the member reference at an index inside the list, or empties
    // the slot for null. An owned member that is replaced is handed back.
    std::unique_ptr<CWidget> SetWidget(int index, CWidget* widget);
    // Appends a member that this frame owns (clipboard and history copies).
    void AddOwnedWidget(std::unique_ptr<CWidget> widget);
    bool OwnsMembers() const { return !m_owned.empty(); }
    // Hands the owned members back (in member order) and drops every member
    // reference; the frame is then empty.
    std::vector<std::unique_ptr<CWidget>> ReleaseOwnedMembers();
    // Drops every member reference; deletes only the members the frame owns.
    void RemoveAllWidgets();
    // Drops every member reference without deleting anything owned by others.
    void DetachAllMembers();
    // Drops every reference to `widget` (a page item about to be deleted).
    void ForgetMember(const CWidget* widget);

    void SetFrameCoord(int left, int top, int right, int bottom);
    CRect GetFrameCoord() const { return m_frame; }
    // The union of the members' zoomed rectangles, from the empty rectangle;
    // a member with an empty rectangle (unset size) adds nothing.
    void RecalculateFrameCoord();

    bool HasLinks() const { return m_hasLinks; }
    void SetHasLinks(bool hasLinks) { m_hasLinks = hasLinks; }

private:
    CWidgetRefs m_members;
    std::vector<std::unique_ptr<CWidget>> m_owned;
    CRect m_frame;
    bool m_hasLinks = false;
};
