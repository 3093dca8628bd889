/*
 * Draws text wrapped by TextWrap::lineStarts at the widget's width, stopping after maximumLines_
 * lines, and reports left clicks released inside it. shownLines is the one source for both
 * painting and heightForWidth, so the height a layout reserves matches the lines actually drawn.
 */
#include "ui/character_editor/clamped_label.h"

#include "ui/character_editor/text_wrap.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// Narrower than this, a layout would give one character a line.
constexpr int kNarrowestWidth = 40;
// The width a long text asks for: layouts that size by hints alone then
// leave room for the lines it wraps to at any wider size.
constexpr int kPreferredWidth = 360;

}  // namespace

ClampedLabel::ClampedLabel(const QString& text, int maximumLines, QWidget* parent)
    : QWidget(parent), text_(text), maximumLines_(maximumLines) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QStringList ClampedLabel::shownLines(int width) const {
    // Every width below 40 is treated as 40, so a squeezed layout still gets several characters
    // per line.
    width = std::max(width, kNarrowestWidth);
    const QList<int> starts = TextWrap::lineStarts(text_, font(), width);
    QStringList lines;
    for (qsizetype i = 0; i < starts.size(); ++i) {
        // When the line about to be added is the last one allowed, it takes all remaining text and
        // elides it at the right. For example, with maximumLines_ 2 and five wrapped lines, line
        // one is kept and lines two to five become one elided line.
        if (lines.size() + 1 == maximumLines_) {
            lines.append(QFontMetrics(font()).elidedText(text_.mid(starts.at(i)), Qt::ElideRight, width));
            break;
        }
        // The last wrapped line runs to the end of the text.
        const qsizetype end = i + 1 < starts.size() ? starts.at(i + 1) : text_.size();
        lines.append(text_.mid(starts.at(i), end - starts.at(i)));
    }
    return lines;
}

int ClampedLabel::heightForWidth(int width) const {
    const int lines = int(shownLines(width).size());
    // For example, three shown lines at a line spacing of 17 px ask for 51 px.
    return lines * QFontMetrics(font()).lineSpacing();
}

QSize ClampedLabel::sizeHint() const {
    // Short text asks for its own one-line width, and anything wider asks for 360. Its height
    // follows from the wrap at that width.
    const int width = std::min(QFontMetrics(font()).horizontalAdvance(text_) + 1, kPreferredWidth);
    return {width, heightForWidth(width)};
}

QSize ClampedLabel::minimumSizeHint() const {
    return {kNarrowestWidth, QFontMetrics(font()).lineSpacing()};
}

void ClampedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    // The first baseline sits at the font's ascent, so the top of the first line touches y 0.
    int baseline = metrics.ascent();
    for (const QString& line : shownLines(width())) {
        painter.drawText(QPoint(0, baseline), line);
        baseline += metrics.lineSpacing();
    }
}

void ClampedLabel::mouseReleaseEvent(QMouseEvent* event) {
    // The release must land inside the widget, so pressing and dragging off before letting go
    // reports nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

#include "moc_clamped_label.cpp"
