/*
 * Lays out a section as a spaced caption above a tinted rounded card. The constructor creates the
 * card's padded layout, and callers add rows to it through content().
 */
#include "ui/kit/settings_section.h"

#include "ui/kit/text_kit.h"
#include "ui/kit/tinted_panel.h"

#include <QLabel>
#include <QVBoxLayout>

SettingsSection::SettingsSection(const QString& title, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    column->setContentsMargins(0, 0, 0, 0);

    // The caption is 11 px bold monospace with 1.6 px added between letters, in the secondary
    // tone, which sets it apart from the rows.
    QFont font = TextKit::monospaceFont(11, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
    column->addWidget(TextKit::lineLabel(title, font, TextKit::Tone::secondary, this));

    // The card has 10 px corners and is filled with the text colour at 5% opacity.
    auto* body = new TintedPanel(10, 0.05, this);
    content_ = new QVBoxLayout(body);
    content_->setContentsMargins(16, 16, 16, 16);
    column->addWidget(body);
}

#include "moc_settings_section.cpp"
