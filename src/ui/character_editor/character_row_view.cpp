/*
 * Builds one row of the character list: a toggle switch bound to the enabled flag in the
 * character's trigger file, and a flat button that selects the character. The button shows the
 * character's accent dot, name, face count and a chevron. The file is read each time the row
 * reloads. Only the switch's clicked signal writes it. The dot and the count are redrawn whenever
 * the character reports a new accent or new faces.
 */
#include "ui/character_editor/character_row_view.h"

#include "characters/character.h"
#include "state/color.h"
#include "triggers/character_trigger_config.h"
#include "ui/kit/palette.h"
#include "ui/kit/text_kit.h"
#include "ui/kit/toggle_switch.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>

using TextKit::Tone;

namespace {

// Clickable over its whole area and drawn only by the labels inside it.
class PlainButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    // An empty paint keeps the button itself invisible, so only the dot and labels laid out inside
    // it are drawn.
    void paintEvent(QPaintEvent*) override {}
};

}  // namespace

CharacterRowView::CharacterRowView(std::shared_ptr<Character> character, std::function<void()> onSelect,
                                   std::function<void()> onAgentsChanged, QWidget* parent)
    : RoundedPanel(Palette::rowFill, 8, parent),
      character_(std::move(character)),
      onAgentsChanged_(std::move(onAgentsChanged)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);

    switch_ = new ToggleSwitch;
    switch_->setObjectName(QStringLiteral("enabled"));
    switch_->setFixedSize(26, 16);
    switch_->setAccessibleName(QStringLiteral("Enable %1").arg(character_->name()));
    // `clicked` comes only from the user, so showing the file never writes it.
    connect(switch_, &QAbstractButton::clicked, this, &CharacterRowView::writeEnabled);
    row->addWidget(switch_);

    auto* select = new PlainButton;
    select->setObjectName(QStringLiteral("select"));
    select->setCursor(Qt::PointingHandCursor);
    select->setFocusPolicy(Qt::TabFocus);
    select->setAccessibleName(character_->name());
    // onSelect is moved into the connection, and the row keeps no copy of it.
    connect(select, &QAbstractButton::clicked, this, std::move(onSelect));
    auto* label = new QHBoxLayout(select);
    label->setContentsMargins(0, 0, 0, 0);
    label->setSpacing(8);
    dot_ = new QLabel;
    dot_->setFixedSize(10, 10);
    label->addWidget(dot_);
    QLabel* name = TextKit::label(character_->name(), TextKit::font(13, QFont::Medium));
    name->setObjectName(QStringLiteral("name"));
    name->setWordWrap(false);
    label->addWidget(name);
    label->addStretch();
    faceCount_ = TextKit::label({}, TextKit::monospaceFont(11), Tone::tertiary);
    faceCount_->setObjectName(QStringLiteral("faceCount"));
    faceCount_->setWordWrap(false);
    label->addWidget(faceCount_);
    chevron_ = TextKit::label({}, TextKit::font(10, QFont::DemiBold), Tone::secondary);
    label->addWidget(chevron_);
    row->addWidget(select, 1);

    // The row is the context of these connections, so they end when the row is deleted.
    connect(character_.get(), &Character::accentHexChanged, this, &CharacterRowView::showCharacter);
    connect(character_.get(), &Character::facesChanged, this, &CharacterRowView::showCharacter);
    // setChecked does not emit clicked. The initial state and the value reloadEnabled reads from
    // the file therefore never write the file.
    switch_->setChecked(true);
    setSelected(false);
    showCharacter();
    reloadEnabled();
}

void CharacterRowView::setSelected(bool selected) {
    // A selected row takes the default accent at 10% opacity rather than the character's own
    // accent. An unselected row goes back to the plain row fill.
    QColor accent = Color::fromHex(Color::defaultAccentHex);
    accent.setAlphaF(0.1);
    setFill(selected ? accent : Palette::rowFill);
    // The chevron points up while the row's editor is open and down otherwise.
    chevron_->setText(selected ? QStringLiteral("▲") : QStringLiteral("▼"));
}

void CharacterRowView::reloadEnabled() {
    // The file is read afresh on each call, so a value written elsewhere, such as by an editor
    // save, shows here.
    switch_->setChecked(CharacterTriggerConfig::load(character_->directoryURL()).enabled);
}

// Compares with the file first, so a flip that the file already holds
// neither writes nor restarts the agents.
void CharacterRowView::writeEnabled(bool enabled) {
    // The whole file is loaded and saved back with only enabled replaced, so the other fields keep
    // what the file held.
    CharacterTriggerConfig config = CharacterTriggerConfig::load(character_->directoryURL());
    if (config.enabled != enabled) {
        config.enabled = enabled;
        config.save(character_->directoryURL());
        if (onAgentsChanged_)
            onAgentsChanged_();
    }
    // enabledSet is emitted even when the file already held the value, so a listener can still
    // adopt it.
    emit enabledSet(enabled);
}

void CharacterRowView::showCharacter() {
    dot_->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 5px;").arg(Color::fromHex(character_->accentHex()).name()));
    // On a 10 by 10 label, a 5px radius draws a circle in the accent's colour name.
    faceCount_->setText(QStringLiteral("%1 faces").arg(character_->faces().size()));
}

#include "moc_character_row_view.cpp"
