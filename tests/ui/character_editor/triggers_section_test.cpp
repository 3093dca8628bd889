/*
 * Tests the triggers section of the character editor against the triggers.json it writes and the
 * agent restarts it causes. Rule cards, schedule rows, switches and sliders edit a working copy
 * held in the editor state. Some controls write that copy at once, others wait for Save Triggers,
 * and among the controls exercised only the active switch and Save restart the agents. Any
 * unreadable schedule time blocks every write and is reported in the refusal label and the field's
 * tool tip until it is corrected. Tests drive the widgets as a user would, then read the file
 * back.
 */
#include "trigger_editor_probe.h"

#include "ui/character_editor/schedule_row.h"
#include "ui/character_editor/trigger_rule_card.h"
#include "ui/character_editor/triggers_section.h"
#include "ui/kit/settings_section.h"
#include "ui/kit/toggle_switch.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

using TriggerType = TriggerConfig::TriggerType;

// Fixed ids let tests find each rule in the saved file whatever its position.
const QUuid kRandomId = QUuid::fromString(QStringLiteral("{11111111-1111-1111-1111-111111111111}"));
const QUuid kScheduledId = QUuid::fromString(QStringLiteral("{22222222-2222-2222-2222-222222222222}"));

// A random rule and a scheduled rule with one time.
CharacterTriggerConfig twoRules() {
    CharacterTriggerConfig config;
    // Fields run id, type, minimum and maximum interval in minutes, then schedule; the scheduled
    // rule's one time is 08:30 with context coffee.
    config.triggers = {
        {kRandomId, TriggerType::random, 30, 90, {}},
        {kScheduledId, TriggerType::scheduled, 45, 180, {{QUuid::createUuid(), "08:30", "coffee"}}},
    };
    return config;
}

class TriggersSectionTest : public TriggerEditorFixture {
protected:
    TriggersSection& open() {
        section = std::make_unique<TriggersSection>(*state);
        section->show();
        return *section;
    }
    ToggleSwitch* toggle(const char* name) const { return section->findChild<ToggleSwitch*>(QLatin1String(name)); }
    QLineEdit* field(const char* name) const { return section->findChild<QLineEdit*>(QLatin1String(name)); }
    QString refusal() const { return section->findChild<QLabel*>(QStringLiteral("refusal"))->text(); }
    // value() yields nullptr past the end, so a missing card reads as null instead of indexing out
    // of range.
    TriggerRuleCard* card(int index) const { return section->findChildren<TriggerRuleCard*>().value(index); }
    // setText does not emit textEdited, so it is emitted by hand to reach handlers that listen for
    // user edits.
    void type(QLineEdit* target, const QString& text) {
        target->setText(text);
        emit target->textEdited(text);
    }

    std::unique_ptr<TriggersSection> section;
};

TEST_F(TriggersSectionTest, ACharacterWithoutFileIsActiveWithoutGreetingOrRules) {
    open();
    // With no file, the character counts as active and the greeting as off, which keeps the delay
    // slider hidden.
    EXPECT_TRUE(toggle("active")->isChecked());
    EXPECT_FALSE(toggle("greeting")->isChecked());
    EXPECT_FALSE(block(section.get(), "delay")->isVisibleTo(section.get()));
    const QStringList texts = visibleTexts(section.get());
    EXPECT_TRUE(texts.contains("No triggers configured. Add a random or scheduled trigger below."));
    EXPECT_TRUE(texts.contains("When active, this character's triggers and conversations run."));
}

// Which controls write at once and which restart the agents.
TEST_F(TriggersSectionTest, EachControlWritesAndRestartsAsItsRuleSays) {
    struct Case {
        const char* control;
        std::function<void()> act;
        bool writes;
        int restarts;
    };
    // Switches, the delay slider and both removals write at once. Adding rules, moving interval
    // sliders and editing a time or context only change the working copy. Save writes even when
    // nothing has changed.
    const Case cases[] = {
        {"Character active", [this] { click(toggle("active")); }, true, 1},
        {"Startup greeting", [this] { click(toggle("greeting")); }, true, 0},
        {"delay slider", [this] { slider(block(section.get(), "delay"))->setValue(12); }, true, 0},
        {"Random", [this] { click(button(section.get(), "Random")); }, false, 0},
        {"Scheduled", [this] { click(button(section.get(), "Scheduled")); }, false, 0},
        {"rule delete", [this] { click(card(0)->findChild<QAbstractButton*>("deleteRule")); }, true, 0},
        {"interval slider", [this] { slider(block(section.get(), "minInterval"))->setValue(4); }, false, 0},
        {"Add Time", [this] { click(button(section.get(), "Add Time")); }, false, 0},
        {"time field", [this] { type(field("time"), "07:15"); }, false, 0},
        {"context field", [this] { type(field("context"), "tea"); }, false, 0},
        {"time remove", [this] { click(section->findChild<ScheduleRow*>()->findChild<QAbstractButton*>()); }, true, 0},
        {"Save Triggers, nothing changed", [this] { click(button(section.get(), "Save Triggers")); }, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // Each case starts from the two-rule file, then removes it, so only a write made by the
        // act brings the file back.
        reopenWith(twoRules());
        open();
        removeFile();
        agentRestarts = 0;
        c.act();
        EXPECT_EQ(fileExists(), c.writes);
        EXPECT_EQ(agentRestarts, c.restarts);
    }
}

TEST_F(TriggersSectionTest, CharacterActiveWritesTheFlagAndTellsTheList) {
    open();
    // The character list learns the new flag through enabledChanged, emitted once with false.
    QSignalSpy told(state.get(), &CharacterEditorState::enabledChanged);
    click(toggle("active"));
    EXPECT_FALSE(onDisk().enabled);
    ASSERT_EQ(told.size(), 1);
    EXPECT_FALSE(told.first().first().toBool());
}

TEST_F(TriggersSectionTest, TheSwitchFollowsTheListWithoutWriting) {
    open();
    // adoptEnabled moves the switch without writing or restarting; the greeting click then writes
    // enabled as false.
    state->adoptEnabled(false);
    EXPECT_FALSE(toggle("active")->isChecked());
    EXPECT_FALSE(fileExists());
    EXPECT_EQ(agentRestarts, 0);
    // The next write from the editor keeps the list's value.
    click(toggle("greeting"));
    EXPECT_FALSE(onDisk().enabled);
}

// A random rule may carry a schedule it never runs; the editor neither shows
// those times nor lets them stop a write, and writes them back as read.
TEST_F(TriggersSectionTest, ARandomRulesStoredScheduleNeitherBlocksNorChanges) {
    // Both times would be refused on a scheduled rule. On the random rule they are not shown, so
    // the one row that appears belongs to the scheduled rule.
    const QList<ScheduleEntry> ignored = {{QUuid::createUuid(), "9:5", "never shown"},
                                          {QUuid::createUuid(), "25:00", ""}};
    CharacterTriggerConfig config = twoRules();
    config.triggers[0].schedule = ignored;
    const std::pair<const char*, std::function<void()>> writes[] = {
        {"Character active", [this] { click(toggle("active")); }},
        {"Save Triggers", [this] { click(button(section.get(), "Save Triggers")); }},
    };
    for (const auto& [control, act] : writes) {
        SCOPED_TRACE(control);
        reopenWith(config);
        open();
        EXPECT_EQ(section->findChildren<ScheduleRow*>().size(), 1);
        agentRestarts = 0;
        act();
        EXPECT_EQ(refusal(), "");
        EXPECT_EQ(agentRestarts, 1);
        const CharacterTriggerConfig saved = onDisk();
        EXPECT_EQ(saved.triggers[0].schedule, ignored);
        // The saved flag matches the switch, whether the active click turned it off or Save left
        // it on.
        EXPECT_EQ(saved.enabled, toggle("active")->isChecked());
    }
}

TEST_F(TriggersSectionTest, RandomAddsAnUnsavedRuleUntilSave) {
    open();
    click(button(section.get(), "Random"));
    ASSERT_NE(card(0), nullptr);
    const QStringList texts = visibleTexts(card(0));
    EXPECT_TRUE(texts.contains("Random"));
    // A new random rule starts at 45 to 180 minutes and appears without any write.
    EXPECT_TRUE(texts.contains("45 min"));
    EXPECT_TRUE(texts.contains("180 min"));
    EXPECT_FALSE(
        visibleTexts(section.get()).contains("No triggers configured. Add a random or scheduled trigger below."));
    EXPECT_TRUE(onDisk().triggers.isEmpty());

    click(button(section.get(), "Save Triggers"));
    ASSERT_EQ(onDisk().triggers.size(), 1);
    const TriggerConfig saved = onDisk().triggers.first();
    EXPECT_EQ(saved.type, TriggerType::random);
    EXPECT_EQ(saved.minIntervalMinutes, 45);
    EXPECT_EQ(saved.maxIntervalMinutes, 180);
    EXPECT_EQ(agentRestarts, 1);
}

TEST_F(TriggersSectionTest, AnotherCharacterBeforeSaveDropsTheNewRule) {
    open();
    click(button(section.get(), "Random"));
    // The section is destroyed before the state it refers to is replaced, as switching characters
    // does. The new state reads the file, which never got the rule.
    section.reset();
    reopen();
    EXPECT_TRUE(onDisk().triggers.isEmpty());
    EXPECT_TRUE(state->triggerConfig().triggers.isEmpty());
}

TEST_F(TriggersSectionTest, ScheduledRuleTakesTimesFromNineOClock) {
    open();
    click(button(section.get(), "Scheduled"));
    EXPECT_TRUE(visibleTexts(card(0)).contains("Scheduled"));
    EXPECT_TRUE(visibleTexts(card(0)).contains("No schedule entries. Add a time below."));
    click(button(section.get(), "Add Time"));
    EXPECT_FALSE(visibleTexts(card(0)).contains("No schedule entries. Add a time below."));
    // A new time starts at 09:00 with an empty context.
    EXPECT_EQ(field("time")->text(), "09:00");
    EXPECT_EQ(field("context")->text(), "");
    type(field("context"), "morning greeting");
    click(button(section.get(), "Save Triggers"));
    const QList<ScheduleEntry> schedule = onDisk().triggers.value(0).schedule;
    ASSERT_EQ(schedule.size(), 1);
    EXPECT_EQ(schedule.first().time, "09:00");
    EXPECT_EQ(schedule.first().context, "morning greeting");
}

TEST_F(TriggersSectionTest, RemovalsWritePendingEditsWithoutRestart) {
    reopenWith(twoRules());
    open();
    // When the first card, kRandomId, is deleted, two edits are still pending: the unsaved Random
    // rule and the context typed into the scheduled rule's time.
    click(button(section.get(), "Random"));
    type(field("context"), "espresso");
    click(card(0)->findChild<QAbstractButton*>("deleteRule"));
    // The deletion wrote everything pending: the scheduled rule with espresso, then the new rule,
    // appended after it with its 45-minute minimum.
    CharacterTriggerConfig saved = onDisk();
    ASSERT_EQ(saved.triggers.size(), 2);
    EXPECT_EQ(saved.triggers[0].id, kScheduledId);
    EXPECT_EQ(saved.triggers[0].schedule.value(0).context, "espresso");
    EXPECT_EQ(saved.triggers[1].minIntervalMinutes, 45);

    // Removing the only time writes an empty schedule and brings back the empty-schedule text;
    // none of these writes restart the agents.
    click(section->findChild<ScheduleRow*>()->findChild<QAbstractButton*>());
    EXPECT_TRUE(onDisk().triggers[0].schedule.isEmpty());
    EXPECT_TRUE(visibleTexts(section.get()).contains("No schedule entries. Add a time below."));
    EXPECT_EQ(agentRestarts, 0);
}

TEST_F(TriggersSectionTest, GreetingOffHidesTheDelayAndKeepsIt) {
    open();
    SliderBlock* delay = block(section.get(), "delay");
    click(toggle("greeting"));
    // Turning the greeting on shows the delay, and each delay move writes.
    EXPECT_TRUE(delay->isVisibleTo(section.get()));
    slider(delay)->setValue(42);
    EXPECT_EQ(onDisk().startupGreetingDelay, 42);
    click(toggle("greeting"));
    EXPECT_FALSE(delay->isVisibleTo(section.get()));
    // Turning it off writes the flag but keeps the stored delay, so turning it back on shows 42s
    // again.
    EXPECT_FALSE(onDisk().startupGreeting);
    EXPECT_EQ(onDisk().startupGreetingDelay, 42);
    click(toggle("greeting"));
    EXPECT_TRUE(delay->isVisibleTo(section.get()));
    EXPECT_EQ(valueText(delay), "42s");
}

TEST_F(TriggersSectionTest, SliderEndsReadTheirBounds) {
    reopenWith(twoRules());
    open();
    // Order matters: moving maxInterval to its minimum drags minInterval down to 5, and that
    // minimum is still in place when the step below is taken.
    expectEnds(section.get(),
               {{"delay", "0s", "300s"}, {"minInterval", "5 min", "360 min"}, {"maxInterval", "5 min", "360 min"}});
    // The last move of the maximum carried the minimum down to 5; a step is 5 minutes.
    slider(block(section.get(), "minInterval"))->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(valueText(block(section.get(), "minInterval")), "10 min");
}

TEST_F(TriggersSectionTest, NoSliderMovesLeaveAMinimumAboveItsMaximum) {
    reopenWith(twoRules());
    open();
    // The check reads the editor state's first rule after every move, not the file, so an
    // out-of-order pair in the working copy fails at once.
    shakeIntervals(section->findChild<IntervalPair*>(), [this] {
        const TriggerConfig& rule = state->triggerConfig().triggers.first();
        return std::pair(rule.minIntervalMinutes, rule.maxIntervalMinutes);
    });
    click(button(section.get(), "Save Triggers"));
    const TriggerConfig saved = onDisk().triggers.first();
    EXPECT_LE(saved.minIntervalMinutes, saved.maxIntervalMinutes);
}

TEST_F(TriggersSectionTest, HandEditedIntervalsAreShownAsStoredAndMendedOnWrite) {
    CharacterTriggerConfig config;
    // These are bounds outside the slider range, reversed bounds and a negative delay, as a
    // hand-edited file might hold.
    config.triggers = {{kRandomId, TriggerType::random, 2, 1e300, {}},
                       {kScheduledId, TriggerType::random, 300, 100, {}}};
    config.startupGreeting = true;
    config.startupGreetingDelay = -3.7;
    reopenWith(config);
    open();
    EXPECT_EQ(valueText(block(card(0), "minInterval")), "2 min");
    // Out-of-range values are shown as stored rather than clamped to the slider's 5 to 360 range.
    EXPECT_EQ(valueText(block(card(0), "maxInterval")), "1e+300 min");
    EXPECT_EQ(valueText(block(section.get(), "delay")), "-3s");
    // Bounds the wrong way round are swapped, so no write stores them.
    EXPECT_EQ(valueText(block(card(1), "minInterval")), "100 min");
    EXPECT_EQ(valueText(block(card(1), "maxInterval")), "300 min");

    slider(block(card(0), "maxInterval"))->triggerAction(QAbstractSlider::SliderSingleStepSub);
    // Stepping down from 1e300 starts at the slider's 360 maximum, so one 5-minute step gives 355;
    // the untouched minimum of 2 is saved as it is.
    EXPECT_EQ(valueText(block(card(0), "maxInterval")), "355 min");
    click(button(section.get(), "Save Triggers"));
    const CharacterTriggerConfig saved = onDisk();
    EXPECT_EQ(saved.triggers[0].minIntervalMinutes, 2);
    EXPECT_EQ(saved.triggers[0].maxIntervalMinutes, 355);
    EXPECT_EQ(saved.triggers[1].minIntervalMinutes, 100);
    EXPECT_EQ(saved.triggers[1].maxIntervalMinutes, 300);
}

TEST_F(TriggersSectionTest, OnlyTimesOfDayAreSaved) {
    struct Case {
        QString time;
        bool valid;
    };
    // Valid means two-digit hours from 00 to 23, a colon, and two-digit minutes from 00 to 59.
    // Single digits, out-of-range values, other separators and any extra characters are refused.
    const Case cases[] = {{"09:00", true},     {"23:59", true},     {"00:00", true},  {"24:00", false},
                          {"9:00", false},     {"09:60", false},    {"ab", false},    {"", false},
                          {"9:5", false},      {"09:00\n", false},  {"09-00", false}, {"\u0661\u0669:00", false},
                          {"<b>09:00", false}, {"09:00 & x", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time.toStdString());
        reopenWith(twoRules());
        open();
        removeFile();
        agentRestarts = 0;
        // field("time") is the scheduled rule's only time, so each case edits that one row.
        type(field("time"), c.time);
        EXPECT_EQ(section->findChild<ScheduleRow*>()->isMarked(), !c.valid);
        click(button(section.get(), "Save Triggers"));
        EXPECT_EQ(fileExists(), c.valid);
        EXPECT_EQ(agentRestarts, c.valid ? 1 : 0);
        // The refusal label and the field's tool tip both carry this reason, with the typed text
        // quoted.
        const QString reason = QStringLiteral("\"%1\" is not a time of day (HH:mm).").arg(c.time);
        EXPECT_EQ(refusal(), c.valid ? QString() : reason);
        EXPECT_EQ(shownToolTip(field("time")->toolTip()), c.valid ? QString() : reason);
    }
}

TEST_F(TriggersSectionTest, EveryWriteWaitsWhileATimeIsUnreadable) {
    reopenWith(twoRules());
    open();
    removeFile();
    type(field("time"), "9:5");
    QSignalSpy told(state.get(), &CharacterEditorState::enabledChanged);

    // Greeting, rule deletion and the active switch each try to write while 9:5 is pending, and
    // each is refused.
    click(toggle("greeting"));
    click(card(0)->findChild<QAbstractButton*>("deleteRule"));
    click(toggle("active"));
    EXPECT_FALSE(fileExists());
    EXPECT_EQ(refusal(), "\"9:5\" is not a time of day (HH:mm).");
    // The flag the list shares stays as it is in the file.
    EXPECT_TRUE(toggle("active")->isChecked());
    // Since the refused write never happened, no enabledChanged is emitted and the switch stays
    // checked.
    EXPECT_TRUE(told.isEmpty());
    EXPECT_EQ(agentRestarts, 0);

    type(field("time"), "09:05");
    // Once the time reads, Save also writes the edits made during the refusal: the greeting on and
    // the random rule gone.
    click(button(section.get(), "Save Triggers"));
    const CharacterTriggerConfig saved = onDisk();
    EXPECT_TRUE(saved.startupGreeting);
    ASSERT_EQ(saved.triggers.size(), 1);
    EXPECT_EQ(saved.triggers[0].schedule[0].time, "09:05");
    EXPECT_EQ(refusal(), "");
}

TEST_F(TriggersSectionTest, AStoredUnreadableTimeIsMarkedAndItsRemovalWritten) {
    CharacterTriggerConfig config = twoRules();
    // A time loaded from the file is checked too, so the row is marked on opening.
    config.triggers[1].schedule[0].time = "8:30";
    reopenWith(config);
    open();
    EXPECT_TRUE(section->findChild<ScheduleRow*>()->isMarked());
    // Removing the bad row is a write that succeeds and clears the refusal.
    click(section->findChild<ScheduleRow*>()->findChild<QAbstractButton*>());
    EXPECT_TRUE(onDisk().triggers[1].schedule.isEmpty());
    EXPECT_EQ(refusal(), "");
}

TEST_F(TriggersSectionTest, Screenshot) {
    CharacterTriggerConfig config = twoRules();
    config.startupGreeting = true;
    config.startupGreetingDelay = 8;
    // The extra unreadable time makes Save refuse, so the shot shows the marked row and the
    // refusal.
    config.triggers[1].schedule.append({QUuid::createUuid(), "9:5", "evening recap"});
    reopenWith(config);
    open();
    click(button(section.get(), "Save Triggers"));
    // In its card, as the editor shows it.
    SettingsSection card(QStringLiteral("TRIGGERS"));
    // release hands the section to the card's layout, which reparents it so the card deletes it.
    card.content()->addWidget(section.release());
    renderEditorPart(&card, QStringLiteral("triggers_section"));
}

}  // namespace
