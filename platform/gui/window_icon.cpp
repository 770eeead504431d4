#include "platform/gui/window_icon.h"

#include <QPixmap>
#include <QString>

#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace gui {

namespace {

static_assert(std::endian::native == std::endian::little, "icon pixels are copied as they lie");

uint32_t Little(const std::vector<unsigned char>& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | bytes[at + static_cast<size_t>(i)];
    }
    return value;
}

}  // namespace

QImage ReadPlainIcon(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The directory (6 bytes) and its first entry (16), then the image's header (40).
    constexpr size_t kDirectory = 6;
    constexpr size_t kEntry = 16;
    constexpr uint32_t kHeader = 40;
    if (bytes.size() < kDirectory + kEntry || Little(bytes, 0, 2) != 0 || Little(bytes, 2, 2) != 1 ||
        Little(bytes, 4, 2) < 1) {
        return {};
    }
    const uint32_t offset = Little(bytes, kDirectory + 12, 4);
    if (offset > bytes.size() || bytes.size() - offset < kHeader || Little(bytes, offset, 4) != kHeader) {
        return {};
    }
    const auto width = static_cast<int32_t>(Little(bytes, offset + 4, 4));
    const auto doubleHeight = static_cast<int32_t>(Little(bytes, offset + 8, 4));
    const int height = doubleHeight / 2;
    const bool plain = Little(bytes, offset + 12, 2) == 1 && Little(bytes, offset + 14, 2) == 32 &&
                       Little(bytes, offset + 16, 4) == 0;  // one plane, 32 bits, uncompressed
    if (!plain || width <= 0 || width > 256 || height <= 0 || height > 256 || doubleHeight != 2 * height) {
        return {};
    }
    const size_t row = static_cast<size_t>(width) * 4;
    const size_t pixels = offset + kHeader;
    if (bytes.size() - pixels < row * static_cast<size_t>(height)) {
        return {};
    }
    // Rows are stored bottom up, each pixel as blue, green, red, alpha: ARGB32 as it lies in memory
    // on this little-endian machine.
    QImage image(width, height, QImage::Format_ARGB32);
    bool alpha = false;
    for (int y = 0; y < height; ++y) {
        const unsigned char* from = bytes.data() + pixels + row * static_cast<size_t>(height - 1 - y);
        auto* to = reinterpret_cast<uint32_t*>(image.scanLine(y));
        std::memcpy(to, from, row);
        for (int x = 0; x < width; ++x) {
            // A transparent pixel has no colour, as Qt's reader gives it.
            if (to[x] >> 24 == 0) {
                to[x] = 0;
            } else {
                alpha = true;
            }
        }
    }
    // Without alpha the icon's mask says what shows: Qt's reader knows that form.
    return alpha ? image : QImage();
}

QIcon LoadWindowIcon(const std::string& path) {
    const QImage image = ReadPlainIcon(path);
    if (image.isNull()) {
        return QIcon(QString::fromStdString(path));
    }
    return QIcon(QPixmap::fromImage(image));
}

}  // namespace gui
