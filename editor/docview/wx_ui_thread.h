// The user-interface thread of a wx program: while it lives, tasks that
// workers hand to the marshaller (platform/ui_marshaller.h) are run by the
// toolkit's event loop, also inside modal loops, and device bitmaps made for
// the views are released there. The application object holds one from
// OnInit to OnExit; its end ends every wait of a worker.
#pragma once

#include <memory>

#include <wx/bitmap.h>

#include "editor/model/ce_bitmap.h"
#include "platform/ui_marshaller.h"

namespace izav {

class CWxUiThread {
public:
    CWxUiThread();
    ~CWxUiThread();
    CWxUiThread(const CWxUiThread&) = delete;
    CWxUiThread& operator=(const CWxUiThread&) = delete;

private:
    CUiThreadScope m_scope;
};

// The views' device bitmap of a CCeBitmap. Made and drawn on the
// user-interface thread; a CCeBitmap that dies on a job's thread hands its
// wxBitmap to the user-interface thread to be released there.
class CWxDeviceBitmap : public IDeviceBitmap {
public:
    explicit CWxDeviceBitmap(wxBitmap bitmap)
        : m_bitmap(std::make_unique<wxBitmap>(std::move(bitmap))) {}
    ~CWxDeviceBitmap() override;
    const wxBitmap& Get() const { return *m_bitmap; }

private:
    std::unique_ptr<wxBitmap> m_bitmap;
};

} // namespace izav
