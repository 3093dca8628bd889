#include "ui/character_editor/trigger_config_write.h"

#include "triggers/character_trigger_config.h"
#include "ui/character_editor/character_editor_state.h"

#include <QRegularExpression>

#include <utility>

namespace {

template <typename Entry>
void orderBounds(Entry& entry) {
    if (entry.minIntervalMinutes > entry.maxIntervalMinutes)
        std::swap(entry.minIntervalMinutes, entry.maxIntervalMinutes);
}

}  // namespace

namespace TriggerConfigWrite {

QString timeRefusal(const QString& time) {
    // Anchored as a whole, so no trailing line break slips past "$".
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("(?:[01][0-9]|2[0-3]):[0-5][0-9]")));
    if (pattern.match(time).hasMatch())
        return {};
    return QStringLiteral("\"%1\" is not a time of day (HH:mm).").arg(time);
}

QString refusal(const CharacterTriggerConfig& config) {
    for (const TriggerConfig& trigger : config.triggers) {
        // A random rule's schedule is never run nor shown, so the user could
        // not mend a time in it; it is written back as it was read.
        if (trigger.type != TriggerConfig::TriggerType::scheduled)
            continue;
        for (const ScheduleEntry& entry : trigger.schedule)
            if (QString reason = timeRefusal(entry.time); !reason.isEmpty())
                return reason;
    }
    return {};
}

void orderIntervals(CharacterTriggerConfig& config) {
    for (TriggerConfig& trigger : config.triggers)
        orderBounds(trigger);
    for (ConversationConfig& conversation : config.conversations)
        orderBounds(conversation);
}

QString save(CharacterEditorState& state) {
    QString reason = refusal(state.triggerConfig());
    if (!reason.isEmpty())
        return reason;
    orderIntervals(state.triggerConfig());
    state.saveTriggerConfig();
    return {};
}

}  // namespace TriggerConfigWrite
