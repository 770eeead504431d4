#pragma once
// The program's window icon from its .ico file. The common form, one uncompressed 32-bit image
// with its own alpha, is read here: Qt's reader would first look through every image-format
// plugin and load the one for icons, which costs the start more than the picture. Any other form
// (a PNG inside, other depths, no alpha, a damaged file) goes to Qt's reader.

#include <QIcon>
#include <QImage>

#include <string>

namespace gui {

// The image of the common form; a null image for any other.
QImage ReadPlainIcon(const std::string& path);
QIcon LoadWindowIcon(const std::string& path);

}  // namespace gui
