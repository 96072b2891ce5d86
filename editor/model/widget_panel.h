// The panel: a passive area with its own label, bitmap and colours. Its
// fields are reached through the panel's own operations; the per-state
// accessors of CWidget are not overridden and work on the base fields.
#pragma once

#include <string>

#include "editor/model/widget.h"

class CWidgetPanel : public CWidget {
public:
    CWidgetPanel() = default;
    ~CWidgetPanel() override; // releases the panel's bitmap

    int GetPanelType() const { return m_panelType; }
    // -1 is refused.
    bool SetPanelType(int type);
    std::string GetLabel() const { return m_label; }
    void SetLabel(const std::string& label) { m_label = label; }

    // The panel's own colours and bitmap. The state forms of CWidget stay
    // reachable (they serve the base fields, which a panel leaves unset).
    using CWidget::GetBitmap;
    using CWidget::GetColor;
    using CWidget::GetColorText;
    using CWidget::SetBitmap;
    using CWidget::SetColor;
    using CWidget::SetColorText;
    COLORREF GetColorText() const { return m_panelColorText; }
    void SetColorText(COLORREF colour) { m_panelColorText = colour; }
    COLORREF GetColor() const { return m_panelColor; }
    void SetColor(COLORREF colour) { m_panelColor = colour; }
    int GetBitmap() const { return m_panelBitmap; }
    int GetPanelBitmap() const { return m_panelBitmap; }
    // Stores the index and makes the dimension the real dimension (the zoomed
    // one follows); true.
    bool SetBitmap(int bitmap, const CDimension& dimension);
    // Releases the panel's bitmap and sets it to -1.
    void RemoveBitmaps() override;

private:
    int m_panelType = -1;
    std::string m_label;
    COLORREF m_panelColorText = 0;
    COLORREF m_panelColor = 0;
    int m_panelBitmap = -1;
};
