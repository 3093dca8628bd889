#include "ui/settings/settings_section.h"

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

    auto* heading = new QLabel(title, this);
    heading->setTextFormat(Qt::PlainText);
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(11);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
    heading->setFont(font);
    QPalette palette = heading->palette();
    QColor secondary = palette.color(QPalette::WindowText);
    secondary.setAlphaF(0.55);
    palette.setColor(QPalette::WindowText, secondary);
    heading->setPalette(palette);
    column->addWidget(heading);

    auto* body = new SectionBody(this);
    content_ = new QVBoxLayout(body);
    content_->setContentsMargins(16, 16, 16, 16);
    column->addWidget(body);
}
