// Structural comparison of two configurations: each folder tree is described
// as canonical lines of text (folders, pages, items, hard keys, actions with
// their alias targets as tree positions, link counts, bitmaps by size and
// sharing), and the two descriptions are compared line by line.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/model/values.h"

class CFolderSet;

namespace izav::test {

// How a bitmap index is described; by default only "bitmap#k", numbered by
// first appearance, so two stores that share the same way compare equal.
using BitmapDescriber = std::function<std::string(int index)>;

struct TreeDescription {
    BitmapDescriber bitmaps;
    // A panel's type marks the system panels of a system page; no
    // configuration file stores it.
    bool panelTypes = true;
};

std::vector<std::string> DescribeTree(const CFolderSet& folders, const TreeDescription& how = {});

// Equal when both trees give the same description; otherwise says where the
// first difference is.
::testing::AssertionResult TreesEqual(const CFolderSet& expected, const CFolderSet& actual,
                                      const TreeDescription& expectedHow = {},
                                      const TreeDescription& actualHow = {});

// Every position and size of the tree's devices, pages, items and frames
// within the bound the readers keep to, and no item's or frame's zoomed
// rectangle inside out; otherwise a line for each that is not.
std::vector<std::string> GeometryOutOfBounds(const CFolderSet& folders);

} // namespace izav::test
