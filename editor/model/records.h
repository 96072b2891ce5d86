// The settings that apply to the whole remote: the settings record (LCD and
// backlight time-outs), the segment header (comment, bitmap optimisation,
// tools bar) and the root record, held together by the system properties of
// the network document. All copy by value.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "editor/model/action.h"

class ZODRoot {
public:
    ZODRoot() = default;
    virtual ~ZODRoot() = default;
    ZODRoot(const ZODRoot&) = default;
    ZODRoot& operator=(const ZODRoot&) = default;

    int GetValue(int index) const; // 0..3; 0 otherwise
    void SetValue(int index, int value);

private:
    int m_values[4] = {0, 0, 0, 0};
};

class ZODSettings {
public:
    static constexpr int kMinLCDTimeOut = 3;
    static constexpr int kMaxLCDTimeOut = 120;
    static constexpr int kMinBackLightTimeOut = 1;
    static constexpr int kMaxBackLightTimeOut = 120;
    static constexpr int kNewLCDTimeOut = 10;
    static constexpr int kNewBackLightTimeOut = 4;

    ZODSettings() = default;
    virtual ~ZODSettings() = default;
    ZODSettings(const ZODSettings& other);
    ZODSettings& operator=(const ZODSettings& other);

    // Plain accessors: the "Settings" page enforces the ranges.
    int GetLCDTimeOut() const { return m_values[0]; }
    void SetLCDTimeOut(int seconds) { m_values[0] = seconds; }
    int GetBackLightTimeOut() const { return m_values[5]; }
    void SetBackLightTimeOut(int seconds) { m_values[5] = seconds; }

    // LCD 3..120 s; backlight 1..120 s and not above the LCD time-out.
    static bool IsValidLCDTimeOut(int seconds);
    static bool IsValidBackLightTimeOut(int seconds, int lcdSeconds);
    // Brings a pair read from outside into range (LCD first, then backlight
    // clamped to 1..LCD); true when nothing had to change.
    bool ClampTimeOuts();

    std::uint8_t GetFlag(int index) const; // 0..4; 0 otherwise
    void SetFlag(int index, std::uint8_t value);
    int GetValue(int index) const; // 0..5; 0 otherwise
    void SetValue(int index, int value);
    // The key-press, success and failure sounds (0..2); copied, not used.
    const CActionBeep& GetBeep(int index) const;
    void SetBeep(int index, const CActionBeep& beep);

private:
    std::uint8_t m_flags[5] = {0, 0, 0, 0, 0};
    int m_values[6] = {0, 0, 0, 0, 0, 0};
    CActionBeep m_beeps[3];
};

class ZODSegHeader {
public:
    static constexpr int kNrOfThresholds = 9; // threshold index 0..8

    ZODSegHeader();
    virtual ~ZODSegHeader() = default;
    ZODSegHeader(const ZODSegHeader&) = default;
    ZODSegHeader& operator=(const ZODSegHeader&) = default;

    // The configuration's comment, kept as the user typed it.
    std::string GetVersionString() const { return m_version; }
    void SetVersionString(const std::string& text) { m_version = text; }
    // The comment with "&", "<" and ">" escaped (quotes are kept).
    std::string GetVersionStringEscaped() const;

    // Note the names: SliderPosn is the size-threshold index (0..8, default
    // 4), SliderPos the optimisation type (0 or 1, default 0). The clearly
    // named forms below are the same fields.
    int GetSliderPosn() const { return m_thresholdIndex; }
    void SetSliderPosn(int index) { m_thresholdIndex = index; }
    int GetSliderPos() const { return m_optimisationType; }
    void SetSliderPos(int type) { m_optimisationType = type; }
    int GetThresholdIndex() const { return m_thresholdIndex; }
    void SetThresholdIndex(int index) { m_thresholdIndex = index; }
    int GetOptimisationType() const { return m_optimisationType; }
    void SetOptimisationType(int type) { m_optimisationType = type; }
    // The threshold index when it is inside 0..8, else the default 4: what a
    // table lookup may use.
    int GetCheckedThresholdIndex() const;
    static bool IsValidThresholdIndex(int index) { return index >= 0 && index < kNrOfThresholds; }

    // 1 the tools bar is enabled, 0 disabled.
    int GetToolsRadioStatus() const { return m_toolsStatus; }
    void SetToolsRadioStatus(int status) { m_toolsStatus = status; }

    std::time_t GetCreationTime() const { return m_created; }

private:
    std::string m_version;
    int m_thresholdIndex = 4;
    int m_optimisationType = 0;
    int m_toolsStatus = 1;
    std::time_t m_created = 0;
};

class CSystemProperties {
public:
    virtual ~CSystemProperties() = default;
};

class CSysPropsZOR120 : public CSystemProperties {
public:
    ZODRoot GetZODRoot() const { return m_root; }
    void SetZODRoot(const ZODRoot& root) { m_root = root; }
    ZODSettings GetZODSettings() const { return m_settings; }
    void SetZODSettings(const ZODSettings& settings) { m_settings = settings; }
    ZODSegHeader GetZODSegHeader() const { return m_segHeader; }
    void SetZODSegHeader(const ZODSegHeader& header) { m_segHeader = header; }

private:
    ZODRoot m_root;
    ZODSettings m_settings;
    ZODSegHeader m_segHeader;
};
