#include "ui/viewers/stat_card.h"

#include "ui/viewers/viewer_style.h"

#include <QLabel>
#include <QVBoxLayout>

StatCard::StatCard(const QString& title, const QColor& color, QWidget* parent) : TintedPanel(8, 0.05, parent) {
    setObjectName(QStringLiteral("card-") + title);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(4);
    column->setContentsMargins(12, 12, 12, 12);
    column->addWidget(
        ViewerStyle::label(title, ViewerStyle::systemFont(10, QFont::Bold), ViewerStyle::secondaryOpacity, this));
    value_ = ViewerStyle::label(QString(), ViewerStyle::monospaceFont(24, QFont::Bold), 1.0, this);
    ViewerStyle::setTextColor(value_, color);
    column->addWidget(value_);
    subtitle_ = ViewerStyle::label(QString(), ViewerStyle::systemFont(10), ViewerStyle::tertiaryOpacity, this);
    column->addWidget(subtitle_);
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
