#include "editor/docview/wx_ui_thread.h"

#include <wx/app.h>

namespace izav {

CWxUiThread::CWxUiThread()
    : m_scope([] {
          // Called from any thread, under the marshaller's lock: queueing an
          // event is all wx allows there.
          if (wxTheApp)
              wxTheApp->CallAfter([] { DrainUiTasks(); });
      }) {}

CWxUiThread::~CWxUiThread() = default;

CWxDeviceBitmap::~CWxDeviceBitmap() {
    if (IsUiThread())
        return;
    // wxBitmap is not thread-safe (reference counts, X resources): released
    // where it was made.
    std::shared_ptr<wxBitmap> bitmap(m_bitmap.release());
    PostToUiThread([bitmap = std::move(bitmap)]() mutable { bitmap.reset(); });
}

} // namespace izav
