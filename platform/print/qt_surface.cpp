#include "platform/print/qt_surface.h"

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPen>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QString>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gui/host.h"
#include "platform/print/font_faces.h"
#include "platform/print/picture.h"

namespace platform::print {

namespace {

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

int ToUnits(double inches) { return static_cast<int>(std::lround(inches * kUnitsPerInch)); }

// A run nobody watches (the check of an installed package) names a PDF file in BROVAN_PRINT_PDF:
// the dialog is answered with that file instead of being shown.
bool RunPrintDialog(QPrinter& printer, QWidget* parent) {
    if (const char* pdf = std::getenv("BROVAN_PRINT_PDF"); pdf != nullptr && pdf[0] != '\0') {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromLocal8Bit(pdf));
        return true;
    }
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

// The real host's print dialog comes with the code that makes printers: a program that makes none
// needs neither.
[[maybe_unused]] const bool kPrintDialogGiven = (gui::SetPrintDialog(RunPrintDialog), true);

void SetUpA4(QPrinter& printer, Orientation orientation) {
    printer.setResolution(kUnitsPerInch);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(orientation == Orientation::Landscape ? QPageLayout::Landscape
                                                                     : QPageLayout::Portrait);
}

// A point size that, drawn through the painter's scaling, gives the size asked for: the device
// resolves point sizes at its own resolution before the scaling to 300 units per inch applies.
QFont MakeFont(const Font& wanted, double deviceDpi) {
    ResolvedFace face = ResolveFace(wanted.face);
    QString family = QString::fromStdString(face.family);
    if (!QFontDatabase::hasFamily(family)) family = QString::fromLatin1(kFallbackFamily);
    QFont font(family);
    double points = std::clamp(wanted.sizeTenths, 1, 72000) / 10.0;
    font.setPointSizeF(points * kUnitsPerInch / deviceDpi);
    font.setBold(face.bold || wanted.bold);
    font.setItalic(face.italic || wanted.italic);
    font.setKerning(false);
    return font;
}

// Qt's PDF writer compresses each finished page through buffers of megabytes. With glibc's
// defaults the heap grows for them and is trimmed on their release, so every page faults that
// memory in anew and gives it back: most of a text page's output time. Kept, it is faulted in once.
void KeepPageBuffers() {
    static const bool kept =
        mallopt(M_MMAP_THRESHOLD, 32 << 20) != 0 && mallopt(M_TRIM_THRESHOLD, 128 << 20) != 0;
    (void)kept;
}

// Looks a width up by the text as given, without making a string of it.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
        return std::hash<std::string_view>{}(text);
    }
};

// Widths kept per font before they are let go: more than a page's texts, and memory stays flat on a
// long report.
constexpr std::size_t kWidthsKept = 16384;

}  // namespace

// A selected font as the device has it. A report switches among a few fonts many times a page;
// resolving a font asks the font database (fontconfig), so each is made once per surface.
struct QtFace {
    Font wanted;
    QFont font;
    QFontMetricsF metrics;
    FontMetrics rounded;
    // A report measures a field before it cuts it, the cut head, and again to place it: laying a
    // text out is the cost, so each width is measured once.
    std::unordered_map<std::string, int, TextHash, std::equal_to<>> widths;
};

struct QtSurface::Impl {
    std::unique_ptr<QPrinter> owned;
    QPrinter* printer = nullptr;
    QPainter painter;
    double deviceDpi = kUnitsPerInch;
    std::vector<std::unique_ptr<QtFace>> faces;
    QtFace* face = nullptr;               // of the selected font, once measured
    const QtFace* painterFace = nullptr;  // the painter's font
    bool textPen = false;                 // the painter's pen is the plain black one of text
    int pagesStarted = 0;
    bool inPage = false;
    bool ended = false;
};

QtSurface::QtSurface(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<QtSurface> QtSurface::Open(QPrinter& printer, std::string& error) {
    KeepPageBuffers();
    auto impl = std::make_unique<Impl>();
    impl->printer = &printer;
    if (!impl->painter.begin(&printer)) {
        error = printer.outputFormat() == QPrinter::PdfFormat
                    ? "Cannot write the PDF file \"" + printer.outputFileName().toStdString() + "\"."
                    : "Cannot print on the printer \"" + printer.printerName().toStdString() + "\".";
        return nullptr;
    }
    QPageLayout layout = printer.pageLayout();
    Orientation orientation = layout.orientation() == QPageLayout::Landscape
                                  ? Orientation::Landscape
                                  : Orientation::Portrait;
    Size page = PageSizeFor(orientation);
    Size printable = page;
    QPainter& painter = impl->painter;
    impl->deviceDpi = printer.logicalDpiY();
    painter.scale(printer.logicalDpiX() / double(kUnitsPerInch),
                  printer.logicalDpiY() / double(kUnitsPerInch));
    if (printer.fullPage()) {
        QRectF paper = layout.fullRect(QPageLayout::Inch);
        painter.translate((ToUnits(paper.width()) - page.cx) / 2,
                          (ToUnits(paper.height()) - page.cy) / 2);
    } else {
        QRectF paint = layout.paintRect(QPageLayout::Inch);
        printable = Size{ToUnits(paint.width()), ToUnits(paint.height())};
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBackgroundMode(Qt::TransparentMode);
    auto surface = std::unique_ptr<QtSurface>(new QtSurface(std::move(impl)));
    surface->pageSize_ = page;
    surface->printableSize_ = printable;
    return surface;
}

std::unique_ptr<QtSurface> QtSurface::Open(std::unique_ptr<QPrinter> printer, std::string& error) {
    if (!printer) {
        error = "No printer.";
        return nullptr;
    }
    std::unique_ptr<QtSurface> surface = Open(*printer, error);
    if (surface) surface->impl_->owned = std::move(printer);
    return surface;
}

QtSurface::~QtSurface() {
    if (impl_->painter.isActive()) impl_->painter.end();
}

bool QtSurface::StartPage(std::string& error) {
    if (impl_->ended || impl_->inPage) {
        error = impl_->ended ? "The document has ended." : "A page is already started.";
        return false;
    }
    // The painter begins on the first page; every further page is a new sheet.
    if (impl_->pagesStarted > 0 && !impl_->printer->newPage()) {
        error = "The printer did not take a new page.";
        return false;
    }
    ++impl_->pagesStarted;
    impl_->inPage = true;
    return true;
}

bool QtSurface::EndPage(std::string& error) {
    if (!impl_->inPage) {
        error = "No page is started.";
        return false;
    }
    impl_->inPage = false;
    return true;
}

bool QtSurface::EndDocument(std::string& error) {
    if (impl_->ended) {
        error = "The document has ended.";
        return false;
    }
    impl_->inPage = false;
    impl_->ended = true;
    if (!impl_->painter.end()) {
        error = "The print job could not be finished.";
        return false;
    }
    return true;
}

void QtSurface::FontChanged() { impl_->face = nullptr; }

QtFace& QtSurface::Face() {
    if (impl_->face != nullptr) return *impl_->face;
    const Font& wanted = CurrentFont();
    for (const std::unique_ptr<QtFace>& made : impl_->faces) {
        if (made->wanted == wanted) return *(impl_->face = made.get());
    }
    QFont font = MakeFont(wanted, impl_->deviceDpi);
    QFontMetricsF metrics(font, impl_->printer);
    const FontMetrics rounded{static_cast<int>(std::lround(metrics.ascent())),
                              static_cast<int>(std::lround(metrics.descent()))};
    impl_->faces.push_back(std::make_unique<QtFace>(QtFace{wanted, font, metrics, rounded, {}}));
    return *(impl_->face = impl_->faces.back().get());
}

FontMetrics QtSurface::FontMeasures() { return Face().rounded; }

int QtSurface::TextWidth(std::string_view text) {
    QtFace& face = Face();
    if (auto known = face.widths.find(text); known != face.widths.end()) return known->second;
    if (face.widths.size() >= kWidthsKept) face.widths.clear();
    const int width = static_cast<int>(std::lround(face.metrics.horizontalAdvance(ToQString(text))));
    face.widths.emplace(text, width);
    return width;
}

void QtSurface::PutText(int /*x*/, int y, const Rect& box, std::string_view text) {
    if (!impl_->inPage) return;
    const QtFace& face = Face();
    int baseline = CurrentTextAlign().v == VAlign::Baseline ? y : box.top + face.rounded.ascent;
    QPainter& painter = impl_->painter;
    // Setting a font makes the painter resolve it anew, even the same one.
    if (impl_->painterFace != &face) {
        painter.setFont(face.font);
        impl_->painterFace = &face;
    }
    // A pen made and compared per text costs more than knowing the painter still has the black one.
    if (!impl_->textPen) {
        painter.setPen(QPen(Qt::black));
        impl_->textPen = true;
    }
    painter.drawText(QPointF(box.left, baseline), ToQString(text));
}

void QtSurface::ApplyPen() {
    const Pen& wanted = CurrentPen();
    QPen pen(QColor(Qt::black), std::max(wanted.width, 0),
             wanted.style == PenStyle::Dashed ? Qt::DashLine : Qt::SolidLine, Qt::RoundCap,
             Qt::RoundJoin);
    impl_->painter.setPen(pen);
    impl_->painter.setBrush(Qt::NoBrush);
    impl_->textPen = false;
}

void QtSurface::PutLine(int x1, int y1, int x2, int y2) {
    if (!impl_->inPage) return;
    ApplyPen();
    impl_->painter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void QtSurface::PutRectangle(const Rect& rect) {
    if (!impl_->inPage) return;
    ApplyPen();
    impl_->painter.drawRect(QRectF(rect.left, rect.top, rect.right - rect.left,
                                   rect.bottom - rect.top));
}

void QtSurface::PutFilledRectangle(const Rect& rect, Rgb colour) {
    if (!impl_->inPage) return;
    impl_->painter.fillRect(QRectF(rect.left, rect.top, rect.right - rect.left,
                                   rect.bottom - rect.top),
                            QColor::fromRgb(static_cast<QRgb>(colour & 0xFFFFFF)));
}

void QtSurface::PutPicture(const Picture& picture, const Rect& rect) {
    if (!impl_->inPage) return;
    impl_->painter.drawImage(
        QRectF(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top),
        picture.Image());
}

std::unique_ptr<QPrinter> MakePrinter(const std::string& printerName, Orientation orientation,
                                      std::string& error) {
    QPrinterInfo info = printerName.empty()
                            ? QPrinterInfo::defaultPrinter()
                            : QPrinterInfo::printerInfo(QString::fromStdString(printerName));
    if (info.isNull()) {
        error = printerName.empty() ? "No printer is set up."
                                    : "The printer \"" + printerName + "\" does not exist.";
        return nullptr;
    }
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    printer->setFullPage(false);
    SetUpA4(*printer, orientation);
    return printer;
}

std::unique_ptr<QPrinter> MakePdfPrinter(const std::string& path, Orientation orientation) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(path));
    printer->setFullPage(true);
    SetUpA4(*printer, orientation);
    return printer;
}

std::unique_ptr<Surface> OpenPrinterSurface(const std::string& printerName,
                                            Orientation orientation, std::string& error) {
    std::unique_ptr<QPrinter> printer = MakePrinter(printerName, orientation, error);
    if (!printer) return nullptr;
    return QtSurface::Open(std::move(printer), error);
}

std::unique_ptr<Surface> OpenPdfSurface(const std::string& path, Orientation orientation,
                                        std::string& error) {
    if (path.empty()) {
        error = "No PDF file name.";
        return nullptr;
    }
    return QtSurface::Open(MakePdfPrinter(path, orientation), error);
}

}  // namespace platform::print
