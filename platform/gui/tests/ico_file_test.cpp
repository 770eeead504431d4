/*
 * Builds icon files byte by byte and checks what ReadIcoImages and IconFromIcoFile make of them.
 * Of turns a small bitmap into header, palette, pixel rows and mask, and Ico puts a directory
 * before such entries. Sound files of several depths must give exact pixels, and the program's
 * icon must match Qt's reading. Damaged copies of one sound file must give no image, while a PNG
 * entry, which ReadIcoImages turns away, must still arrive through IconFromIcoFile.
 */
#include "platform/gui/ico_file.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace gui {
namespace {

using Bytes = std::vector<unsigned char>;

// Appends the lowest size bytes of value, low byte first: 40 in four bytes is 40, 0, 0, 0. size
// may be 4 at most, as shifting a 32-bit value by 32 is undefined.
void Put(Bytes& bytes, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
}

// A bitmap as an icon holds it; pixels and mask top row first.
struct Dib {
    int width;
    int height;
    int bits;
    std::vector<QRgb> palette;     // for 1, 4 and 8 bits a pixel
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, 0xRRGGBB or a palette index
    std::vector<int> mask;         // 1 where the screen shows through
};

struct Entry {
    int width;
    int height;
    Bytes data;
};

// The rows bottom up, each padded to whole 32-bit words.
Bytes Rows(int width, int height, int bits, const std::vector<uint32_t>& values) {
    // Three pixels of 24 bits are 72 bits: (72 + 31) / 32 = 3 words, 12 bytes, of which 9 hold
    // pixels. The mask row of the same width takes 4 bytes.
    const size_t rowBytes = (static_cast<size_t>(width) * static_cast<size_t>(bits) + 31) / 32 * 4;
    Bytes bytes;
    for (int y = height - 1; y >= 0; --y) {
        Bytes row(rowBytes, 0);
        for (int x = 0; x < width; ++x) {
            const uint32_t value = values[static_cast<size_t>(y * width + x)];
            if (bits >= 24) {
                for (int i = 0; i < bits / 8; ++i) {
                    row[static_cast<size_t>(x * bits / 8 + i)] = static_cast<unsigned char>(value >> (8 * i));
                }
            } else {
                // The leftmost pixel takes the highest bits: with 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0; with 1 bit, x = 2 shifts by 5. The row starts at zero, so or-ing
                // gathers the pixels of a byte.
                row[static_cast<size_t>(x * bits / 8)] |=
                    static_cast<unsigned char>(value << (8 - bits - x * bits % 8));
            }
        }
        bytes.insert(bytes.end(), row.begin(), row.end());
    }
    return bytes;
}

Entry Of(const Dib& dib) {
    Bytes bytes;
    Put(bytes, 40, 4);
    Put(bytes, static_cast<uint32_t>(dib.width), 4);
    // The header's height counts the colour rows and the mask rows together, hence twice the
    // image's.
    Put(bytes, static_cast<uint32_t>(2 * dib.height), 4);
    Put(bytes, 1, 2);
    Put(bytes, static_cast<uint32_t>(dib.bits), 2);
    bytes.insert(bytes.end(), 16, 0);  // uncompressed, no image size, no resolution
    Put(bytes, static_cast<uint32_t>(dib.palette.size()), 4);
    Put(bytes, 0, 4);
    for (const QRgb colour : dib.palette) {
        // Colours are stored as blue, green, red and a zero byte; the mask drops the alpha an
        // opaque QRgb would carry.
        Put(bytes, colour & 0xFFFFFFu, 4);
    }
    const Bytes colours = Rows(dib.width, dib.height, dib.bits, dib.pixels);
    const Bytes mask =
        Rows(dib.width, dib.height, 1, std::vector<uint32_t>(dib.mask.begin(), dib.mask.end()));
    bytes.insert(bytes.end(), colours.begin(), colours.end());
    bytes.insert(bytes.end(), mask.begin(), mask.end());
    return {dib.width, dib.height, bytes};
}

Bytes Ico(const std::vector<Entry>& entries) {
    Bytes bytes;
    Put(bytes, 0, 2);
    Put(bytes, 1, 2);
    Put(bytes, static_cast<uint32_t>(entries.size()), 2);
    // Data starts after a 6-byte header and 16 bytes an entry: at 22 with one entry, at 38 with
    // two. The offsets hold because the data is appended below in the same order.
    auto offset = static_cast<uint32_t>(6 + 16 * entries.size());
    for (const Entry& entry : entries) {
        // One byte cannot hold 256, which the format writes as 0.
        Put(bytes, static_cast<uint32_t>(entry.width % 256), 1);
        Put(bytes, static_cast<uint32_t>(entry.height % 256), 1);
        Put(bytes, 0, 2);
        Put(bytes, 1, 2);
        // Says 32 bits whatever the bitmap has, so the cases of fewer bits come out right only if
        // the depth is taken from the bitmap's own header.
        Put(bytes, 32, 2);
        Put(bytes, static_cast<uint32_t>(entry.data.size()), 4);
        Put(bytes, offset, 4);
        offset += static_cast<uint32_t>(entry.data.size());
    }
    for (const Entry& entry : entries) {
        bytes.insert(bytes.end(), entry.data.begin(), entry.data.end());
    }
    return bytes;
}

Bytes FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<QRgb> Pixels(const QImage& image) {
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    std::vector<QRgb> pixels;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            pixels.push_back(plain.pixel(x, y));
        }
    }
    return pixels;
}

// The program's own icon reads as Qt's reader reads it, and is what the login window paints.
TEST(IcoFile, TheProgramIconReadsAsQtReadsIt) {
    const std::vector<QImage> images = ReadIcoImages(FileBytes(APP_ICON_FILE));
    const QImage qts(QStringLiteral(APP_ICON_FILE));
    ASSERT_EQ(images.size(), 1u);
    ASSERT_EQ(qts.size(), QSize(32, 32));
    EXPECT_EQ(images[0].size(), QSize(32, 32));
    EXPECT_EQ(Pixels(images[0]), Pixels(qts));
    EXPECT_EQ(Pixels(IconFromIcoFile(APP_ICON_FILE).pixmap(32, 32).toImage()), Pixels(qts));
}

TEST(IcoFile, BitmapFormsGiveTheirPixels) {
    struct Case {
        const char* name;
        Dib dib;
        std::vector<QRgb> expected;
    };
    const std::vector<QRgb> palette = {0xFF0000, 0x00FF00, 0x0000FF};
    // Hides the six pixels of a 3x2 image. That the case with alpha still expects its colours
    // proves the mask unused there.
    const std::vector<int> allHidden(6, 1);
    // In the expected pixels a masked one is 0 with its colour gone, a shown one without alpha of
    // its own gets 0xFF, and 0x00ABCDEF, whose alpha is 0 beside others that are not, also becomes
    // 0.
    const Case cases[] = {
        {"32 bits with alpha, the mask unused",
         {3, 2, 32, {}, {0xFF102030, 0x80FF0000, 0x00ABCDEF, 0xFF000000, 0xFFFFFFFF, 0x800000FF}, allHidden},
         {0xFF102030, 0x80FF0000, 0x00000000, 0xFF000000, 0xFFFFFFFF, 0x800000FF}},
        {"32 bits without alpha, the mask",
         {3, 2, 32, {}, {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x010203}, {0, 1, 0, 1, 0, 0}},
         {0xFF102030, 0, 0xFF708090, 0, 0xFFD0E0F0, 0xFF010203}},
        {"24 bits",
         {3, 2, 24, {}, {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x010203}, {1, 0, 0, 0, 0, 1}},
         {0, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0xFFD0E0F0, 0}},
        {"8 bits",
         {3, 2, 8, palette, {0, 1, 2, 2, 1, 0}, {0, 0, 1, 0, 0, 0}},
         {0xFFFF0000, 0xFF00FF00, 0, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000}},
        {"4 bits",
         {3, 2, 4, palette, {2, 0, 1, 1, 2, 0}, {0, 0, 0, 0, 1, 0}},
         {0xFF0000FF, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00, 0, 0xFFFF0000}},
        {"1 bit",
         {3, 2, 1, {0x000000, 0xFFFFFF}, {1, 0, 1, 0, 1, 0}, {0, 0, 0, 1, 0, 0}},
         {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0xFF000000}},
    };
    for (const Case& c : cases) {
        const std::vector<QImage> images = ReadIcoImages(Ico({Of(c.dib)}));
        ASSERT_EQ(images.size(), 1u) << c.name;
        EXPECT_EQ(images[0].size(), QSize(3, 2)) << c.name;
        EXPECT_EQ(Pixels(images[0]), c.expected) << c.name;
    }

    // The first entry's data is 40 + 8 + 4 = 52 bytes, so the second starts at 38 + 52 = 90. The
    // two differ in shape and depth, so nothing may carry over from one to the next.
    const std::vector<QImage> both = ReadIcoImages(
        Ico({Of({2, 1, 24, {}, {0x112233, 0x445566}, {0, 0}}), Of({1, 2, 8, palette, {2, 1}, {0, 0}})}));
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(Pixels(both[0]), (std::vector<QRgb>{0xFF112233, 0xFF445566}));
    EXPECT_EQ(Pixels(both[1]), (std::vector<QRgb>{0xFF0000FF, 0xFF00FF00}));
}

// One 3x2 entry of 8 bits with three colours: the directory, then the header at 22, the palette
// at 62, the pixels at 74 and the mask at 82, 90 bytes in all.
Bytes Sound() {
    return Ico({Of({3, 2, 8, {0xFF0000, 0x00FF00, 0x0000FF}, {0, 1, 2, 2, 1, 0}, {0, 0, 0, 0, 0, 0}})});
}

// Works on its own copy and keeps the length; at + size must stay within it, as the index is
// unchecked.
Bytes With(Bytes bytes, size_t at, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes[at + static_cast<size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
    }
    return bytes;
}

Bytes PngIcon() {
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30));
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    image.save(&png, "PNG");
    return Ico({{2, 2, Bytes(png.data().begin(), png.data().end())}});
}

// A damaged file, or one of a form left to Qt, gives no image and reads nothing past its end.
TEST(IcoFile, DamagedOrOtherFormsGiveNothing) {
    // The unchanged file must read, so a case below that gives nothing does so because of its
    // change.
    const Bytes sound = Sound();
    ASSERT_EQ(sound.size(), 90u);
    ASSERT_EQ(ReadIcoImages(sound).size(), 1u);
    // Positions 2, 4, 14 and 18 are the directory's type, count, size and offset; those from 22 on
    // lie in the bitmap header. Six entries would need 6 + 96 = 102 bytes of 90, and size 69 from
    // offset 22 ends at 91. The mask case cuts the file at 86 with a matching size of 64, so the
    // directory agrees and just the mask falls short. 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits,
    // which would seem to lie inside the file.
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"directory cut short", Bytes(sound.begin(), sound.begin() + 5)},
        {"entry cut short", Bytes(sound.begin(), sound.begin() + 20)},
        {"zero entries", With(sound, 4, 0, 2)},
        {"more entries than the file holds", With(sound, 4, 6, 2)},
        {"a cursor", With(sound, 2, 2, 2)},
        {"offset past the end", With(sound, 18, 91, 4)},
        {"size past the end", With(sound, 14, 69, 4)},
        {"the mask past the end", With(Bytes(sound.begin(), sound.begin() + 86), 14, 64, 4)},
        {"offset and size overflow", With(With(sound, 18, 0xFFFFFFF0, 4), 14, 0x20, 4)},
        {"size overflows", With(sound, 14, 0xFFFFFFFF, 4)},
        {"a header larger than any", With(sound, 22, 0xFFFFFFF0, 4)},
        {"a header smaller than its fields", With(sound, 22, 12, 4)},
        {"width other than the directory's", With(sound, 26, 4, 4)},
        {"rows top down", With(sound, 30, static_cast<uint32_t>(-4), 4)},
        {"two planes", With(sound, 34, 2, 2)},
        {"16 bits a pixel", With(sound, 36, 16, 2)},
        {"compressed", With(sound, 38, 1, 4)},
        {"more colours than 8 bits hold", With(sound, 54, 257, 4)},
        {"an index past the palette", With(sound, 54, 2, 4)},
        {"a PNG entry", PngIcon()},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(ReadIcoImages(c.bytes).empty()) << c.name;
    }
    // Cuts at lengths 0 to 89: even one missing byte of the mask must lead to no image.
    for (size_t size = 0; size < sound.size(); ++size) {
        EXPECT_TRUE(
            ReadIcoImages(Bytes(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(size))).empty())
            << size;
    }
}

// What is not read here is read by Qt, so the icon is not lost.
TEST(IcoFile, QtReadsWhatIsLeft) {
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("png.ico")).toStdString();
    const Bytes png = PngIcon();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    EXPECT_EQ(IconFromIcoFile(path).pixmap(2, 2).toImage().pixel(1, 1), 0xFF0A141Eu);
    EXPECT_TRUE(
        IconFromIcoFile(folder.filePath(QStringLiteral("missing.ico")).toStdString()).pixmap(2, 2).isNull());
}

}  // namespace
}  // namespace gui
