/*
 * Loads a picture, scaled if asked, into an image that copies of the Picture share.
 */
#include "platform/print/picture.h"

#include <QImage>
#include <QString>

namespace platform::print {

Picture Picture::Load(const std::string& path, int width, int height) {
    Picture picture;
    if (path.empty() || width < 0 || height < 0) return picture;
    QImage image(QString::fromStdString(path));
    if (image.isNull()) return picture;
    // Each side is filled in separately: a 100 x 50 picture loaded with width 50 and height 0
    // becomes 50 x 50.
    if (width == 0) width = image.width();
    if (height == 0) height = image.height();
    if (width != image.width() || height != image.height())
        image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (image.isNull()) return picture;
    picture.path_ = path;
    picture.image_ = std::make_shared<const QImage>(std::move(image));
    return picture;
}

Size Picture::PixelSize() const {
    return image_ ? Size{image_->width(), image_->height()} : Size{};
}

}  // namespace platform::print
