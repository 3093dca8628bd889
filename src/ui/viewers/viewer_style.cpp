/*
 * Shared styling helpers for the viewers. They provide system fonts sized in whole pixels, text
 * colours taken from a widget's palette at an opacity, plain-text labels, list and divider setup,
 * and measuring and drawing of wrapped text. wrappedSize and drawWrapped both go through
 * wrappedLines, so the size measured for a text matches the lines later painted with the same font
 * and Wrapping.
 */
#include "ui/viewers/viewer_style.h"
#include "state/color.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QTextLayout>
#include <QWidget>

namespace ViewerStyle {

namespace {

// One laid-out line: its text and its measured width in pixels.
struct Line {
    QString text;
    double width = 0;
};

QList<Line> wrappedLines(const QString& text, const QFont& font, const Wrapping& wrapping) {
    // QTextLayout breaks lines only at the Unicode line separator.
    QString prepared = text;
    prepared.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(prepared, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);
    QList<Line> lines;
    layout.beginLayout();
    // createLine returns an invalid line once all the text has been placed, which ends the loop.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(wrapping.width);
        // A maxLines of zero or less means no limit. With maxLines 2, the third created line
        // enters this branch. The text from the start of the second line onward is collapsed to
        // single spaces, elided to the wrapping width and stored as the second line.
        if (wrapping.maxLines > 0 && lines.size() == wrapping.maxLines) {
            // One line too many: the last shown line takes the rest, elided.
            Line& last = lines.last();
            const QString rest = prepared.mid(layout.lineAt(lines.size() - 1).textStart()).simplified();
            last.text = QFontMetricsF(font).elidedText(rest, Qt::ElideRight, wrapping.width);
            last.width = QFontMetricsF(font).horizontalAdvance(last.text);
            break;
        }
        // Each line is trimmed of the spaces kept at its break point. Its width is the natural
        // width of the laid-out text.
        lines.append({prepared.mid(line.textStart(), line.textLength()).trimmed(), line.naturalTextWidth()});
    }
    layout.endLayout();
    return lines;
}

// The distance from the top of one line to the top of the next: the font's height plus the extra
// line spacing.
double lineStep(const QFont& font, const Wrapping& wrapping) {
    return QFontMetricsF(font).height() + wrapping.lineSpacing;
}

}  // namespace

// Takes the widget's WindowText colour and applies the given opacity to it.
QColor text(const QWidget* widget, double opacity) {
    return Color::withOpacity(widget->palette().color(QPalette::WindowText), opacity);
}

QFont systemFont(double size, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // The size is rounded to whole pixels and never drops below 1; for example, 10.4 gives 10 and
    // 0.3 gives 1.
    font.setPixelSize(qMax(1, qRound(size)));
    font.setWeight(weight);
    return font;
}

QFont monospaceFont(double size, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(qMax(1, qRound(size)));
    font.setWeight(weight);
    return font;
}

// Both palette roles are set, so widgets that draw with WindowText and those that draw with Text
// take the same colour.
void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

// Plain-text format shows markup characters literally. With a parent, the colour comes from the
// parent's palette; without one, it comes from the label's own default palette.
QLabel* label(const QString& text, const QFont& font, double opacity, QWidget* parent) {
    auto* created = new QLabel(parent);
    created->setTextFormat(Qt::PlainText);
    created->setText(text);
    created->setFont(font);
    if (parent)
        setTextColor(created, ViewerStyle::text(parent, opacity));
    else
        setTextColor(created, Color::withOpacity(created->palette().color(QPalette::WindowText), opacity));
    return created;
}

// Frameless and scrolled by pixel, with the vertical bar always shown and no horizontal bar.
// Adjust re-lays items when the list resizes, and the viewport does not fill its own background.
void configureList(QListView* list) {
    list->setFrameShape(QFrame::NoFrame);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setResizeMode(QListView::Adjust);
    list->viewport()->setAutoFillBackground(false);
}

QWidget* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: palette(mid);"));
    return line;
}

// The width is the widest line, capped at the wrapping width. The height is the number of lines
// times the line step, minus one trailing spacing; for example, three lines of height 15 with
// spacing 3 give 3 * 18 - 3 = 51. With no lines the height is one font height.
QSizeF wrappedSize(const QString& text, const QFont& font, const Wrapping& wrapping) {
    const QList<Line> lines = wrappedLines(text, font, wrapping);
    double width = 0;
    for (const Line& line : lines)
        width = qMax(width, line.width);
    const double height =
        lines.isEmpty() ? QFontMetricsF(font).height() : lines.size() * lineStep(font, wrapping) - wrapping.lineSpacing;
    return {qMin(width, wrapping.width), height};
}

void drawWrapped(QPainter& painter, QPointF topLeft, const QString& text, const QFont& font, const Wrapping& wrapping) {
    painter.setFont(font);
    // Each line's baseline sits one ascent below its top, and the tops advance by lineStep, which
    // matches the height that wrappedSize reports.
    const double ascent = QFontMetricsF(font).ascent();
    double y = topLeft.y();
    for (const Line& line : wrappedLines(text, font, wrapping)) {
        painter.drawText(QPointF(topLeft.x(), y + ascent), line.text);
        y += lineStep(font, wrapping);
    }
}

}  // namespace ViewerStyle
