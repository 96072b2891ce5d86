#include "editor/model/image_services.h"

namespace {

CBitmapLoadValues& DefaultLoadValues() {
    static CBitmapLoadValues values;
    return values;
}

std::atomic<IBitmapLoadValues*> g_loadValues{nullptr};
std::atomic<const IBitmapResources*> g_resources{nullptr};

} // namespace

void CBitmapLoadValues::SetSizeHint(std::uint64_t size) {
    m_size.store(size);
    m_pending.store(true);
}

std::optional<std::uint64_t> CBitmapLoadValues::TakeSizeHint() {
    if (!m_pending.exchange(false))
        return std::nullopt;
    return m_size.load();
}

IBitmapLoadValues& BitmapLoadValues() {
    IBitmapLoadValues* v = g_loadValues.load();
    return v ? *v : DefaultLoadValues();
}

IBitmapLoadValues* SetBitmapLoadValues(IBitmapLoadValues* values) {
    return g_loadValues.exchange(values);
}

const IBitmapResources* BitmapResources() {
    return g_resources.load();
}

const IBitmapResources* SetBitmapResources(const IBitmapResources* resources) {
    return g_resources.exchange(resources);
}
