/*
 * Builds the editor's identity section: the character's name as a read-only label, an accent
 * colour row that saves each change at once, the folder path, and a button that opens that folder
 * in the system's file browser. Everything is built once, and only the accent row is refreshed,
 * whenever the character emits accentHexChanged.
 */
#include "ui/character_editor/identity_section.h"

#include "characters/character.h"
#include "ui/character_editor/character_editor_state.h"
#include "ui/kit/color_row.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/text_kit.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

using TextKit::Tone;

namespace {

// One line that shortens in the middle when too narrow, so both the start
// and the end of a path stay readable; the whole text is its tool tip.
class MiddleElidedLabel : public QLabel {
public:
    explicit MiddleElidedLabel(const QString& text) : full_(text) {
        setTextFormat(Qt::PlainText);
        TextKit::setPlainToolTip(this, text);
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The Ignored horizontal policy lets the layout make the label narrower than its text,
        // which resizeEvent then elides.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setText(text);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        // Elision always starts from full_ rather than the current text, so widening the label
        // brings back the whole path.
        setText(fontMetrics().elidedText(full_, Qt::ElideMiddle, width()));
    }

private:
    QString full_;
};

QWidget* labelledRow(const QString& title, QWidget* value, int valueStretch = 0) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TextKit::titleLabel(title));
    // The stretch pushes the value to the right edge; with valueStretch 1, as for the directory,
    // the value takes the remaining width instead.
    layout->addStretch();
    layout->addWidget(value, valueStretch);
    return row;
}

}  // namespace

IdentitySection::IdentitySection(CharacterEditorState& state, QWidget* parent) : QWidget(parent) {
    const std::shared_ptr<Character>& character = state.character();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    QLabel* name = TextKit::label(character->name(), TextKit::monospaceFont(13), Tone::secondary);
    name->setObjectName(QStringLiteral("name"));
    name->setWordWrap(false);
    column->addWidget(labelledRow(QStringLiteral("Name"), name));
    column->addWidget(FormParts::divider(0.5));

    // Both callbacks hold the shared pointer, so the character stays alive as long as the row
    // keeps them.
    auto* accent = new ColorRow(
        QStringLiteral("Accent Color"), [character] { return character->accentHex(); },
        [character](const QString& hex) {
            // The in-memory value changes first, then it is written out.
            character->setAccentHex(hex);
            character->saveAccentHex();
        });
    accent->setObjectName(QStringLiteral("accent"));
    // Changes to the accent made elsewhere reach the row through refresh.
    connect(character.get(), &Character::accentHexChanged, accent, &ColorRow::refresh);
    column->addWidget(accent);
    column->addWidget(FormParts::divider(0.5));

    auto* directory = new MiddleElidedLabel(character->directoryURL());
    directory->setObjectName(QStringLiteral("directory"));
    directory->setFont(TextKit::monospaceFont(10));
    TextKit::setTextColor(directory, TextKit::toned(directory, Tone::tertiary));
    column->addWidget(labelledRow(QStringLiteral("Directory"), directory, 1));
    column->addWidget(FormParts::divider(0.5));

    // The folder is captured by value when the section is built, so the button always opens that
    // path.
    const QString folder = character->directoryURL();
    QPushButton* open =
        FormParts::smallButton(FormParts::icon("folder", QStyle::SP_DirIcon), QStringLiteral("Open Character Folder"),
                               [folder] { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); });
    open->setObjectName(QStringLiteral("openFolder"));
    column->addWidget(open, 0, Qt::AlignLeft);
}

#include "moc_identity_section.cpp"
