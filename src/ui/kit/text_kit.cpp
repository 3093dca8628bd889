/*
 * Holds the shared text helpers. A tone is an opacity of the palette's window-text colour, and
 * fonts are built at rounded pixel sizes. Labels are plain-text QLabels coloured by tone.
 * wrappedSize and drawWrapped both take their lines from wrappedLines, so a size measured for a
 * text matches what is later drawn with the same font and Wrapping.
 */
#include "ui/kit/text_kit.h"

#include "state/color.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>

namespace TextKit {

namespace {

// One laid-out line: its text without leading or trailing spaces, and the width the layout
// measured for it.
struct Line {
    QString text;
    double width = 0;
};

// Breaks lines at word boundaries where it can, and inside a word where a single word is wider
// than the width. Take maxLines 2 and a text that needs four lines. Lines one and two are
// appended, and creating the third triggers the cut. Line two is then rewritten as everything from
// its own start onwards, elided to the width.
QList<Line> wrappedLines(const QString& text, const QFont& font, const Wrapping& wrapping) {
    // QTextLayout breaks lines only at the Unicode line separator.
    QString prepared = text;
    // Without this replacement, newlines would not start new lines.
    prepared.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(prepared, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);
    QList<Line> lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(wrapping.width);
        if (wrapping.maxLines > 0 && lines.size() == wrapping.maxLines) {
            // One line too many: the last shown line takes the rest, elided.
            Line& last = lines.last();
            // simplified turns the line separators and runs of spaces into single spaces, so the
            // rest can be elided as one line.
            const QString rest = prepared.mid(layout.lineAt(lines.size() - 1).textStart()).simplified();
            last.text = QFontMetricsF(font).elidedText(rest, Qt::ElideRight, wrapping.width);
            last.width = QFontMetricsF(font).horizontalAdvance(last.text);
            break;
        }
        // trimmed drops the spaces left at a soft break.
        lines.append({prepared.mid(line.textStart(), line.textLength()).trimmed(), line.naturalTextWidth()});
    }
    layout.endLayout();
    return lines;
}

// Distance from one line's top to the next: the font's height plus the extra spacing.
double lineStep(const QFont& font, const Wrapping& wrapping) {
    return QFontMetricsF(font).height() + wrapping.lineSpacing;
}

QFont sized(QFont font, double pixelSize, QFont::Weight weight) {
    // The size is rounded and kept at least 1, because setPixelSize ignores sizes of 0 or less.
    // For example, 10.6 gives 11 and 0.3 gives 1.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(weight);
    return font;
}

}  // namespace

// primary leaves the switch and gets full opacity, as does any value outside the enum.
double opacity(Tone tone) {
    switch (tone) {
        case Tone::primary:
            break;
        case Tone::secondary:
            return 0.55;
        case Tone::tertiary:
            return 0.38;
        case Tone::quaternary:
            return 0.25;
        case Tone::faint:
            return 0.1;
    }
    return 1.0;
}

QFont font(double pixelSize, QFont::Weight weight) {
    return sized(QFont(), pixelSize, weight);
}

QFont monospaceFont(double pixelSize, QFont::Weight weight) {
    // The style hint lets font matching fall back to a fixed-pitch font where no family of that
    // name is installed.
    QFont result(QStringLiteral("monospace"));
    result.setStyleHint(QFont::Monospace);
    return sized(result, pixelSize, weight);
}

QColor textColor(const QWidget* widget, double opacity) {
    return Color::withOpacity((widget ? widget->palette() : QApplication::palette()).color(QPalette::WindowText),
                              opacity);
}

QColor toned(const QWidget* widget, Tone tone) {
    return textColor(widget, opacity(tone));
}

// Three roles are set, so the colour holds whether the widget draws with WindowText, ButtonText or
// Text.
void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

QLabel* label(const QString& text, const QFont& font, Tone tone) {
    // Built as a one-line label without a parent, so the tone comes from the label's own palette.
    // Wrapping is then switched on.
    QLabel* result = lineLabel(text, font, tone, nullptr);
    result->setWordWrap(true);
    return result;
}

QLabel* lineLabel(const QString& text, const QFont& font, Tone tone, QWidget* parent) {
    auto* result = new QLabel(parent);
    // Plain text format keeps outside text from being read as rich text.
    result->setTextFormat(Qt::PlainText);
    result->setText(text);
    result->setFont(font);
    // With a parent, the tone follows the parent's palette; without one, it follows the new
    // label's own palette.
    setTextColor(result, toned(parent ? parent : result, tone));
    return result;
}

QLabel* titleLabel(const QString& text) {
    return label(text, font(13, QFont::Medium));
}

QLabel* helpLabel(const QString& text) {
    return label(text, font(11), Tone::tertiary);
}

QLabel* selectableLabel(const QString& text, const QFont& font, Tone tone) {
    QLabel* result = label(text, font, tone);
    // Wrapping is switched off again, so a long URL or path stays on one line.
    result->setWordWrap(false);
    result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    result->setCursor(Qt::IBeamCursor);
    return result;
}

void setPlainToolTip(QWidget* widget, const QString& text) {
    // Escaped text alone may still pass for plain ("&amp;" would show as
    // typed), so it goes inside a paragraph that keeps its spaces.
    widget->setToolTip(
        text.isEmpty() ? QString() : QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(text.toHtmlEscaped()));
}

QSizeF wrappedSize(const QString& text, const QFont& font, const Wrapping& wrapping) {
    const QList<Line> lines = wrappedLines(text, font, wrapping);
    double width = 0;
    for (const Line& line : lines)
        width = qMax(width, line.width);
    // Spacing sits only between lines, hence one spacing less. For example, three lines of a 16 px
    // high font with spacing 4 give 3 × 20 − 4 = 56. When no line comes back, one line's height is
    // still reserved.
    const double height =
        lines.isEmpty() ? QFontMetricsF(font).height() : lines.size() * lineStep(font, wrapping) - wrapping.lineSpacing;
    // The reported width never exceeds wrapping.width.
    return {qMin(width, wrapping.width), height};
}

void drawWrapped(QPainter& painter, QPointF topLeft, const QString& text, const QFont& font, const Wrapping& wrapping) {
    painter.setFont(font);
    const double ascent = QFontMetricsF(font).ascent();
    double y = topLeft.y();
    for (const Line& line : wrappedLines(text, font, wrapping)) {
        // drawText places text on a baseline, so each line's top plus the ascent puts the top of
        // the text at y.
        painter.drawText(QPointF(topLeft.x(), y + ascent), line.text);
        y += lineStep(font, wrapping);
    }
}

}  // namespace TextKit
