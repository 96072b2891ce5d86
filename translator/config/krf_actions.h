// The actions of the translator's record model: what a button, a hard key or
// a module runs. Actions other than IR codes have one owner (an action list
// or a timer); IR code actions are shared and counted by use (see
// krf_ircode.h). KRFTakeAction / KRFDropAction are how holders take and let
// go of an action of either kind.
#pragma once

#include <cstdint>
#include <memory>

#include "translator/config/krf_arena.h"
#include "translator/config/krf_lazy_id.h"

class CKRFButton;
class CKRFModule;
class CKRFPanel;

enum KRFActionType : uint32_t {
    ACTION_IRCODE = 1,
    ACTION_BUTTONALIAS = 2,
    ACTION_PAGEJUMP_RECORD = 3, // a record type of the file only
    ACTION_DELAY = 4,
    ACTION_KEYALIAS = 5,
    ACTION_DEVICEALIAS = 6,
    ACTION_TIMER = 7,
    ACTION_BEEP = 8,
    ACTION_JUMP = 9,
};

// A jump target: a page or one of the special targets. The file's "0" and
// "0xFFFFFFFF" are both "none" but are kept apart, as writers tell them apart.
struct KRFJumpTarget {
    enum Kind : uint32_t {
        kNone = 0, // no target at all
        kPage = 1,
        kNextPage = 0xEEEEEEEE,
        kPreviousPage = 0xDDDDDDDD,
        kGoForward = 0xBBBBBBBB,
        kGoBack = 0xCCCCCCCC,
        kNoTarget = 0xFFFFFFFF,
    };
    Kind kind = kNone;
    CKRFPanel* page = nullptr; // not owned; only for kPage

    static KRFJumpTarget Page(CKRFPanel* p) {
        return p ? KRFJumpTarget{kPage, p} : KRFJumpTarget{};
    }
    static KRFJumpTarget Special(Kind k) { return KRFJumpTarget{k, nullptr}; }
    bool IsSet() const { return kind != kNone; }
    auto operator<=>(const KRFJumpTarget&) const = default;
};

class CKRFAction : public KRFArenaRecord {
public:
    explicit CKRFAction(uint32_t type) : m_type(type) {}
    virtual ~CKRFAction() = default;
    CKRFAction(const CKRFAction&) = delete;
    CKRFAction& operator=(const CKRFAction&) = delete;

    // A new action of the same class and content (an IR code clone is a new,
    // unshared IR code).
    virtual std::unique_ptr<CKRFAction> Clone() const = 0;

    uint32_t Type() const { return m_type; }
    uint32_t Id() { return m_id.Get(); }

private:
    KRFLazyId m_id;
    uint32_t m_type;
};

// A holder takes `action`: an IR code gets a use; any other action becomes
// the holder's.
void KRFTakeAction(CKRFAction* action);
// A holder lets go of `action`: an IR code loses a use and goes with the last;
// any other action is deleted.
void KRFDropAction(CKRFAction* action);

// Button alias (2): run the actions of another button. Key alias (5): run a
// hard key of a module. Device alias (6): switch to a module. The targets are
// not owned.
class CKRFActionAlias : public CKRFAction {
public:
    explicit CKRFActionAlias(CKRFButton* button);
    CKRFActionAlias(CKRFModule* module, int32_t keyNumber);
    explicit CKRFActionAlias(CKRFModule* module);

    std::unique_ptr<CKRFAction> Clone() const override;

    CKRFButton* TargetButton() const { return m_button; }
    CKRFModule* TargetModule() const { return m_module; }
    int32_t KeyNumber() const { return m_second; }
    // The page that holds the target button, through its parent frames;
    // nullptr when there is none.
    CKRFPanel* TargetPage() const;

private:
    CKRFActionAlias(uint32_t type, CKRFButton* button, CKRFModule* module, int32_t second);
    CKRFButton* m_button = nullptr;
    CKRFModule* m_module = nullptr;
    int32_t m_second = -1;
};

class CKRFActionDelay : public CKRFAction {
public:
    explicit CKRFActionDelay(uint32_t delay) : CKRFAction(ACTION_DELAY), m_delay(delay) {}
    std::unique_ptr<CKRFAction> Clone() const override {
        return std::make_unique<CKRFActionDelay>(m_delay);
    }
    uint32_t Delay() const { return m_delay; }

private:
    uint32_t m_delay;
};

class CKRFActionJump : public CKRFAction {
public:
    explicit CKRFActionJump(KRFJumpTarget target) : CKRFAction(ACTION_JUMP), m_target(target) {}
    std::unique_ptr<CKRFAction> Clone() const override {
        return std::make_unique<CKRFActionJump>(m_target);
    }
    KRFJumpTarget Target() const { return m_target; }
    void SetTarget(KRFJumpTarget target) { m_target = target; }

private:
    KRFJumpTarget m_target;
};

// The file packs a beep into one word: volume in bits 0..7, frequency in
// 8..23 and duration / 10 in 24..31.
class CKRFActionBeep : public CKRFAction {
public:
    CKRFActionBeep(uint32_t frequency, uint32_t duration, uint32_t volume)
        : CKRFAction(ACTION_BEEP), m_frequency(frequency), m_duration(duration), m_volume(volume) {}
    static std::unique_ptr<CKRFActionBeep> FromWord(uint32_t word);
    uint32_t Word() const;

    std::unique_ptr<CKRFAction> Clone() const override {
        return std::make_unique<CKRFActionBeep>(m_frequency, m_duration, m_volume);
    }
    uint32_t Frequency() const { return m_frequency; }
    uint32_t Duration() const { return m_duration; }
    uint32_t Volume() const { return m_volume; }

private:
    uint32_t m_frequency, m_duration, m_volume;
};

// A timer with a start and a stop entry, each a days byte, a time of day in
// minutes and one action that the timer holds.
class CKRFActionTimer : public CKRFAction {
public:
    struct Entry {
        uint8_t days = 0;
        uint16_t minutes = 0;
        CKRFAction* action = nullptr; // held through KRFTakeAction
    };
    CKRFActionTimer() : CKRFAction(ACTION_TIMER) {}
    ~CKRFActionTimer() override;

    std::unique_ptr<CKRFAction> Clone() const override;

    const Entry& Start() const { return m_entries[0]; }
    const Entry& Stop() const { return m_entries[1]; }
    void SetStart(uint8_t days, uint16_t minutes) { SetTime(0, days, minutes); }
    void SetStop(uint8_t days, uint16_t minutes) { SetTime(1, days, minutes); }
    // Takes `action` (KRFTakeAction) and lets go of the one it replaces.
    void SetStartAction(CKRFAction* action) { SetAction(0, action); }
    void SetStopAction(CKRFAction* action) { SetAction(1, action); }

private:
    void SetTime(int which, uint8_t days, uint16_t minutes);
    void SetAction(int which, CKRFAction* action);
    Entry m_entries[2];
};
