#include "platform/gui/ico_file.h"

#include <QByteArray>
#include <QFile>
#include <QPixmap>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

namespace gui {

namespace {

constexpr size_t kDirectorySize = 6;
constexpr size_t kEntrySize = 16;
constexpr uint32_t kIconType = 1;
constexpr uint32_t kInfoHeaderSize = 40;      // BITMAPINFOHEADER
constexpr uint32_t kLargestInfoHeader = 124;  // BITMAPV5HEADER, whose extra fields an icon does not use
constexpr int kLargestSide = 256;
// A larger file is not a window icon; Qt's reader may judge it.
constexpr qint64 kLargestFile = 8 << 20;
constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Little-endian fields; the caller has checked that they lie inside the bytes.
uint32_t U16(std::span<const unsigned char> bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8;
}

uint32_t U32(std::span<const unsigned char> bytes, size_t at) {
    return U16(bytes, at) | U16(bytes, at + 2) << 16;
}

// Rows of a device-independent bitmap are padded to whole 32-bit words.
size_t RowBytes(int width, int bits) {
    return (static_cast<size_t>(width) * static_cast<size_t>(bits) + 31) / 32 * 4;
}

// The palette index of pixel x of a row of 1, 4 or 8 bits a pixel, the leftmost in the high bits.
uint32_t IndexAt(const unsigned char* row, int x, int bits) {
    const int perByte = 8 / bits;
    const int shift = 8 - bits * (x % perByte + 1);
    return (static_cast<uint32_t>(row[x / perByte]) >> shift) & ((1u << bits) - 1);
}

// One entry's bitmap: its header, the palette, the colour rows and the 1-bit AND mask, rows
// bottom up, the header's height that of both. A null image when it is damaged, disagrees with
// its directory entry or is of a form left to Qt.
QImage ReadEntry(std::span<const unsigned char> dib, int width, int height) {
    if (dib.size() >= sizeof kPngSignature &&
        std::equal(std::begin(kPngSignature), std::end(kPngSignature), dib.begin())) {
        return {};
    }
    if (dib.size() < kInfoHeaderSize) {
        return {};
    }
    const uint32_t headerSize = U32(dib, 0);
    const auto headerWidth = static_cast<int32_t>(U32(dib, 4));
    const auto headerHeight = static_cast<int32_t>(U32(dib, 8));
    const uint32_t planes = U16(dib, 12);
    const auto bits = static_cast<int>(U16(dib, 14));
    const uint32_t compression = U32(dib, 16);
    const uint32_t coloursUsed = U32(dib, 32);
    if (headerSize < kInfoHeaderSize || headerSize > kLargestInfoHeader || planes != 1 || compression != 0 ||
        headerWidth != width || headerHeight != 2 * height) {
        return {};
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
        return {};
    }
    const uint32_t paletteLimit = bits <= 8 ? 1u << bits : 0;
    const uint32_t colours = coloursUsed != 0 ? coloursUsed : paletteLimit;
    if (colours > paletteLimit) {
        return {};
    }
    // Every part is bounded by the side and palette limits above, far below size_t's range.
    const size_t colourRow = RowBytes(width, bits);
    const size_t maskRow = RowBytes(width, 1);
    const size_t palette = headerSize;
    const size_t colourRows = palette + 4 * size_t{colours};
    const size_t maskRows = colourRows + colourRow * static_cast<size_t>(height);
    if (dib.size() < maskRows + maskRow * static_cast<size_t>(height)) {
        return {};
    }

    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull()) {
        return {};
    }
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = dib.data() + colourRows + colourRow * static_cast<size_t>(height - 1 - y);
        auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (bits == 32) {
                const unsigned char* p = row + 4 * x;
                to[x] = qRgba(p[2], p[1], p[0], p[3]);
                anyAlpha = anyAlpha || p[3] != 0;
            } else if (bits == 24) {
                const unsigned char* p = row + 3 * x;
                to[x] = qRgb(p[2], p[1], p[0]);
            } else {
                const uint32_t index = IndexAt(row, x, bits);
                if (index >= colours) {
                    return {};
                }
                const unsigned char* p = dib.data() + palette + 4 * size_t{index};
                to[x] = qRgb(p[2], p[1], p[0]);
            }
        }
    }
    // Colours without an alpha of their own show where the AND mask's bit is clear.
    if (!anyAlpha) {
        for (int y = 0; y < height; ++y) {
            const unsigned char* row = dib.data() + maskRows + maskRow * static_cast<size_t>(height - 1 - y);
            auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                to[x] = IndexAt(row, x, 1) != 0 ? 0 : to[x] | 0xFF000000u;
            }
        }
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

std::vector<QImage> ReadIcoImages(std::span<const unsigned char> bytes) {
    if (bytes.size() < kDirectorySize || U16(bytes, 0) != 0 || U16(bytes, 2) != kIconType) {
        return {};
    }
    const size_t count = U16(bytes, 4);
    if (count == 0 || (bytes.size() - kDirectorySize) / kEntrySize < count) {
        return {};
    }
    std::vector<QImage> images;
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = kDirectorySize + i * kEntrySize;
        const int width = bytes[entry] != 0 ? bytes[entry] : kLargestSide;
        const int height = bytes[entry + 1] != 0 ? bytes[entry + 1] : kLargestSide;
        const uint32_t size = U32(bytes, entry + 8);
        const uint32_t offset = U32(bytes, entry + 12);
        if (offset > bytes.size() || size > bytes.size() - offset) {
            return {};
        }
        QImage image = ReadEntry(bytes.subspan(offset, size), width, height);
        if (image.isNull()) {
            return {};
        }
        images.push_back(std::move(image));
    }
    return images;
}

QIcon IconFromIcoFile(const std::string& path) {
    // Read with QFile: a first std::ifstream sets up the stream locales, a cost the start can spare.
    QFile file(QString::fromStdString(path));
    QByteArray data;
    if (file.open(QIODevice::ReadOnly) && file.size() > 0 && file.size() <= kLargestFile) {
        data = file.readAll();
    }
    const std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(data.constData()),
                                               static_cast<size_t>(data.size()));
    const std::vector<QImage> images = ReadIcoImages(bytes);
    if (images.empty()) {
        return QIcon(QString::fromStdString(path));
    }
    QIcon icon;
    for (const QImage& image : images) {
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace gui
