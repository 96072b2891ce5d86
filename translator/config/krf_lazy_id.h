// An XML element id that is drawn from the application's counter the first
// time somebody asks for it, and kept from then on.
#pragma once

#include <cstdint>

#include "translator/config/translate_app.h"

class KRFLazyId {
public:
    uint32_t Get() {
        if (m_id > 0xFFFFFFFEu)
            m_id = TranslateApp().NextId();
        return m_id;
    }
    bool IsGiven() const { return m_id <= 0xFFFFFFFEu; }

private:
    uint32_t m_id = 0xFFFFFFFFu;
};
