#pragma once

#include "core/cancel_token.h"
#include "triggers/character_trigger_config.h"

#include <QDateTime>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcTriggerEngine)

class CallDetector;
class Character;
class CharacterStore;
class AppSettings;

// Makes characters speak without being asked: for each enabled character one
// task per random trigger, one for all its scheduled times and one per
// distinct conversation trigger, and once after launch one task per startup
// greeting.
// A task sleeps until its next firing on the boot-time clock, skips the
// firing while a call is detected (when the user asked for it) or the lid is
// closed, and otherwise calls back into the app. One engine lives for the
// process; the app stops and restarts it with every agent start. Main thread
// only.
class TriggerEngine : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)

public:
    using CharacterConfigs = QList<std::pair<std::shared_ptr<Character>, CharacterTriggerConfig>>;
    // A think cycle of the character with the trigger context; the task waits
    // for it.
    using Callback = std::function<QCoro::Task<>(std::shared_ptr<Character>, QString)>;
    // Participants, context, turn limit, pause between turns in seconds; the
    // task does not wait for the conversation.
    using ConversationCallback = std::function<void(QList<std::shared_ptr<Character>>, QString, qint64, double)>;

    // What the engine waits on and asks; tests replace it.
    struct Environment {
        // True when the time has passed, false when the token was cancelled.
        std::function<QCoro::Task<bool>(std::chrono::milliseconds, CancelToken)> sleep;
        // Uniform over [min, max].
        std::function<double(double, double)> draw;
        std::function<QDateTime()> now;
        std::function<bool()> isLidClosed;
        // True once the app has begun to quit.
        std::function<bool()> isQuitting;
        std::shared_ptr<CallDetector> callDetector;
    };

    static constexpr double firstRandomWaitSeconds[2] = {10, 30};
    static constexpr double firstConversationWaitSeconds[2] = {15, 45};
    // A drawn interval is clamped into this range, in minutes: a zero wait
    // would spin whenever the callback returns at once, and a huge one
    // overflows the clock.
    static constexpr double minimumIntervalMinutes = 1;
    static constexpr double maximumIntervalMinutes = 365.0 * 24 * 60;
    static constexpr double maximumGreetingDelaySeconds = 24 * 60 * 60;
    static constexpr qint64 maximumConversationTurns = 100;
    static constexpr double maximumConversationPauseSeconds = 60;

    static const QString randomContext;
    static const QString startupContext;

    // The machine's own: boot-time sleeps, the system's call detector, the
    // display's lid, the app's quitting.
    static Environment systemEnvironment();

    explicit TriggerEngine(Environment environment, QObject* parent = nullptr);
    ~TriggerEngine() override;

    bool isRunning() const { return isRunning_; }

    // Replaces everything of an earlier start. `characters` holds only
    // enabled characters; greetings are not started here.
    void start(const CharacterConfigs& characters, AppSettings* settings, CharacterStore* characterStore,
               Callback callback, ConversationCallback conversationCallback);
    // Cancels every task and returns at once. A think cycle under way runs
    // to its end; a greeting still waiting for its delay is sent at once.
    void stop();
    void fireStartupGreetings(const CharacterConfigs& characters);

signals:
    void isRunningChanged();

private:
    // What a firing is called in the two logs.
    struct Firing {
        const char* systemPrefix;  // "[RandomTrigger]"
        QString systemSubject;     // " for Zuv", or empty
        QString appSubject;        // "random trigger for Zuv"
    };

    void startRandomTrigger(const std::shared_ptr<Character>& character, const TriggerConfig& trigger);
    // One task for every readable time of the character's scheduled triggers.
    void startSchedule(const std::shared_ptr<Character>& character, const QList<TriggerConfig>& triggers);
    void startConversationTrigger(const ConversationConfig& conversation);

    QCoro::Task<> runRandomTrigger(std::shared_ptr<Character> character, double minMinutes, double maxMinutes,
                                   CancelToken token);
    QCoro::Task<> runSchedule(std::shared_ptr<Character> character, QList<ScheduleEntry> schedule, CancelToken token);
    QCoro::Task<> runConversationTrigger(ConversationConfig conversation, CancelToken token);
    QCoro::Task<> runGreeting(std::shared_ptr<Character> character, double delaySeconds, CancelToken token);

    // Whether the firing may go on: not during a call, not with the lid
    // closed; a skipped firing is logged.
    QCoro::Task<bool> mayFire(Firing firing);
    // "microphone" or "camera" when the user asked to stay quiet while that
    // device is in use and it is.
    QCoro::Task<std::optional<QString>> deviceInUse();
    void startConversation(const ConversationConfig& conversation);
    QCoro::Task<bool> sleep(double seconds, CancelToken token) const;

    Environment environment_;
    bool isRunning_ = false;
    std::unique_ptr<CancelSource> tasks_;
    qsizetype taskCount_ = 0;
    Callback callback_;
    ConversationCallback conversationCallback_;
    QPointer<AppSettings> settings_;
    QPointer<CharacterStore> characterStore_;
};
