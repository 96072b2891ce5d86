/*
 * Holds, clones and converts the actions that buttons, keys and timers run. Holders pair
 * KRFTakeAction with KRFDropAction, which count uses for IR codes and pass sole ownership for the
 * rest. The timer builds on that pair for its two entries, while aliases keep bare pointers and
 * free nothing.
 */
#include "translator/config/krf_actions.h"

#include "translator/config/krf_ircode.h"
#include "translator/config/krf_widgets.h"

void KRFTakeAction(CKRFAction* action) {
    if (action && action->Type() == ACTION_IRCODE)
        static_cast<CKRFActionIRCode*>(action)->AddUse();
}

void KRFDropAction(CKRFAction* action) {
    if (!action)
        return;
    if (action->Type() == ACTION_IRCODE)
        static_cast<CKRFActionIRCode*>(action)->Release();
    else
        delete action;
}

// --- aliases ------------------------------------------------------------

CKRFActionAlias::CKRFActionAlias(uint32_t type, CKRFButton* button, CKRFModule* module,
                                 int32_t second)
    : CKRFAction(type), m_button(button), m_module(module), m_second(second) {}

CKRFActionAlias::CKRFActionAlias(CKRFButton* button)
    : CKRFActionAlias(ACTION_BUTTONALIAS, button, nullptr, -1) {}

CKRFActionAlias::CKRFActionAlias(CKRFModule* module, int32_t keyNumber)
    : CKRFActionAlias(ACTION_KEYALIAS, nullptr, module, keyNumber) {}

CKRFActionAlias::CKRFActionAlias(CKRFModule* module)
    : CKRFActionAlias(ACTION_DEVICEALIAS, nullptr, module, -1) {}

// Plain new is used because std::make_unique cannot reach the private constructor. The clone names
// the same targets, not copies of them.
std::unique_ptr<CKRFAction> CKRFActionAlias::Clone() const {
    return std::unique_ptr<CKRFAction>(new CKRFActionAlias(Type(), m_button, m_module, m_second));
}

CKRFPanel* CKRFActionAlias::TargetPage() const {
    if (Type() != ACTION_BUTTONALIAS || !m_button)
        return nullptr;
    // Frames nest only as deep as the file's records, so the walk ends.
    for (CKRFFrame* f = m_button->Parent(); f; f = f->Parent())
        if (f->IsPage())
            return static_cast<CKRFPanel*>(f);
    return nullptr;
}

// --- beep ---------------------------------------------------------------

std::unique_ptr<CKRFActionBeep> CKRFActionBeep::FromWord(uint32_t word) {
    // For 0x0A03E832 this gives frequency 0x03E8 = 1000, duration 0x0A * 10 = 100 and volume 0x32
    // = 50.
    return std::make_unique<CKRFActionBeep>((word >> 8) & 0xFFFF, (word >> 24) * 10, word & 0xFF);
}

uint32_t CKRFActionBeep::Word() const {
    // The division drops what is below ten, so a duration of 105 is stored as 10 and reads back as
    // 100. One byte holds durations up to 2550.
    return ((m_duration / 10) << 24) | ((m_frequency & 0xFFFF) << 8) | (m_volume & 0xFF);
}

// --- timer --------------------------------------------------------------

CKRFActionTimer::~CKRFActionTimer() {
    KRFDropAction(m_entries[0].action);
    KRFDropAction(m_entries[1].action);
}

void CKRFActionTimer::SetTime(int which, uint8_t days, uint16_t minutes) {
    m_entries[which].days = days;
    m_entries[which].minutes = minutes;
}

void CKRFActionTimer::SetAction(int which, CKRFAction* action) {
    // Setting the held action again must change nothing: for an action that is not an IR code, the
    // drop below would delete the very object the entry goes on pointing at.
    if (action == m_entries[which].action)
        return;
    KRFTakeAction(action);
    KRFDropAction(m_entries[which].action);
    m_entries[which].action = action;
}

std::unique_ptr<CKRFAction> CKRFActionTimer::Clone() const {
    auto copy = std::make_unique<CKRFActionTimer>();
    for (int i = 0; i < 2; ++i) {
        copy->SetTime(i, m_entries[i].days, m_entries[i].minutes);
        // SetAction takes over the released clone, so each timer drops its own action in its
        // destructor.
        if (m_entries[i].action)
            copy->SetAction(i, m_entries[i].action->Clone().release());
    }
    return copy;
}
