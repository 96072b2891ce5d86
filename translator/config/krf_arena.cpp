/*
 * Gives records their memory, from the thread's current arena or from the heap when none is
 * current. Scopes nest: each one remembers the arena it replaced and puts it back. A mark ahead of
 * every record tells operator delete where the memory came from, whichever arena is current by
 * then.
 */
#include "translator/config/krf_arena.h"

#include <new>

#include "translator/config/krf_action_list.h"
#include "translator/config/krf_actions.h"
#include "translator/config/krf_ircode.h"
#include "translator/config/krf_widgets.h"

static_assert(alignof(CKRFPanel) <= KRFArena::kAlign && alignof(CKRFButton) <= KRFArena::kAlign &&
              alignof(CKRFActionList) <= KRFArena::kAlign &&
              alignof(CKRFActionIRCode) <= KRFArena::kAlign &&
              alignof(CKRFActionTimer) <= KRFArena::kAlign);

namespace {

thread_local KRFArena* t_current = nullptr;

// Each record is preceded by a word that says where it came from.
constexpr std::size_t kHead = KRFArena::kAlign;
enum class Source : unsigned char { kHeap, kArena };

} // namespace

KRFArena* KRFArena::Current() {
    return t_current;
}

KRFArena::Scope::Scope(KRFArena& arena) : m_previous(t_current) {
    t_current = &arena;
}

KRFArena::Scope::~Scope() {
    t_current = m_previous;
}

void* KRFArenaRecord::operator new(std::size_t size) {
    KRFArena* arena = t_current;
    // The head takes a full kAlign bytes although the mark needs one, so that the record behind it
    // stays aligned. With 8-byte pointers, a 40-byte record takes 48 bytes and starts at offset 8.
    auto* block = static_cast<unsigned char*>(arena ? arena->Allocate(size + kHead)
                                                    : ::operator new(size + kHead));
    *reinterpret_cast<Source*>(block) = arena ? Source::kArena : Source::kHeap;
    return block + kHead;
}

void KRFArenaRecord::operator delete(void* record) noexcept {
    if (!record)
        return;
    auto* block = static_cast<unsigned char*>(record) - kHead;
    if (*reinterpret_cast<Source*>(block) == Source::kHeap)
        ::operator delete(block);
    // An arena's record goes with the arena.
}
