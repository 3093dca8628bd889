/*
 * Shows a colour setting that is read and written through two callbacks: hex_ supplies the stored
 * text and setHex_ stores a picked colour. refresh() redraws the upper-cased text, the well's
 * background and the accessible names from hex_, and the constructor calls it once. A pick only
 * calls setHex_, so text and well change on the next refresh().
 */
#include "ui/kit/color_row.h"

#include "state/color.h"
#include "ui/kit/text_kit.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

ColorRow::ColorRow(const QString& label, std::function<QString()> hex, std::function<void(const QString&)> setHex,
                   QWidget* parent)
    : QWidget(parent), hex_(std::move(hex)), setHex_(std::move(setHex)), label_(label) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(TextKit::titleLabel(label));
    row->addStretch();
    text_ = TextKit::label(QString(), TextKit::monospaceFont(12, QFont::Medium), TextKit::Tone::secondary);
    text_->setObjectName(QStringLiteral("hex"));
    text_->setWordWrap(false);
    text_->setFixedWidth(72);
    text_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(text_);
    well_ = new QPushButton(this);
    well_->setFixedSize(32, 20);
    well_->setCursor(Qt::PointingHandCursor);
    connect(well_, &QPushButton::clicked, this, &ColorRow::openDialog);
    row->addWidget(well_);
    refresh();
}

void ColorRow::refresh() {
    const QString shown = hex_().toUpper();
    text_->setText(shown);
    // The well's colour passes through Color::fromHex and name(), so the style sheet receives a
    // colour name, not the raw stored text.
    well_->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid palette(mid);"
                                        " border-radius: 4px; }")
                             .arg(Color::fromHex(hex_()).name()));
    setAccessibleName(label_ + QStringLiteral(", ") + shown);
    well_->setAccessibleName(label_);
}

void ColorRow::openDialog() {
    // The dialog deletes itself on close and dialog_ is a QPointer, so the pointer clears and the
    // next click opens a new dialog; until then a click only raises it.
    if (dialog_) {
        dialog_->raise();
        return;
    }
    // Parented to the row and shown with open(), which returns at once instead of running its own
    // event loop.
    dialog_ = new QColorDialog(Color::fromHex(hex_()), this);
    dialog_->setWindowTitle(label_);
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog_, &QColorDialog::colorSelected, this,
            [this](const QColor& color) { setHex_(Color::hexString(color)); });
    dialog_->open();
}

#include "moc_color_row.cpp"
