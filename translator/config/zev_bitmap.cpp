#include "translator/config/zev_bitmap.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <unistd.h>

#include "platform/file_write.h"
#include "platform/image.h"

namespace {

constexpr size_t kHeaderBytes = 8;

bool HeaderFits(const ZEVBitmapHeader& h) {
    // A size below the header's own would make the data length negative; an
    // empty image has nothing to show.
    return h.depth <= 1 && h.width >= 1 && h.width <= ZEVBitmapHeader::kMaxWidth && h.height >= 1 &&
           h.height <= ZEVBitmapHeader::kMaxHeight && h.size >= kHeaderBytes &&
           (h.depth == 0 || (h.form & 7) == 7);
}

// Writes pixel values into packed rows of `bits` bits a pixel, row after
// row; `Full` once the last row is written.
class RowWriter {
public:
    RowWriter(std::vector<uint8_t>& out, int width, int height, int bits, size_t rowBytes)
        : m_out(out), m_width(width), m_height(height), m_bits(bits), m_rowBytes(rowBytes) {}
    void Put(unsigned value) {
        if (Full())
            return;
        const int perByte = 8 / m_bits;
        const size_t at =
            static_cast<size_t>(m_y) * m_rowBytes + static_cast<size_t>(m_x / perByte);
        const int shift = 8 - m_bits * (m_x % perByte + 1);
        m_out[at] = static_cast<uint8_t>(m_out[at] | ((value & ((1u << m_bits) - 1)) << shift));
        if (++m_x == m_width) {
            m_x = 0;
            ++m_y;
        }
    }
    bool Full() const { return m_y >= m_height; }

private:
    std::vector<uint8_t>& m_out;
    int m_width, m_height, m_bits;
    size_t m_rowBytes;
    int m_x = 0, m_y = 0;
};

// One bit a pixel: a code below 128 holds 7 pixels (bit 6 first); a higher
// code is a run of ((code >> 1) & 63) + 8 pixels of value code & 1.
// Two bits a pixel: a code below 128 holds 3 pixels (bits 5..4 first); a
// higher code is a run of ((code >> 2) & 31) + 4 pixels of value code & 3.
bool UnpackPackedRows(std::span<const uint8_t> data, int bits, RowWriter& w) {
    for (size_t i = 0; i < data.size() && !w.Full(); ++i) {
        const unsigned c = data[i];
        if (c < 128) {
            const int count = bits == 1 ? 7 : 3;
            for (int p = count - 1; p >= 0; --p)
                w.Put((c >> (p * bits)) & ((1u << bits) - 1));
        } else {
            const unsigned run = bits == 1 ? ((c >> 1) & 63) + 8 : ((c >> 2) & 31) + 4;
            for (unsigned p = 0; p < run; ++p)
                w.Put(c & ((1u << bits) - 1));
        }
    }
    return w.Full();
}

// Eight bits a pixel, as 16-bit units over the whole image: a control word
// of two bytes, then the data of each. A control byte c below 128 is one
// unit repeated c times; from 128 on it is c - 128 units as they are. A
// control word of two zero bytes ends the stream.
bool UnpackUnits(std::span<const uint8_t> data, std::vector<uint8_t>& out) {
    const size_t total = out.size();
    size_t pos = 0;
    size_t i = 0;
    const auto put = [&](uint8_t a, uint8_t b) {
        if (pos < total)
            out[pos++] = a;
        if (pos < total)
            out[pos++] = b;
    };
    while (pos < total) {
        if (i + 2 > data.size())
            return false;
        const uint8_t control[2] = {data[i], data[i + 1]};
        i += 2;
        if (control[0] == 0 && control[1] == 0)
            return false; // the stream ends before the image is full
        for (uint8_t c : control) {
            if (pos >= total)
                break;
            if (c < 128) {
                if (i + 2 > data.size())
                    return false;
                for (unsigned r = 0; r < c; ++r)
                    put(data[i], data[i + 1]);
                i += 2;
            } else {
                const size_t units = c - 128u;
                if (i + 2 * units > data.size())
                    return false;
                for (size_t u = 0; u < units; ++u)
                    put(data[i + 2 * u], data[i + 2 * u + 1]);
                i += 2 * units;
            }
        }
    }
    return true;
}

// Whether an uncompressed record's data fills its image.
bool StoredDataFills(const ZEVBitmapHeader& h, ZEVBitmapForm form, std::span<const uint8_t> data) {
    return data.size() >= ZEVRowBytes(form, h.width) * h.height;
}

// The uncompressed pixel data of a record read as `form`: rows of
// ZEVRowBytes bytes (the 8-bit form: width x height bytes); nothing when
// the data does not fill the image.
std::optional<std::vector<uint8_t>> UnpackData(const ZEVBitmapHeader& h, ZEVBitmapForm form,
                                               std::span<const uint8_t> data) {
    if (form == ZEVBitmapForm::kSolid)
        return std::vector<uint8_t>();
    const size_t rowBytes = ZEVRowBytes(form, h.width);
    const size_t bytes = rowBytes * h.height;
    if (!h.IsCompressed()) {
        if (!StoredDataFills(h, form, data))
            return std::nullopt;
        return std::vector<uint8_t>(data.begin(),
                                    data.begin() + static_cast<std::ptrdiff_t>(bytes));
    }
    std::vector<uint8_t> out(bytes, 0);
    if (form == ZEVBitmapForm::kColour) {
        if (!UnpackUnits(data, out))
            return std::nullopt;
        return out;
    }
    const int bits = form == ZEVBitmapForm::kOneBit ? 1 : 2;
    RowWriter w(out, h.width, h.height, bits, rowBytes);
    if (!UnpackPackedRows(data, bits, w))
        return std::nullopt;
    return out;
}

std::optional<ZEVBitmapHeader> CheckedHeader(std::span<const uint8_t> record) {
    if (record.size() < kHeaderBytes)
        return std::nullopt;
    const auto h = ZEVBitmapHeader::Parse(record.first<kHeaderBytes>());
    if (!HeaderFits(h))
        return std::nullopt;
    return h;
}

// The header and form a record is rendered in the colour or the grey way;
// nothing when that way has no image for it.
std::optional<std::pair<ZEVBitmapHeader, ZEVBitmapForm>>
RenderedForm(std::span<const uint8_t> record, bool colourWay) {
    const auto h = CheckedHeader(record);
    if (!h)
        return std::nullopt;
    const ZEVBitmapForm form = h->Form(colourWay);
    if (colourWay && form != ZEVBitmapForm::kColour)
        return std::nullopt;
    return std::make_pair(*h, form);
}

// The colour model renders a record the colour way unless it is stored grey.
bool ColourWayOnTheColourModel(std::span<const uint8_t> record) {
    return !(record.size() >= kHeaderBytes && record[7] == 0);
}

std::optional<ZEVImage> Render(std::span<const uint8_t> record, bool colourWay) {
    const auto rendered = RenderedForm(record, colourWay);
    if (!rendered)
        return std::nullopt;
    const auto& [h, form] = *rendered;
    const auto data = UnpackData(h, form, record.subspan(kHeaderBytes));
    if (!data)
        return std::nullopt;

    ZEVImage image;
    image.width = h.width;
    image.height = h.height;
    image.colour = form == ZEVBitmapForm::kColour;
    image.pixels.assign(static_cast<size_t>(h.width) * h.height, 0);
    const size_t rowBytes = ZEVRowBytes(form, h.width);
    const auto width = static_cast<size_t>(h.width);
    // A one-bit picture takes the eight pixels of a byte at once: what each
    // byte value becomes is worked out once for the picture.
    std::array<std::array<uint8_t, 8>, 256> eight{};
    if (form == ZEVBitmapForm::kOneBit) {
        const uint8_t levels[2] = {h.ZeroLevel(), h.OneLevel()};
        for (size_t b = 0; b < eight.size(); ++b)
            for (size_t bit = 0; bit < 8; ++bit)
                eight[b][bit] = levels[(b >> (7 - bit)) & 1];
    }
    // A row at a time, the form chosen once for the whole picture.
    for (int y = 0; y < h.height; ++y) {
        const uint8_t* row = data->data() + static_cast<size_t>(y) * rowBytes;
        uint8_t* out = image.pixels.data() + static_cast<size_t>(y) * width;
        switch (form) {
        case ZEVBitmapForm::kSolid:
            std::fill(out, out + width, h.SolidLevel());
            break;
        case ZEVBitmapForm::kOneBit: {
            size_t x = 0;
            for (; x + 8 <= width; x += 8)
                std::memcpy(out + x, eight[row[x / 8]].data(), 8);
            for (; x < width; ++x)
                out[x] = eight[row[x / 8]][x % 8];
            break;
        }
        case ZEVBitmapForm::kTwoBit:
            for (size_t x = 0; x < width; ++x)
                out[x] = static_cast<uint8_t>((row[x / 4] >> (6 - 2 * (x % 4))) & 3);
            break;
        case ZEVBitmapForm::kColour:
            std::copy(row, row + width, out);
            break;
        }
    }
    return image;
}

constexpr ZEVRgb kGreyRgb[4] = {
    {0, 0, 0}, {0x55, 0x55, 0x55}, {0xAA, 0xAA, 0xAA}, {0xFF, 0xFF, 0xFF}};

uint8_t GreyOf(ZEVRgb c) {
    const double l = CKRFTranslateApp::Luminance(ZEVColour(c));
    return l < 0.25 ? 0 : l < 0.5 ? 1 : l < 0.75 ? 2 : 3;
}

uint8_t NearestPaletteIndex(ZEVRgb c) {
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 256; ++i) {
        const ZEVRgb p = ZEVPaletteRgb[static_cast<size_t>(i)];
        const long dr = long{p.red} - c.red, dg = long{p.green} - c.green,
                   db = long{p.blue} - c.blue;
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return static_cast<uint8_t>(best);
}

} // namespace

ZEVBitmapHeader ZEVBitmapHeader::Parse(std::span<const uint8_t, 8> b) {
    ZEVBitmapHeader h;
    h.size = static_cast<uint16_t>((b[0] << 8) | b[1]);
    h.width = static_cast<uint16_t>((b[2] << 8) | b[3]);
    h.height = static_cast<uint16_t>((b[4] << 8) | b[5]);
    h.form = b[6];
    h.depth = b[7];
    return h;
}

ZEVBitmapForm ZEVBitmapHeader::Form(bool colourWay) const {
    if ((form & 7) == 7)
        return colourWay && depth == 1 ? ZEVBitmapForm::kColour : ZEVBitmapForm::kSolid;
    return (form & 1) ? ZEVBitmapForm::kTwoBit : ZEVBitmapForm::kOneBit;
}

size_t ZEVRowBytes(ZEVBitmapForm form, int width) {
    const auto w = static_cast<size_t>(width);
    switch (form) {
    case ZEVBitmapForm::kOneBit:
        return (w + 7) / 8;
    case ZEVBitmapForm::kTwoBit:
        return ((w + 3) / 4 + 1) & ~size_t{1};
    case ZEVBitmapForm::kColour:
        return w;
    case ZEVBitmapForm::kSolid:
        break;
    }
    return 0;
}

ZEVRgb ZEVImage::RgbAt(int x, int y) const {
    const uint8_t v = At(x, y);
    if (colour)
        return ZEVPaletteRgb[v];
    return v < 4 ? kGreyRgb[v] : kGreyRgb[0];
}

std::optional<std::span<const uint8_t>> ZEVBitmapCheck(std::span<const uint8_t> data,
                                                       ZEVDecodeStatus& status) {
    if (data.size() < kHeaderBytes) {
        status = ZEVDecodeStatus::kShortRead;
        return std::nullopt;
    }
    const auto h = ZEVBitmapHeader::Parse(data.first<kHeaderBytes>());
    if (!HeaderFits(h)) {
        status = ZEVDecodeStatus::kUnsupported;
        return std::nullopt;
    }
    if (data.size() < h.size) {
        status = ZEVDecodeStatus::kShortRead;
        return std::nullopt;
    }
    const auto record = data.first(h.size);
    try {
        // Decoded once here, so that a record taken in always renders.
        if (!UnpackData(h, h.Form(h.depth == 1), record.subspan(kHeaderBytes))) {
            status = ZEVDecodeStatus::kUnsupported;
            return std::nullopt;
        }
    } catch (const std::bad_alloc&) {
        status = ZEVDecodeStatus::kNoMemory;
        return std::nullopt;
    }
    status = ZEVDecodeStatus::kOk;
    return record;
}

std::optional<std::vector<uint8_t>> ZEVBitmapRead(std::span<const uint8_t> data,
                                                  ZEVDecodeStatus& status) {
    const auto record = ZEVBitmapCheck(data, status);
    if (!record)
        return std::nullopt;
    try {
        return std::vector<uint8_t>(record->begin(), record->end());
    } catch (const std::bad_alloc&) {
        status = ZEVDecodeStatus::kNoMemory;
        return std::nullopt;
    }
}

std::optional<std::vector<uint8_t>> ZEVBitmapDecompress(std::span<const uint8_t> record) {
    const auto h = CheckedHeader(record);
    if (!h)
        return std::nullopt;
    const ZEVBitmapForm form = h->Form(h->depth == 1);
    std::vector<uint8_t> out(record.begin(), record.begin() + kHeaderBytes);
    out[6] = static_cast<uint8_t>(h->form & 0x7F);
    if (form == ZEVBitmapForm::kSolid)
        return out;
    if (!h->IsCompressed()) {
        out.assign(record.begin(), record.end());
        return out;
    }
    const auto data = UnpackData(*h, form, record.subspan(kHeaderBytes));
    if (!data)
        return std::nullopt;
    const size_t bitsPerPixel = form == ZEVBitmapForm::kOneBit   ? 1
                                : form == ZEVBitmapForm::kTwoBit ? 2
                                                                 : 8;
    const size_t size = (h->width + 7u) / 8 * bitsPerPixel * h->height + kHeaderBytes;
    if (form == ZEVBitmapForm::kColour)
        out[7] = 1;
    out.insert(out.end(), data->begin(), data->end());
    out.resize(size, 0);
    out[0] = static_cast<uint8_t>(size >> 8);
    out[1] = static_cast<uint8_t>(size);
    return out;
}

std::optional<ZEVImage> ZEVBitmapGreyToDevice(std::span<const uint8_t> record) {
    return Render(record, false);
}

std::optional<ZEVImage> ZEVBitmapColourToDevice(std::span<const uint8_t> record) {
    return Render(record, ColourWayOnTheColourModel(record));
}

bool ZEVBitmapRenders(std::span<const uint8_t> record, bool colourModel) {
    // Render's own checks; only a compressed record is unpacked to know.
    const auto rendered = RenderedForm(record, colourModel && ColourWayOnTheColourModel(record));
    if (!rendered)
        return false;
    const auto& [h, form] = *rendered;
    const std::span<const uint8_t> data = record.subspan(kHeaderBytes);
    if (form == ZEVBitmapForm::kSolid)
        return true;
    if (!h.IsCompressed())
        return StoredDataFills(h, form, data);
    return UnpackData(h, form, data).has_value();
}

std::vector<uint8_t> ZEVBmpBytes(const ZEVImage& image, bool colour) {
    izav::Image bmp;
    if (!bmp.Allocate(image.width, image.height, colour ? 8 : 4))
        return {};
    bmp.Palette().resize(colour ? 256 : 16);
    for (size_t i = 0; i < bmp.Palette().size(); ++i) {
        ZEVRgb c{0, 0, 0};
        if (colour)
            c = ZEVPaletteRgb[i];
        else if (i < 4)
            c = kGreyRgb[i];
        bmp.Palette()[i] = izav::PaletteEntry{c.blue, c.green, c.red, 0};
    }

    // Each stored value is shown, read back and mapped to the file's palette;
    // the mapping depends on the value only, so it is worked out once.
    std::array<uint8_t, 256> map{};
    const int values = image.colour ? 256 : 4;
    for (int v = 0; v < values; ++v) {
        const ZEVRgb shown = image.colour ? ZEVPaletteRgb[static_cast<size_t>(v)] : kGreyRgb[v];
        map[static_cast<size_t>(v)] = colour ? NearestPaletteIndex(shown) : GreyOf(shown);
    }
    for (int v = values; v < 256; ++v)
        map[static_cast<size_t>(v)] = map[0];

    const auto width = static_cast<size_t>(image.width);
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* from = image.pixels.data() + static_cast<size_t>(y) * width;
        uint8_t* row = bmp.Row(y);
        for (size_t x = 0; x < width; ++x)
            row[x] = map[from[x]];
    }
    std::vector<uint8_t> out;
    if (!izav::EncodeBmp(bmp, out).ok)
        return {};
    return out;
}

bool ZEVWriteBmp(const std::filesystem::path& path, const ZEVImage& image, bool colour) {
    if (image.width < 1 || image.height < 1 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height)
        return false;
    const std::vector<uint8_t> bytes = ZEVBmpBytes(image, colour);

    // Written beside the target and renamed into place, so the target is
    // either complete or not there.
    return izav::ReplaceFileAtomically(path, bytes.data(), bytes.size(), 0644);
}

bool ZEVWriteJobBmp(const std::filesystem::path& path, const ZEVImage& image, bool colour) {
    if (image.width < 1 || image.height < 1 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height)
        return false;
    const std::vector<uint8_t> bytes = ZEVBmpBytes(image, colour);
    if (bytes.empty())
        return false;
    // A file or link of that name goes; a new file takes its place (never
    // through a link).
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = izav::WriteAll(fd, bytes.data(), bytes.size());
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(path.c_str());
        return false;
    }
    return true;
}
