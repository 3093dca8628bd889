/*
 * Runs each character's triggers as cancellable coroutines: random ones at drawn intervals,
 * scheduled ones at times of day, and conversation ones that gather their participants and hand
 * them to the conversation callback. start() stops any earlier run and launches the coroutines,
 * all tied to the token of tasks_. stop() and the destructor cancel that source. Each firing first
 * passes mayFire(), which holds it back while the microphone or camera is in use (as the settings
 * allow) or the lid is closed. Time, randomness, sleeping, lid and quit state come from an
 * Environment; systemEnvironment() builds the real one.
 */
#include "triggers/trigger_engine.h"

#include "characters/character.h"
#include "characters/character_store.h"
#include "core/sleep.h"
#include "platform/call_detector.h"
#include "platform/display_state_monitor.h"
#include "platform/linux_call_detector.h"
#include "state/app_settings.h"
#include "state/in_app_log.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSet>

#include <cmath>

Q_LOGGING_CATEGORY(lcTriggerEngine, "com.zuv-notch-ui.TriggerEngine")

const QString TriggerEngine::randomContext = QStringLiteral("random — you felt like saying something spontaneously");
const QString TriggerEngine::startupContext = QStringLiteral("app just started — say hello to your user!");

namespace {

const InAppLog appLog(QStringLiteral("Trigger"));

// `value` within [low, high]; NaN reads as `low`.
double clamped(double value, double low, double high) {
    // std::clamp would pass NaN through unchanged, so NaN is mapped to low first: clamped(NaN, 0,
    // 60) is 0, and clamped(90, 0, 60) is 60.
    return std::isnan(value) ? low : std::clamp(value, low, high);
}

bool isValidInterval(double minMinutes, double maxMinutes) {
    // Rejects NaN, infinities, a negative minimum and reversed bounds; a minimum equal to the
    // maximum is allowed and gives a fixed interval.
    return std::isfinite(minMinutes) && std::isfinite(maxMinutes) && minMinutes >= 0 && minMinutes <= maxMinutes;
}

// The entry's first time of day after `after`.
QDateTime nextOccurrence(const ScheduleEntry& entry, const QDateTime& after) {
    // The seconds are rounded to whole milliseconds before they are added: 90.0004 s becomes 90000
    // ms.
    return after.addMSecs(std::llround(entry.secondsUntilNext(after) * 1000));
}

QString minutesText(double minutes) {
    // One decimal place: 12.34 reads "12.3".
    return QString::asprintf("%.1f", minutes);
}

QString participantList(const ConversationConfig& conversation) {
    // Names Ann and Bo read "Ann & Bo" in the logs.
    return conversation.participantNames.join(QStringLiteral(" & "));
}

}  // namespace

TriggerEngine::Environment TriggerEngine::systemEnvironment() {
    // The shared flag, set on aboutToQuit, lets isQuitting() report shutdown before
    // QCoreApplication::closingDown() turns true. Without an app instance, only closingDown()
    // counts.
    auto quitting = std::make_shared<bool>(false);
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [quitting] { *quitting = true; });
    return {
        [](std::chrono::milliseconds duration, CancelToken token) {
            // Waits run on SleepClock::BootTime; a false result ends the calling trigger loop.
            return sleepFor(duration, std::move(token), SleepClock::BootTime);
        },
        [](double low, double high) { return low + (high - low) * QRandomGenerator::global()->generateDouble(); },
        [] { return QDateTime::currentDateTime(); },
        [] { return DisplayStateMonitor::isLidClosed(); },
        [quitting] { return *quitting || QCoreApplication::closingDown(); },
        std::make_shared<LinuxCallDetector>(),
    };
}

TriggerEngine::TriggerEngine(Environment environment, QObject* parent)
    : QObject(parent), environment_(std::move(environment)), tasks_(std::make_unique<CancelSource>()) {
}

TriggerEngine::~TriggerEngine() {
    // Cancels every trigger coroutine; each one holds a QPointer to the engine and stops once it
    // sees the cancel or the engine gone.
    tasks_->cancel();
}

void TriggerEngine::start(const CharacterConfigs& characters, AppSettings* settings, CharacterStore* characterStore,
                          Callback callback, ConversationCallback conversationCallback) {
    // Stops first, so coroutines from an earlier start() never run beside the new ones, and
    // taskCount_ counts from zero.
    stop();
    callback_ = std::move(callback);
    conversationCallback_ = std::move(conversationCallback);
    settings_ = settings;
    characterStore_ = characterStore;
    isRunning_ = true;
    emit isRunningChanged();
    // A conversation listed under more than one character with the same id is started once, not
    // once per listing.
    QSet<QUuid> seenConversations;
    for (const auto& [character, config] : characters) {
        for (const TriggerConfig& trigger : config.triggers) {
            if (trigger.type == TriggerConfig::TriggerType::random)
                startRandomTrigger(character, trigger);
        }
        // Called for every character; it starts nothing when the character has no readable
        // scheduled entry.
        startSchedule(character, config.triggers);
        for (const ConversationConfig& conversation : config.conversations) {
            if (seenConversations.contains(conversation.id))
                continue;
            seenConversations.insert(conversation.id);
            startConversationTrigger(conversation);
        }
    }
    // The count is of triggers, not coroutines: all the scheduled triggers of a character share
    // one coroutine, yet each one adds one to the count.
    qCInfo(lcTriggerEngine, "Started %lld trigger(s)", qlonglong(taskCount_));
    appLog(LogEntry::Level::info, QStringLiteral("Started %1 trigger(s)").arg(taskCount_));
}

void TriggerEngine::stop() {
    // Swapped first: a greeting woken by the cancel must see the new state.
    const std::unique_ptr<CancelSource> running = std::exchange(tasks_, std::make_unique<CancelSource>());
    taskCount_ = 0;
    // callback_ is kept, so a greeting woken by the cancel still sends through it. Conversation
    // triggers that reach startConversation() find no store and return.
    conversationCallback_ = nullptr;
    characterStore_ = nullptr;
    const bool wasRunning = std::exchange(isRunning_, false);
    running->cancel();
    // Emits only on a real change, so calling stop() on a stopped engine emits nothing.
    if (wasRunning)
        emit isRunningChanged();
    qCInfo(lcTriggerEngine, "All triggers stopped");
    appLog(LogEntry::Level::info, QStringLiteral("All triggers stopped"));
}

void TriggerEngine::fireStartupGreetings(const CharacterConfigs& characters) {
    for (const auto& [character, config] : characters) {
        if (!config.startupGreeting)
            continue;
        // The delay is bounded to [0, maximumGreetingDelaySeconds], with NaN read as no delay.
        // Greetings use the current token of tasks_, so stop() or a later start() cuts their delay
        // short; they do not add to taskCount_.
        runGreeting(character, clamped(config.startupGreetingDelay, 0, maximumGreetingDelaySeconds), tasks_->token());
    }
}

void TriggerEngine::startRandomTrigger(const std::shared_ptr<Character>& character, const TriggerConfig& trigger) {
    // An invalid interval drops this trigger alone; it is logged as an error and is not counted.
    if (!isValidInterval(trigger.minIntervalMinutes, trigger.maxIntervalMinutes)) {
        appLog(LogEntry::Level::error,
               QStringLiteral("Trigger for %1 skipped: invalid interval").arg(character->name()));
        return;
    }
    ++taskCount_;
    runRandomTrigger(character, trigger.minIntervalMinutes, trigger.maxIntervalMinutes, tasks_->token());
}

void TriggerEngine::startSchedule(const std::shared_ptr<Character>& character, const QList<TriggerConfig>& triggers) {
    QList<ScheduleEntry> schedule;
    for (const TriggerConfig& trigger : triggers) {
        if (trigger.type != TriggerConfig::TriggerType::scheduled)
            continue;
        // The entries of all the character's scheduled triggers merge into one list, served by a
        // single runSchedule coroutine.
        ++taskCount_;
        for (const ScheduleEntry& entry : trigger.schedule) {
            // An unreadable time is dropped by itself; the trigger's other entries still run.
            if (entry.isReadable()) {
                schedule.append(entry);
                continue;
            }
            appLog(LogEntry::Level::error,
                   QStringLiteral("Schedule entry '%1' for %2 ignored: not HH:mm").arg(entry.time, character->name()));
        }
    }
    // With no readable entry no coroutine starts, even though the triggers were counted.
    if (!schedule.isEmpty())
        runSchedule(character, std::move(schedule), tasks_->token());
}

void TriggerEngine::startConversationTrigger(const ConversationConfig& conversation) {
    if (!isValidInterval(conversation.minIntervalMinutes, conversation.maxIntervalMinutes)) {
        appLog(LogEntry::Level::error,
               QStringLiteral("Trigger for %1 skipped: invalid interval").arg(participantList(conversation)));
        return;
    }
    ++taskCount_;
    runConversationTrigger(conversation, tasks_->token());
}

QCoro::Task<bool> TriggerEngine::sleep(double seconds, CancelToken token) const {
    // A negative number of seconds waits zero; the seconds become whole milliseconds: 1.5 minutes
    // times 60 is 90 s, which is 90000 ms.
    return environment_.sleep(std::chrono::milliseconds(std::llround(std::max(seconds, 0.0) * 1000)), std::move(token));
}

QCoro::Task<> TriggerEngine::runRandomTrigger(std::shared_ptr<Character> character, double minMinutes,
                                              double maxMinutes, CancelToken token) {
    // The coroutine may resume after the engine is deleted, so it keeps a QPointer and its own
    // copy of the environment, and checks self after each await before touching members.
    QPointer<TriggerEngine> self(this);
    const Environment environment = environment_;
    const auto [firstLow, firstHigh] = firstRandomWaitSeconds;
    // The first wait is drawn from firstRandomWaitSeconds; each later one comes from the trigger's
    // own interval.
    if (!co_await sleep(environment.draw(firstLow, firstHigh), token) || !self)
        co_return;
    for (;;) {
        // Each interval is drawn anew and bounded to [minimumIntervalMinutes,
        // maximumIntervalMinutes]; a draw of 12.3 minutes inside those bounds sleeps 738 s.
        const double minutes =
            clamped(environment.draw(minMinutes, maxMinutes), minimumIntervalMinutes, maximumIntervalMinutes);
        qCInfo(lcTriggerEngine, "[RandomTrigger] Next fire for %s in %.*f min", qUtf8Printable(character->name()), 1,
               minutes);
        appLog(LogEntry::Level::debug,
               QStringLiteral("⏱ Random trigger for %1 in %2 min").arg(character->name(), minutesText(minutes)));
        // After the first await, members are reached only through self, since this may no longer
        // point to a live engine.
        if (!co_await self->sleep(minutes * 60, token) || !self)
            co_return;
        const Firing firing{"[RandomTrigger]", QStringLiteral(" for ") + character->name(),
                            QStringLiteral("random trigger for ") + character->name()};
        // The cancel is checked again after mayFire(), whose device queries take time, so a
        // trigger stopped in the meantime does not fire.
        if (co_await self->mayFire(firing) && self && !token.isCancelled()) {
            appLog(LogEntry::Level::info, QStringLiteral("🎲 Random trigger fired for %1").arg(character->name()));
            // The callback is copied before it is awaited, so a start() that replaces callback_
            // during the call does not destroy the function that is running.
            if (const Callback callback = self->callback_)
                co_await callback(character, randomContext);
        }
        // The loop ends only on a cancel or on the engine's deletion; a suppressed firing just
        // waits for the next interval.
        if (!self || token.isCancelled())
            co_return;
    }
}

QCoro::Task<> TriggerEngine::runSchedule(std::shared_ptr<Character> character, QList<ScheduleEntry> schedule,
                                         CancelToken token) {
    QPointer<TriggerEngine> self(this);
    const Environment environment = environment_;
    // When each time is next due. One wait at a time, for the nearest, so a
    // schedule of any length holds one timer.
    QList<QDateTime> due;
    // Each due time is counted from the moment of start: entries 08:00 and 20:00 started at 12:00
    // are due at 20:00 today and 08:00 tomorrow.
    for (const ScheduleEntry& entry : schedule)
        due.append(nextOccurrence(entry, environment.now()));
    while (self && !token.isCancelled()) {
        // The earliest due entry goes next; between equal times, min_element picks the first in
        // list order.
        const qsizetype next = std::min_element(due.cbegin(), due.cend()) - due.cbegin();
        const ScheduleEntry& entry = schedule[next];
        // A time that came while an earlier one was thinking is due at once.
        const double seconds = std::max<qint64>(environment.now().msecsTo(due[next]), 0) / 1000.0;
        qCInfo(lcTriggerEngine, "[ScheduledTrigger] %s — next '%s' in %.*f min", qUtf8Printable(character->name()),
               qUtf8Printable(entry.time), 1, seconds / 60);
        appLog(LogEntry::Level::debug, QStringLiteral("⏱ Scheduled trigger for %1 (%2) in %3 min")
                                           .arg(character->name(), entry.time, minutesText(seconds / 60)));
        if (!co_await self->sleep(seconds, token) || !self)
            co_return;
        const Firing firing{"[ScheduledTrigger]", QStringLiteral(" for ") + character->name(),
                            QStringLiteral("scheduled trigger for %1 (%2)").arg(character->name(), entry.time)};
        if (co_await self->mayFire(firing) && self && !token.isCancelled()) {
            appLog(LogEntry::Level::info,
                   QStringLiteral("📅 Scheduled trigger fired for %1: %2").arg(character->name(), entry.context));
            if (const Callback callback = self->callback_)
                co_await callback(character, entry.context);
        }
        // After the time it was due, so a clock set back during the wait
        // cannot bring it round again today; and after now, so waking from a
        // long suspend fires it once, not once for every day missed.
        due[next] = nextOccurrence(entry, std::max(due[next], environment.now()));
    }
}

QCoro::Task<> TriggerEngine::runConversationTrigger(ConversationConfig conversation, CancelToken token) {
    QPointer<TriggerEngine> self(this);
    const Environment environment = environment_;
    const QString names = participantList(conversation);
    const auto [firstLow, firstHigh] = firstConversationWaitSeconds;
    if (!co_await sleep(environment.draw(firstLow, firstHigh), token) || !self)
        co_return;
    for (;;) {
        const double minutes =
            clamped(environment.draw(conversation.minIntervalMinutes, conversation.maxIntervalMinutes),
                    minimumIntervalMinutes, maximumIntervalMinutes);
        qCInfo(lcTriggerEngine, "[ConversationTrigger] Next '%s' in %.*f min", qUtf8Printable(names), 1, minutes);
        appLog(LogEntry::Level::debug,
               QStringLiteral("⏱ Conversation trigger (%1) in %2 min").arg(names, minutesText(minutes)));
        if (!co_await self->sleep(minutes * 60, token) || !self)
            co_return;
        // No subject for the system log, so its suppression line reads "[ConversationTrigger]
        // Suppressed — lid closed".
        const Firing firing{"[ConversationTrigger]", QString(), QStringLiteral("conversation trigger (%1)").arg(names)};
        if (co_await self->mayFire(firing) && self && !token.isCancelled())
            self->startConversation(conversation);
        if (!self || token.isCancelled())
            co_return;
    }
}

void TriggerEngine::startConversation(const ConversationConfig& conversation) {
    // characterStore_ is null after stop(), so a trigger that resumes during stop() starts
    // nothing.
    if (!characterStore_)
        return;
    const QString names = participantList(conversation);
    QList<std::shared_ptr<Character>> participants;
    // Names are resolved when the trigger fires, not at start(); a name the store does not resolve
    // is skipped without a log line.
    for (const QString& name : conversation.participantNames) {
        if (std::shared_ptr<Character> character = characterStore_->character(name))
            participants.append(character);
    }
    // A three-name conversation with one unknown name still runs with the other two; with only one
    // found, it is logged and dropped.
    if (participants.size() < 2) {
        qCCritical(lcTriggerEngine, "[ConversationTrigger] Not enough participants found for '%s' — need 2+, got %lld",
                   qUtf8Printable(names), qlonglong(participants.size()));
        return;
    }
    appLog(LogEntry::Level::info, QStringLiteral("💬 Conversation trigger fired: %1").arg(names));
    // The turn count is bounded to [0, maximumConversationTurns] and the pause to [0,
    // maximumConversationPauseSeconds], with a NaN pause read as 0; -3 turns becomes 0.
    if (conversationCallback_)
        conversationCallback_(participants, conversation.contextTemplate,
                              std::clamp<qint64>(conversation.maxTurns, 0, maximumConversationTurns),
                              clamped(conversation.pauseBetweenTurns, 0, maximumConversationPauseSeconds));
}

QCoro::Task<> TriggerEngine::runGreeting(std::shared_ptr<Character> character, double delaySeconds, CancelToken token) {
    QPointer<TriggerEngine> self(this);
    const Environment environment = environment_;
    // Stopping the engine cuts the delay short; the greeting then goes out
    // at once through the callback of that moment.
    if (delaySeconds > 0)
        co_await sleep(delaySeconds, token);
    else
        co_await sleepFor(std::chrono::milliseconds(0));  // in its own turn, after the caller
    // Only app shutdown or the engine's deletion stops the greeting here; a cancelled token does
    // not.
    if (!self || environment.isQuitting())
        co_return;
    if (const Callback callback = self->callback_)
        co_await callback(character, startupContext);
}

QCoro::Task<bool> TriggerEngine::mayFire(Firing firing) {
    QPointer<TriggerEngine> self(this);
    const Environment environment = environment_;
    // The device queries come first; the lid is read only when no device is in use.
    const std::optional<QString> device = co_await deviceInUse();
    if (!self)
        co_return false;
    // A device in use is logged as a warning, while a closed lid further down is logged only as
    // info.
    if (device) {
        qCInfo(lcTriggerEngine, "%s Suppressed%s — %s in use (likely on a call)", firing.systemPrefix,
               qUtf8Printable(firing.systemSubject), qUtf8Printable(*device));
        appLog(LogEntry::Level::warning, QStringLiteral("🔇 Suppressed %1 — %2 in use").arg(firing.appSubject, *device));
        co_return false;
    }
    if (environment.isLidClosed()) {
        qCInfo(lcTriggerEngine, "%s Suppressed%s — lid closed", firing.systemPrefix,
               qUtf8Printable(firing.systemSubject));
        appLog(LogEntry::Level::info, QStringLiteral("💤 Suppressed %1 — lid closed").arg(firing.appSubject));
        co_return false;
    }
    co_return true;
}

QCoro::Task<std::optional<QString>> TriggerEngine::deviceInUse() {
    // A QPointer, since the settings may be destroyed while the detector is asked. With no
    // settings or no detector, no device is reported, so the firing goes ahead.
    QPointer<AppSettings> settings = settings_;
    const std::shared_ptr<CallDetector> detector = environment_.callDetector;
    if (!settings || !detector)
        co_return std::nullopt;
    // The microphone is asked only when its switch is on, and the camera only when the microphone
    // was not in use; the first device found is the one reported.
    if (settings->suppressOnMicActive() && co_await detector->isMicrophoneInUse())
        co_return QStringLiteral("microphone");
    // Read anew: the switch may have changed while the microphone was asked.
    if (settings && settings->suppressOnCameraActive() && co_await detector->isCameraInUse())
        co_return QStringLiteral("camera");
    co_return std::nullopt;
}

#include "moc_trigger_engine.cpp"
