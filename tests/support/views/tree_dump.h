// What the tree tests read of a tree: every item as "depth text image data",
// and the first item of a text.
#pragma once

#include <string>
#include <vector>

#include "editor/views/tree/tree_view.h"

namespace izav::test {

inline void DumpTreeLevel(const CTreeViewBase& tree, const wxTreeItemId& parent, int depth,
                          std::vector<std::string>& lines) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree.GetFirstChild(parent, cookie); c.IsOk();
         c = tree.GetNextChild(parent, cookie)) {
        lines.push_back(std::string(depth * 2, ' ') + tree.GetItemText(c).utf8_string() + " " +
                        std::to_string(tree.GetImage(c)) + " " + std::to_string(tree.GetIndex(c)));
        DumpTreeLevel(tree, c, depth + 1, lines);
    }
}

inline std::vector<std::string> DumpTree(const CTreeViewBase& tree) {
    std::vector<std::string> lines;
    DumpTreeLevel(tree, tree.GetRootItem(), 0, lines);
    return lines;
}

// The first item below `parent` (depth first) showing the text.
inline wxTreeItemId FindTreeItem(const CTreeViewBase& tree, const wxTreeItemId& parent,
                                 const std::string& text) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree.GetFirstChild(parent, cookie); c.IsOk();
         c = tree.GetNextChild(parent, cookie)) {
        if (tree.GetItemText(c).utf8_string() == text)
            return c;
        if (wxTreeItemId found = FindTreeItem(tree, c, text); found.IsOk())
            return found;
    }
    return {};
}

} // namespace izav::test
