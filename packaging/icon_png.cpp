// Writes the largest picture of a Windows icon file as a PNG file: the desktop's icon of the
// package is made at build time from the program's own icon, read as the program reads it.
//   brovan_icon_png <icon.ico> <out.png>

#include <QImage>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/gui/ico_file.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <icon.ico> <out.png>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::vector<QImage> images = gui::ReadIcoImages(bytes);
    if (images.empty()) {
        std::fprintf(stderr, "%s: no picture of a form this reader knows in %s\n", argv[0], argv[1]);
        return 1;
    }
    const QImage* largest = &images.front();
    for (const QImage& image : images) {
        if (image.width() * image.height() > largest->width() * largest->height()) {
            largest = &image;
        }
    }
    if (!largest->save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
