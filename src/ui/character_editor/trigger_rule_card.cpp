/*
 * Builds the card for one trigger rule and binds its controls to that rule inside the shared
 * CharacterTriggerConfig. The card keeps only the rule's id and looks the rule up again on each
 * edit through rule(), and schedule entries by their own id through scheduleEntry(), so it holds
 * no pointer into the config's lists. A random rule gets an IntervalPair that writes both bounds;
 * a scheduled rule gets a CardList of ScheduleRow widgets that edit, add and remove schedule
 * entries. Of these changes, only a time's removal is announced, through timeRemoved.
 */
#include "ui/character_editor/trigger_rule_card.h"

#include "ui/character_editor/card_list.h"
#include "ui/character_editor/editor_card_parts.h"
#include "ui/character_editor/interval_pair.h"
#include "ui/character_editor/schedule_row.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/palette.h"
#include "ui/kit/text_kit.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Given to each added entry; it is already "HH:mm", so it passes timeRefusal.
const QString kNewTime = QStringLiteral("09:00");

}  // namespace

// `rule` supplies only the id and the first values; it may be addRule's local copy, so edits must
// go to the matching rule in config_.
TriggerRuleCard::TriggerRuleCard(CharacterTriggerConfig& config, const TriggerConfig& rule, QWidget* parent)
    : RoundedPanel(EditorCardParts::cardFill(), 8, parent), config_(config), id_(rule.id) {
    QVBoxLayout* content = EditorCardParts::cardColumn(this, 8);
    content->addWidget(EditorCardParts::cardHeader(badge(rule.type), "deleteRule", QStringLiteral("Delete trigger"),
                                                   [this] { emit removeRequested(id_); }));
    const bool random = rule.type == TriggerConfig::TriggerType::random;
    content->addWidget(random ? randomControls(rule) : scheduledControls(rule));
}

// Null once the rule has left the list, so every caller checks before writing.
TriggerConfig* TriggerRuleCard::rule() {
    for (TriggerConfig& trigger : config_.triggers)
        if (trigger.id == id_)
            return &trigger;
    return nullptr;
}

ScheduleEntry* TriggerRuleCard::scheduleEntry(const QUuid& entryId) {
    TriggerConfig* owner = rule();
    if (!owner)
        return nullptr;
    for (ScheduleEntry& candidate : owner->schedule)
        if (candidate.id == entryId)
            return &candidate;
    return nullptr;
}

QWidget* TriggerRuleCard::badge(TriggerConfig::TriggerType type) {
    if (type == TriggerConfig::TriggerType::random)
        return EditorCardParts::badge("media-playlist-shuffle", QStyle::SP_BrowserReload, QStringLiteral("Random"),
                                      SystemColor::orange);
    return EditorCardParts::badge("alarm-symbolic", QStyle::SP_FileDialogDetailedView, QStringLiteral("Scheduled"),
                                  SystemColor::blue);
}

QWidget* TriggerRuleCard::randomControls(const TriggerConfig& rule) {
    auto* pair = new IntervalPair;
    pair->setValues(rule.minIntervalMinutes, rule.maxIntervalMinutes);
    // Each change writes both bounds together into the rule found afresh by id.
    connect(pair, &IntervalPair::changed, this, [this](double minimum, double maximum) {
        if (TriggerConfig* edited = this->rule()) {
            edited->minIntervalMinutes = minimum;
            edited->maxIntervalMinutes = maximum;
        }
    });
    return pair;
}

QWidget* TriggerRuleCard::scheduledControls(const TriggerConfig& rule) {
    auto* controls = new QWidget;
    QVBoxLayout* layout = EditorCardParts::column(controls, 8);
    // times_ is set only here, and addRow, addTime and removeTime are reached only from the
    // controls built here.
    times_ = new CardList(TextKit::helpLabel(QStringLiteral("No schedule entries. Add a time below.")), 8);
    layout->addWidget(times_);
    for (const ScheduleEntry& entry : rule.schedule)
        addRow(entry);
    QPushButton* add = FormParts::smallButton(FormParts::icon("list-add", QStyle::SP_FileDialogNewFolder),
                                              QStringLiteral("Add Time"), [this] { addTime(); });
    add->setFont(TextKit::font(11, QFont::Medium));
    layout->addWidget(add, 0, Qt::AlignLeft);
    return controls;
}

void TriggerRuleCard::addRow(const ScheduleEntry& entry) {
    auto* row = new ScheduleRow(entry);
    connect(row, &ScheduleRow::timeEdited, this, [this](const QUuid& entryId, const QString& time) {
        if (ScheduleEntry* edited = scheduleEntry(entryId))
            edited->time = time;
    });
    connect(row, &ScheduleRow::contextEdited, this, [this](const QUuid& entryId, const QString& context) {
        if (ScheduleEntry* edited = scheduleEntry(entryId))
            edited->context = context;
    });
    connect(row, &ScheduleRow::removeRequested, this, &TriggerRuleCard::removeTime);
    times_->add(row);
}

void TriggerRuleCard::addTime() {
    TriggerConfig* owner = rule();
    if (!owner)
        return;
    // The entry is stored first and its row built from the stored copy, so row and entry share the
    // new id.
    owner->schedule.append({QUuid::createUuid(), kNewTime, QString()});
    addRow(owner->schedule.last());
}

void TriggerRuleCard::removeTime(const QUuid& entryId) {
    TriggerConfig* owner = rule();
    if (!owner)
        return;
    // times_ is given the schedule itself along with the id; timeRemoved then lets the owning
    // section write at once, while edits and additions wait for a save.
    times_->remove<ScheduleRow>(owner->schedule, entryId);
    emit timeRemoved();
}

#include "moc_trigger_rule_card.cpp"
