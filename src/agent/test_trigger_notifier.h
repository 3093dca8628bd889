#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class Character;

// The character editor's test buttons, as process-wide notifications: the
// editor emits, the app shell acts. Main thread only.
class TestTriggerNotifier : public QObject {
    Q_OBJECT
public:
    static TestTriggerNotifier& shared();

signals:
    // "Test Now": one think cycle of `character` with `context`.
    void testCharacterTrigger(std::shared_ptr<Character> character, QString context);
    // "Test Conversation".
    void testConversationTrigger(QList<std::shared_ptr<Character>> participants, QString context, int maxTurns,
                                 double pauseBetweenTurns);

private:
    TestTriggerNotifier() = default;
};
