/*
 * Builds a titled card for a settings group: a column holding a bold, letter-spaced monospace
 * title above a SectionBody that paints a faint rounded background. Callers fill content_, the
 * body's layout, which is padded 16 px on each side.
 */
#include "ui/settings/settings_section.h"
#include "ui/kit/text_kit.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The body's rounded background, in the label colour at low opacity so it
// works on light and dark themes alike.
class SectionBody : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::WindowText);
        // At 5% of the text colour, dark text gives a faint grey on light themes and light text a
        // faint lightening on dark ones.
        fill.setAlphaF(0.05);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(path, fill);
    }
};

}  // namespace

SettingsSection::SettingsSection(const QString& title, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    column->setContentsMargins(0, 0, 0, 0);

    QFont font = TextKit::monospaceFont(11, QFont::Bold);
    // Adds 1.6 px between letters as an absolute amount, not a percentage of the font size.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
    column->addWidget(TextKit::lineLabel(title, font, TextKit::Tone::secondary, this));

    auto* body = new SectionBody(this);
    content_ = new QVBoxLayout(body);
    content_->setContentsMargins(16, 16, 16, 16);
    column->addWidget(body);
}
