// The place of an object in a list that owns its objects, found by the
// object's address: what the sets of actions, folders, keys and group
// frames answer when asked where one of theirs stands.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

namespace izav::model {

// The index of `item` in `list`; -1 for null or an object the list does not own.
template <typename T> int IndexOfOwned(const std::vector<std::unique_ptr<T>>& list, const T* item) {
    if (!item)
        return -1;
    const auto it = std::find_if(list.begin(), list.end(), [item](const std::unique_ptr<T>& owned) {
        return owned.get() == item;
    });
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

} // namespace izav::model
