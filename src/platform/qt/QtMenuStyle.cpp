#include "platform/qt/QtMenuStyle.h"

#include <QApplication>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <deque>

namespace vz::qt {

namespace {

// Distinct palettes a menu's arrows are drawn with: the normal and the
// highlighted one of each colour scheme seen, with room to spare.
constexpr size_t kKeptPalettes = 8;

class StableArrowStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (!item || !IsArrow(element)) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        QStyleOptionMenuItem same(*item);
        same.palette = Kept(item->palette);
        QProxyStyle::drawPrimitive(element, &same, painter, widget);
    }

private:
    static bool IsArrow(PrimitiveElement element) {
        return element == PE_IndicatorArrowLeft || element == PE_IndicatorArrowRight ||
               element == PE_IndicatorArrowUp || element == PE_IndicatorArrowDown;
    }
    // The kept palette with the same colours, which then keeps its identity.
    const QPalette& Kept(const QPalette& palette) const {
        for (const QPalette& kept : kept_)
            if (kept == palette) return kept;
        if (kept_.size() >= kKeptPalettes) kept_.pop_front();
        kept_.push_back(palette);
        return kept_.back();
    }

    mutable std::deque<QPalette> kept_;
};

}  // namespace

QStyle* MenuStyle() {
    static QPointer<QStyle> style;
    if (!style) {
        style = new StableArrowStyle();
        // Goes with the application, after the last menu.
        style->setParent(qApp);
    }
    return style;
}

}  // namespace vz::qt
