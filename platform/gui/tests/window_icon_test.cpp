/*
 * Writes small icon files to a temporary path and reads them with ReadPlainIcon and
 * LoadWindowIcon. Plain 32-bit icons must match Qt's own reading pixel for pixel; other forms must
 * make ReadPlainIcon return a null image. The tests share one path, which Write overwrites and
 * TearDown removes.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gui/window_icon.h"

namespace {

void Put(std::vector<unsigned char>& bytes, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
}

// An icon file of one uncompressed 32-bit image: every pixel's colour from its place, the alpha
// from alpha(x, y), then the mask of a 32-bit icon (all shown).
std::vector<unsigned char> PlainIcon(int width, int height, int (*alpha)(int, int)) {
    std::vector<unsigned char> bytes;
    const uint32_t pixelBytes = static_cast<uint32_t>(width * height * 4);
    // A mask row has one bit a pixel, rounded up to 32-bit words: 16 pixels take 4 bytes, 48 take
    // 8.
    const uint32_t maskBytes = static_cast<uint32_t>(((width + 31) / 32) * 4 * height);
    Put(bytes, 0, 2);
    Put(bytes, 1, 2);
    Put(bytes, 1, 2);
    Put(bytes, static_cast<uint32_t>(width % 256), 1);
    Put(bytes, static_cast<uint32_t>(height % 256), 1);
    Put(bytes, 0, 2);
    Put(bytes, 1, 2);
    Put(bytes, 32, 2);
    // For 32x32 this is 40 + 4096 + 128 = 4264 bytes, starting at 22, right after the 6-byte
    // header and the 16-byte entry.
    Put(bytes, 40 + pixelBytes + maskBytes, 4);
    Put(bytes, 22, 4);
    Put(bytes, 40, 4);
    Put(bytes, static_cast<uint32_t>(width), 4);
    Put(bytes, static_cast<uint32_t>(2 * height), 4);
    Put(bytes, 1, 2);
    Put(bytes, 32, 2);
    Put(bytes, 0, 4);
    Put(bytes, pixelBytes + maskBytes, 4);
    for (int i = 0; i < 4; ++i) {
        Put(bytes, 0, 4);
    }
    // y stays the row as shown although the last row is written first, so a reader that does not
    // turn the rows round gives other colours.
    for (int y = height - 1; y >= 0; --y) {  // bottom up
        for (int x = 0; x < width; ++x) {
            // The casts keep the low byte, so x = 47 gives 329 - 256 = 73.
            bytes.push_back(static_cast<unsigned char>(x * 7));       // blue
            bytes.push_back(static_cast<unsigned char>(y * 5));       // green
            bytes.push_back(static_cast<unsigned char>(x * y % 251));  // red
            bytes.push_back(static_cast<unsigned char>(alpha(x, y)));
        }
    }
    bytes.insert(bytes.end(), maskBytes, 0);
    return bytes;
}

class WindowIconTest : public ::testing::Test {
  protected:
    std::string Write(const std::vector<unsigned char>& bytes) {
        // The stream is a temporary, closed when this statement ends, so the caller reads a
        // complete file.
        std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
        return path_.string();
    }
    void TearDown() override { std::filesystem::remove(path_); }

    std::filesystem::path path_ =
        std::filesystem::temp_directory_path() / ("window-icon-" + std::to_string(::getpid()) + ".ico");
};

// The plain form reads as Qt's own reader reads it, in the sizes a window icon comes in.
TEST_F(WindowIconTest, PlainIconReadsAsQtReadsIt) {
    for (const int size : {16, 32, 48}) {
        // Pixels with x + y divisible by 3 are transparent, so (3, 0) must read as 0 though its
        // blue was written as 21. (4, 0) is opaque with blue 4 * 7 = 28, and (2, 3) has red 6,
        // green 15 and blue 14.
        const std::string path = Write(PlainIcon(size, size, [](int x, int y) { return (x + y) % 3 == 0 ? 0 : 255; }));
        const QImage mine = gui::ReadPlainIcon(path);
        const QImage qts = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(mine.isNull()) << size;
        ASSERT_FALSE(qts.isNull()) << size;
        EXPECT_EQ(mine, qts) << size;
        EXPECT_EQ(mine.pixel(3, 0), 0u) << "a transparent pixel has no colour";
        EXPECT_EQ(mine.pixelColor(4, 0), QColor(0, 0, 28, 255)) << "the top row comes first";
        EXPECT_EQ(mine.pixelColor(2, 3), QColor(6, 15, 14, 255));
        EXPECT_FALSE(gui::LoadWindowIcon(path).isNull());
    }
}

// Every other form is left to Qt's reader: a damaged or empty file gives no icon and no crash.
TEST_F(WindowIconTest, OtherFormsAreLeftToQt) {
    const std::vector<unsigned char> plain = PlainIcon(32, 32, [](int, int) { return 255; });
    std::vector<unsigned char> noAlpha = PlainIcon(32, 32, [](int, int) { return 0; });
    std::vector<unsigned char> compressed = plain;
    // The compression field is 16 bytes into the bitmap header, which starts at 22.
    compressed[22 + 16] = 3;  // bit fields
    std::vector<unsigned char> pastTheEnd = plain;
    // The low byte of the offset goes from 22 to 240, and 240 + 4264 = 4504 runs past the file's
    // 4286 bytes.
    pastTheEnd[6 + 12] = 0xF0;  // the image's offset beyond the file
    const std::vector<unsigned char> cut(plain.begin(), plain.begin() + 22 + 40 + 100);
    const std::vector<unsigned char> png = {0, 0, 1, 0, 1, 0, 32, 32, 0, 0, 1, 0, 32, 0, 8, 0, 0, 0, 22, 0, 0, 0,
                                            0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {{"no alpha", noAlpha}, {"compressed", compressed}, {"offset past the end", pastTheEnd},
                 {"cut short", cut},    {"a PNG inside", png},      {"empty", {}}};
    for (const auto& c : cases) {
        const std::string path = Write(c.bytes);
        EXPECT_TRUE(gui::ReadPlainIcon(path).isNull()) << c.name;
        // The result is not checked, as Qt may or may not make an icon of these bytes; the call
        // just has to return.
        gui::LoadWindowIcon(path);
    }
    EXPECT_TRUE(gui::ReadPlainIcon(path_.string() + ".missing").isNull());
}

}  // namespace
