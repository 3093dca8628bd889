/*
 * Builds a rounded, tinted card of three stacked labels: a bold title, a large monospace value
 * recoloured with the card's colour, and a smaller subtitle. Only the value and subtitle change
 * afterwards, through setValue, and the getters read them back from the labels. The object name is
 * "card-" followed by the title, so each card can be found by its title.
 */
#include "ui/viewers/stat_card.h"
#include "ui/kit/text_kit.h"

#include <QLabel>
#include <QVBoxLayout>

StatCard::StatCard(const QString& title, const QColor& color, QWidget* parent) : TintedPanel(8, 0.05, parent) {
    setObjectName(QStringLiteral("card-") + title);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(4);
    column->setContentsMargins(12, 12, 12, 12);
    column->addWidget(TextKit::lineLabel(title, TextKit::font(10, QFont::Bold), TextKit::Tone::secondary, this));
    value_ = TextKit::lineLabel(QString(), TextKit::monospaceFont(24, QFont::Bold), TextKit::Tone::primary, this);
    TextKit::setTextColor(value_, color);
    column->addWidget(value_);
    subtitle_ = TextKit::lineLabel(QString(), TextKit::font(10), TextKit::Tone::tertiary, this);
    column->addWidget(subtitle_);
    // Expanding horizontally lets cards that share a row grow to fill it.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void StatCard::setValue(const QString& value, const QString& subtitle) {
    value_->setText(value);
    subtitle_->setText(subtitle);
}

QString StatCard::value() const {
    return value_->text();
}

QString StatCard::subtitle() const {
    return subtitle_->text();
}

#include "moc_stat_card.cpp"
