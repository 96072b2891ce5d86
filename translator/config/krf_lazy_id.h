// An XML element id that is drawn from the application's counter the first
// time somebody asks for it, and kept from then on (but for the ids of a
// writer's numbering pass, which its writing pass draws again).
#pragma once

#include <cstdint>

#include "translator/config/translate_app.h"

class KRFLazyId {
public:
    uint32_t Get() {
        if (!IsGiven()) {
            m_id = TranslateApp().NextId();
            m_epoch = KRFIdEpochs::current;
        }
        return m_id;
    }
    bool IsGiven() const { return m_epoch != 0 && KRFIdEpochs::IsKept(m_epoch); }

private:
    uint32_t m_id = 0;
    uint32_t m_epoch = 0; // 0: none drawn yet
};
