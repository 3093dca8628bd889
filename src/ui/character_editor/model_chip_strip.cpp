/*
 * Shows model ids as flat buttons in a FlowLayout, which wraps them onto as many rows as needed.
 * setModels rebuilds every chip and then calls setSelected. setSelected restyles each chip by
 * comparing its stored "model" property with the selected id, so it can also move the highlight
 * alone, without a rebuild. A click emits chosen with the raw id; the strip does not change its
 * own selection.
 */
#include "ui/character_editor/model_chip_strip.h"

#include "ui/kit/flow_layout.h"
#include "ui/kit/text_kit.h"

#include <QPushButton>

namespace {

// The fourth field is the 0–255 integer alpha, the form Qt style sheets read in rgba().
QString rgba(QColor color, double alpha) {
    color.setAlphaF(alpha);
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

}  // namespace

ModelChipStrip::ModelChipStrip(QWidget* parent) : QWidget(parent), chips_(new FlowLayout(this)) {
    chips_->setContentsMargins(0, 0, 0, 0);
    chips_->setSpacing(4);
}

void ModelChipStrip::setModels(const QList<QString>& models, const QString& selected) {
    chips_->clear();
    for (const QString& model : models) {
        // An "&" in an id is text, not a shortcut mark.
        auto* chip = new QPushButton(QString(model).replace(QLatin1Char('&'), QStringLiteral("&&")));
        chip->setObjectName(QStringLiteral("modelChip"));
        // The raw id is kept apart from the button text, whose ampersands are doubled; setSelected
        // compares against this property.
        chip->setProperty("model", model);
        chip->setFont(TextKit::monospaceFont(9));
        chip->setFlat(true);
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::clicked, this, [this, model] { emit chosen(model); });
        chips_->addWidget(chip);
    }
    setSelected(selected);
}

void ModelChipStrip::setSelected(const QString& selected) {
    const QColor accent = palette().color(QPalette::Highlight);
    const QColor secondary = TextKit::toned(this, TextKit::Tone::secondary);
    // findChildren searches recursively, so every QPushButton under the strip is treated as a
    // chip.
    for (QPushButton* chip : findChildren<QPushButton*>()) {
        const bool isSelected = chip->property("model").toString() == selected;
        chip->setProperty("selected", isSelected);
        chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 8px;"
                                           " padding: 3px 6px; }")
                                .arg(isSelected ? rgba(accent, 0.3) : rgba(secondary, 0.15)));
    }
}

#include "moc_model_chip_strip.cpp"
