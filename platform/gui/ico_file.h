#pragma once
// Windows icon files (.ico) read here instead of by Qt: making a QIcon from a file name has Qt
// look through its icon-engine and image-format plugins and load several of them, which costs a
// program's start more than the picture itself. Only the uncompressed bitmap forms are read; an
// entry stored as PNG, a cursor, 16-bit or compressed pixels, and any damaged file are left to
// Qt's reader, so no icon that Qt can show is lost.

#include <QIcon>
#include <QImage>

#include <span>
#include <string>
#include <vector>

namespace gui {

// Every image of an icon file's bytes in the directory's order, as Format_ARGB32_Premultiplied;
// none when the bytes are damaged or any entry is of a form left to Qt.
std::vector<QImage> ReadIcoImages(std::span<const unsigned char> bytes);

// The icon of the .ico file at `path` read by ReadIcoImages, else by Qt's own reader.
QIcon IconFromIcoFile(const std::string& path);

}  // namespace gui
