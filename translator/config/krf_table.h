// KRFTable: values by key, in the order they were added, found through an
// open table of indexes: no node for each entry, so looking up one of a
// hundred thousand keys costs one or two cache lines. Keys are numbers or
// pointers; an entry is never removed (clear() drops them all).
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

template <class Key, class Value> class KRFTable {
public:
    // The value added for `key`, or nothing.
    const Value* Find(Key key) const {
        if (m_slots.empty())
            return nullptr;
        for (size_t i = Slot(key);; i = (i + 1) & (m_slots.size() - 1)) {
            const uint32_t index = m_slots[i];
            if (index == 0)
                return nullptr;
            if (m_entries[index - 1].first == key)
                return &m_entries[index - 1].second;
        }
    }
    // `key` must not be in the table yet.
    void Add(Key key, Value value) {
        if (2 * (m_entries.size() + 1) > m_slots.size())
            Grow();
        m_entries.emplace_back(key, std::move(value));
        Place(key, static_cast<uint32_t>(m_entries.size()));
    }
    auto begin() { return m_entries.begin(); }
    auto end() { return m_entries.end(); }
    size_t size() const { return m_entries.size(); }
    void clear() {
        std::vector<std::pair<Key, Value>>().swap(m_entries);
        std::vector<uint32_t>().swap(m_slots);
    }
    // Empties the table and makes room for `count` entries at once.
    void Reserve(size_t count) {
        clear();
        m_entries.reserve(count);
        size_t slots = 64;
        while (slots < 2 * (count + 1))
            slots *= 2;
        m_slots.assign(slots, 0);
    }

private:
    size_t Slot(Key key) const {
        uint64_t k;
        if constexpr (std::is_pointer_v<Key>)
            k = reinterpret_cast<uintptr_t>(key);
        else
            k = static_cast<uint64_t>(key);
        return static_cast<size_t>((k * 0x9E3779B97F4A7C15ull) >> 32) & (m_slots.size() - 1);
    }
    void Place(Key key, uint32_t index) {
        size_t i = Slot(key);
        while (m_slots[i] != 0)
            i = (i + 1) & (m_slots.size() - 1);
        m_slots[i] = index;
    }
    void Grow() {
        m_slots.assign(std::max<size_t>(64, 2 * m_slots.size()), 0);
        for (size_t e = 0; e < m_entries.size(); ++e)
            Place(m_entries[e].first, static_cast<uint32_t>(e + 1));
    }
    std::vector<std::pair<Key, Value>> m_entries; // in the order added
    std::vector<uint32_t> m_slots;                // entry index + 1; 0: free
};
