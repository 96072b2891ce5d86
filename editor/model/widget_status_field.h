// A status field: a system item the remote fills at run time (time, date,
// page number, battery level ...). Bitmaps for states 0..7; the editor shows
// a sample text in place of the live value.
#pragma once

#include <string>

#include "editor/model/widget.h"

class CWidgetStatusField : public CWidget {
public:
    static constexpr int kNrOfStates = 8;

    CWidgetStatusField() = default;
    ~CWidgetStatusField() override; // releases its bitmaps of all states

    int GetStatusFieldType() const { return m_statusFieldType; }
    // -1 is refused.
    bool SetStatusFieldType(int type);
    // The sample text.
    std::string GetLabel() const { return m_sampleText; }
    void SetLabel(const std::string& text) { m_sampleText = text; }

    // States 0..7; state 0 is the CWidget field.
    int GetBitmap(int state) const override;
    // State 0 stores the index and the dimension as the real dimension (the
    // zoomed one follows); states 1..7 the index only; false otherwise.
    bool SetBitmap(int state, int bitmap, const CDimension& dimension) override;
    // Releases the bitmaps of states 1..7 and sets them to -1.
    void RemoveBitmaps() override;

private:
    int m_statusFieldType = -1;
    std::string m_sampleText;
    int m_bitmaps[kNrOfStates - 1] = {-1, -1, -1, -1, -1, -1, -1};
};
