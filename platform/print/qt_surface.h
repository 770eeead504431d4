#pragma once
// The surface on Qt's printing: a QPainter on a QPrinter, which is a CUPS printer or a PDF file.
// The painter is scaled so that one logical unit is 1/300 inch on both axes whatever the device's
// resolution. On a printer the origin is the top left of its printable area; on a full-page
// printer (the PDF file) the logical page is centred on the A4 sheet, so that a 2300 x 3200 page
// keeps margins of about 7.6 and 13 mm. Fonts need the application object (QGuiApplication).

#include <memory>
#include <string>

#include "platform/print/surface.h"

class QPainter;
class QPrinter;

namespace platform::print {

struct QtFace;

class QtSurface : public Surface {
public:
    // Begins painting on printer, which must outlive the surface. Null, with the reason in error,
    // when the printer or the file cannot be opened.
    static std::unique_ptr<QtSurface> Open(QPrinter& printer, std::string& error);
    // As Open, the surface owning the printer.
    static std::unique_ptr<QtSurface> Open(std::unique_ptr<QPrinter> printer, std::string& error);
    // Ends the document when EndDocument was not called.
    ~QtSurface() override;

    Size PageSize() const override { return pageSize_; }
    Size PrintableSize() const override { return printableSize_; }

    bool StartPage(std::string& error) override;
    bool EndPage(std::string& error) override;
    bool EndDocument(std::string& error) override;

protected:
    void FontChanged() override;
    FontMetrics FontMeasures() override;
    int TextWidth(std::string_view text) override;
    // Text is placed by its box's left and top.
    bool ReadsTextRight() const override { return false; }
    void PutText(int x, int y, const Rect& box, std::string_view text) override;
    void PutLine(int x1, int y1, int x2, int y2) override;
    void PutRectangle(const Rect& rect) override;
    void PutFilledRectangle(const Rect& rect, Rgb colour) override;
    void PutPicture(const Picture& picture, const Rect& rect) override;

private:
    struct Impl;
    explicit QtSurface(std::unique_ptr<Impl> impl);
    void ApplyPen();
    // The selected font made for the device.
    QtFace& Face();

    std::unique_ptr<Impl> impl_;
    Size pageSize_;
    Size printableSize_;
};

// An A4 printer of the given orientation: the CUPS printer of that name, or the system's default
// printer for an empty name. Null, with the reason in error, when there is no such printer.
std::unique_ptr<QPrinter> MakePrinter(const std::string& printerName, Orientation orientation,
                                      std::string& error);
// An A4 full-page PDF printer writing to path.
std::unique_ptr<QPrinter> MakePdfPrinter(const std::string& path, Orientation orientation);

// MakePrinter and Open in one step.
std::unique_ptr<Surface> OpenPrinterSurface(const std::string& printerName,
                                            Orientation orientation, std::string& error);
// MakePdfPrinter and Open in one step.
std::unique_ptr<Surface> OpenPdfSurface(const std::string& path, Orientation orientation,
                                        std::string& error);

}  // namespace platform::print
