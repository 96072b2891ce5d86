// KRFArena: the memory of one document's records. A load builds a hundred
// thousand small records (items, action lists, actions) that all go when
// the document's contents go; taking them from a few large blocks, which go
// at once, saves an allocation and a free for each.
//
// Records made while an arena is current on the thread (KRFArena::Scope)
// come from it; the others from the heap. Deleting a record still runs its
// destructor (its texts and tables go back to the heap), but its own memory
// stays in the arena until the arena is released, which its owner does once
// no record of it is left.
#pragma once

#include <cstddef>
#include <memory_resource>

class KRFArena {
public:
    KRFArena() = default;
    KRFArena(const KRFArena&) = delete;
    KRFArena& operator=(const KRFArena&) = delete;

    void* Allocate(std::size_t size) { return m_memory.allocate(size, kAlign); }
    // Gives every block back: no record made from the arena may be left.
    void Release() { m_memory.release(); }

    static KRFArena* Current();
    // Makes `arena` the thread's current arena while it lives.
    class Scope {
    public:
        explicit Scope(KRFArena& arena);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        KRFArena* m_previous;
    };

    // The records hold nothing wider than a pointer.
    static constexpr std::size_t kAlign = alignof(void*);

private:
    std::pmr::monotonic_buffer_resource m_memory{std::size_t{1} << 16};
};

// A base of the record classes that come from the current arena.
struct KRFArenaRecord {
    static void* operator new(std::size_t size);
    static void operator delete(void* record) noexcept;
};
