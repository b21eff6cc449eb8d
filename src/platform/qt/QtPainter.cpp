#include "platform/qt/QtPainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <cmath>

#include "platform/qt/QtText.h"

namespace vz::qt {

QFont ToQFont(const Font& font) {
    QFont f(FromCp1252(font.name));
    // Sizes are points on a 96 dots-per-inch screen, as packages were drawn.
    f.setPixelSize(std::max(1, int(std::lround(std::abs(font.size) * 96.0 / 72.0))));
    f.setBold(font.style & kBold);
    f.setItalic(font.style & kItalic);
    f.setUnderline(font.style & kUnderline);
    f.setStrikeOut(font.style & kStrikeOut);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

namespace {
TextSize Measure(const Font& font, const std::string& text) {
    QFontMetrics m(ToQFont(font));
    return TextSize{m.horizontalAdvance(FromCp1252(text)), m.height()};
}
QColor ToQColor(Argb c) {
    return QColor::fromRgba(c);
}
}  // namespace

void QtCanvas::DrawText(int32_t x, int32_t y, const std::string& text) {
    Image& target = Target();
    if (target.IsEmpty() || text.empty()) return;
    QImage view(reinterpret_cast<uchar*>(target.Pixels().data()), target.Width(), target.Height(),
                target.Width() * 4, QImage::Format_ARGB32);
    TextSize size = MeasureText(text);
    QPainter p(&view);
    if (GetBrush().style != BrushStyle::Clear)
        p.fillRect(x, y, size.width, size.height, ToQColor(GetBrush().color | 0xFF000000u));
    p.setFont(ToQFont(GetFont()));
    p.setPen(ToQColor(GetFont().color | 0xFF000000u));
    p.drawText(QRect(x, y, size.width + 8, size.height), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               FromCp1252(text));
}

TextSize QtCanvas::MeasureText(const std::string& text) const {
    return Measure(GetFont(), text);
}

std::unique_ptr<ICanvas> QtPainter::Open(Image& target) {
    return std::make_unique<QtCanvas>(target);
}

TextSize QtPainter::MeasureText(const Font& font, const std::string& text) {
    return Measure(font, text);
}

}  // namespace vz::qt
