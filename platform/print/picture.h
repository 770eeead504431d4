#pragma once
// A picture read from a file for drawing on a page (JPEG and the other formats Qt reads).

#include <memory>
#include <string>

#include "platform/print/surface.h"

class QImage;

namespace platform::print {

class Picture {
public:
    Picture() = default;

    // Reads the file and scales the picture to width x height pixels; 0 keeps the picture's own
    // width or height. A file that cannot be read, or a size that is negative, gives a null
    // picture.
    static Picture Load(const std::string& path, int width = 0, int height = 0);

    bool IsNull() const { return image_ == nullptr; }
    const std::string& Path() const { return path_; }
    Size PixelSize() const;
    // Only for a picture that is not null.
    const QImage& Image() const { return *image_; }

private:
    std::string path_;
    std::shared_ptr<const QImage> image_;
};

}  // namespace platform::print
