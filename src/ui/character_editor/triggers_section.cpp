/*
 * Builds the section from the state's working trigger configuration: an active switch, the startup
 * greeting with its delay slider, and one TriggerRuleCard per rule, with buttons that add random
 * or scheduled rules. Each immediate write and each save goes through the one TriggerSaveRow at
 * the bottom, so refusals show in one place. The active switch also follows enabledChanged from
 * the state, with its own signals blocked so that the echo does not write again.
 */
#include "ui/character_editor/triggers_section.h"

#include "ui/character_editor/card_list.h"
#include "ui/character_editor/character_editor_state.h"
#include "ui/character_editor/editor_card_parts.h"
#include "ui/character_editor/slider_block.h"
#include "ui/character_editor/trigger_config_write.h"
#include "ui/character_editor/trigger_rule_card.h"
#include "ui/character_editor/trigger_save_row.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/settings_rows.h"
#include "ui/kit/text_kit.h"
#include "ui/kit/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Bounds of a new rule in minutes; 45 is below 180, so orderIntervals has nothing to swap.
constexpr double kNewTriggerMinimum = 45;
constexpr double kNewTriggerMaximum = 180;
// Range of the greeting delay slider, 0 to 300 seconds.
constexpr SliderBlock::Scale kDelaySeconds{0, 300, 1};

ToggleSwitch* toggle(const char* name, const QString& title, bool on) {
    auto* result = new ToggleSwitch;
    result->setObjectName(QLatin1String(name));
    result->setAccessibleName(title);
    result->setChecked(on);
    return result;
}

// Slider label: SliderBlock::whole's text for the value followed by "s".
QString seconds(double value) {
    return SliderBlock::whole(value) + QStringLiteral("s");
}

}  // namespace

TriggersSection::TriggersSection(CharacterEditorState& state, QWidget* parent) : QWidget(parent), state_(state) {
    // A hand-edited pair the wrong way round is shown as it will be written.
    TriggerConfigWrite::orderIntervals(state_.triggerConfig());
    QVBoxLayout* layout = EditorCardParts::column(this, 14);
    layout->addWidget(activeBlock());
    layout->addWidget(FormParts::divider(0.5));
    layout->addWidget(greetingBlock());
    layout->addWidget(FormParts::divider(0.5));
    layout->addWidget(rulesBlock());
    layout->addWidget(FormParts::divider(0.5));
    saveRow_ = new TriggerSaveRow(state_, QStringLiteral("Save Triggers"));
    layout->addWidget(saveRow_);
    // active_ is the receiver, so the connection ends with the switch; blocking its signals keeps
    // setActive from running and writing for a change that came from the state.
    connect(&state_, &CharacterEditorState::enabledChanged, active_, [this](bool on) {
        const QSignalBlocker blocker(active_);
        active_->setChecked(on);
    });
}

QWidget* TriggersSection::activeBlock() {
    auto* block = new QWidget;
    QVBoxLayout* layout = EditorCardParts::column(block, 6);
    const QString title = QStringLiteral("Character active");
    // active_ is set here, so activeBlock must run before the constructor connects enabledChanged
    // to it.
    active_ = toggle("active", title, state_.triggerConfig().enabled);
    connect(active_, &ToggleSwitch::toggled, this, &TriggersSection::setActive);
    layout->addWidget(SettingsRows::labelledLine(TextKit::titleLabel(title), active_));
    layout->addWidget(
        TextKit::helpLabel(QStringLiteral("When active, this character's triggers and conversations run.")));
    return block;
}

QWidget* TriggersSection::greetingBlock() {
    auto* block = new QWidget;
    QVBoxLayout* layout = EditorCardParts::column(block, 6);
    const CharacterTriggerConfig& config = state_.triggerConfig();
    const QString title = QStringLiteral("Startup greeting");
    ToggleSwitch* greeting = toggle("greeting", title, config.startupGreeting);
    connect(greeting, &ToggleSwitch::toggled, this, &TriggersSection::setGreeting);
    layout->addWidget(SettingsRows::labelledLine(TextKit::titleLabel(title), greeting));
    layout->addWidget(TextKit::helpLabel(
        QStringLiteral("When enabled, this character sends an LLM-generated greeting at launch \u2014 replacing the "
                       "static startup card from Overlay settings.")));
    // Each slider move is written at once, not held for Save Triggers.
    delay_ = new SliderBlock(QStringLiteral("Delay"), kDelaySeconds, seconds, 40);
    delay_->setObjectName(QStringLiteral("delay"));
    delay_->setContentsMargins(20, 0, 0, 0);
    delay_->setValue(config.startupGreetingDelay);
    // Hidden while the greeting is off; setGreeting shows or hides it with the switch.
    delay_->setVisible(config.startupGreeting);
    connect(delay_, &SliderBlock::moved, this, [this](double value) {
        state_.triggerConfig().startupGreetingDelay = value;
        write();
    });
    layout->addWidget(delay_);
    return block;
}

QWidget* TriggersSection::rulesBlock() {
    auto* block = new QWidget;
    QVBoxLayout* layout = EditorCardParts::column(block, 14);
    layout->addWidget(TextKit::titleLabel(QStringLiteral("Trigger Rules")));
    rules_ = new CardList(EditorCardParts::emptyListText(
                              QStringLiteral("No triggers configured. Add a random or scheduled trigger below."),
                              TextKit::Tone::secondary),
                          14);
    layout->addWidget(rules_);
    // Each existing rule gets a card built from the element stored in the config list.
    for (const TriggerConfig& rule : state_.triggerConfig().triggers)
        addCard(rule);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // Captures the buttons layout by pointer; the lambda is only called within this function.
    const auto add = [this, buttons](const char* icon, QStyle::StandardPixmap fallback, const QString& text,
                                     TriggerConfig::TriggerType type) {
        QPushButton* button =
            FormParts::smallButton(FormParts::icon(icon, fallback), text, [this, type] { addRule(type); });
        button->setFont(TextKit::font(11, QFont::Medium));
        buttons->addWidget(button);
    };
    add("media-playlist-shuffle", QStyle::SP_BrowserReload, QStringLiteral("Random"),
        TriggerConfig::TriggerType::random);
    add("alarm-symbolic", QStyle::SP_FileDialogDetailedView, QStringLiteral("Scheduled"),
        TriggerConfig::TriggerType::scheduled);
    buttons->addStretch();
    layout->addLayout(buttons);
    return block;
}

void TriggersSection::setActive(bool on) {
    // Refused before anything changes, so the switch, the file and the
    // character list never disagree about the flag.
    const QString reason = TriggerConfigWrite::refusal(state_.triggerConfig());
    if (!reason.isEmpty()) {
        saveRow_->showRefusal(reason);
        const QSignalBlocker blocker(active_);
        // Puts the switch back to its state before the click without emitting toggled, so this
        // handler is not entered again.
        active_->setChecked(!on);
        return;
    }
    // The state adopts the flag before the write, so the file written next carries it.
    state_.adoptEnabled(on);
    saveRow_->writeAndRestart();
}

void TriggersSection::setGreeting(bool on) {
    state_.triggerConfig().startupGreeting = on;
    delay_->setVisible(on);
    write();
}

void TriggersSection::addRule(TriggerConfig::TriggerType type) {
    // A fresh id, the default bounds and an empty schedule; the rule joins the working copy only
    // and waits for Save Triggers.
    TriggerConfig rule{QUuid::createUuid(), type, kNewTriggerMinimum, kNewTriggerMaximum, {}};
    state_.triggerConfig().triggers.append(rule);
    addCard(rule);
}

void TriggersSection::addCard(const TriggerConfig& rule) {
    // The card receives the whole config so it can find its rule by id later.
    auto* card = new TriggerRuleCard(state_.triggerConfig(), rule);
    connect(card, &TriggerRuleCard::removeRequested, this, &TriggersSection::removeRule);
    // Time removals are written at once, like rule removals.
    connect(card, &TriggerRuleCard::timeRemoved, this, &TriggersSection::write);
    rules_->add(card);
}

void TriggersSection::removeRule(const QUuid& id) {
    // rules_ is given the config's trigger list along with the id, and the result is written at
    // once.
    rules_->remove<TriggerRuleCard>(state_.triggerConfig().triggers, id);
    write();
}

// The section's immediate writes all end here; the outcome shows in the save row, and agents are
// not restarted.
void TriggersSection::write() {
    saveRow_->write();
}

#include "moc_triggers_section.cpp"
