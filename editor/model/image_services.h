// What the bitmap store takes from the application: the bitmap-load values
// that the bitmap pages set before they import a file the user chose, and
// the program's built-in bitmap resources.
//
// Both are reached through small interfaces with a process-wide default, so
// the model builds and is tested without the application object; the
// application installs its own implementation at start-up (or keeps the
// default, which is a complete implementation of the values).
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

// The last JPEG flag and the pending file-size hint.
//
// The bitmap pages set the hint (the size of the file the user chose) and
// the last JPEG flag right before they add that file; the next file load
// takes its size from the hint and clears it, so the hint serves only the one
// load it was set for. Every bitmap whose JPEG flag is set (0 or 1) copies it
// into the last JPEG flag.
class IBitmapLoadValues {
public:
    virtual ~IBitmapLoadValues() = default;
    virtual int GetLastJpegFlag() const = 0;
    virtual void SetLastJpegFlag(int flag) = 0;
    // Sets the pending flag and the size.
    virtual void SetSizeHint(std::uint64_t size) = 0;
    // The size when a hint is pending; the hint is cleared.
    virtual std::optional<std::uint64_t> TakeSizeHint() = 0;
    virtual bool IsSizeHintPending() const = 0;
};

// The plain values. Loads run on a job thread while the bitmap pages, which
// set the values, wait behind the modal progress dialog; the atomics keep the
// reads whole even so.
class CBitmapLoadValues : public IBitmapLoadValues {
public:
    int GetLastJpegFlag() const override { return m_lastJpeg.load(); }
    void SetLastJpegFlag(int flag) override { m_lastJpeg.store(flag); }
    void SetSizeHint(std::uint64_t size) override;
    std::optional<std::uint64_t> TakeSizeHint() override;
    bool IsSizeHintPending() const override { return m_pending.load(); }

private:
    std::atomic<int> m_lastJpeg{0};
    std::atomic<bool> m_pending{false};
    std::atomic<std::uint64_t> m_size{0};
};

// The values in force: the installed ones, else a process-wide CBitmapLoadValues.
IBitmapLoadValues& BitmapLoadValues();
// Installs `values` (not owned; nullptr restores the default) and returns the previous one.
IBitmapLoadValues* SetBitmapLoadValues(IBitmapLoadValues* values);

// The program's bitmap resources (BMP or PNG bytes by resource number).
class IBitmapResources {
public:
    virtual ~IBitmapResources() = default;
    // The file bytes of the resource, or nothing when there is no such resource.
    virtual std::optional<std::vector<std::uint8_t>> GetBitmapResource(int resourceId) const = 0;
};

// The installed resources, or null (every resource load then fails).
const IBitmapResources* BitmapResources();
// Installs `resources` (not owned) and returns the previous one.
const IBitmapResources* SetBitmapResources(const IBitmapResources* resources);
