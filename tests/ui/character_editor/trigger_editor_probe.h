#pragma once

#include "character_editor_fixture.h"
#include "triggers/character_trigger_config.h"
#include "ui/character_editor/interval_pair.h"
#include "ui/character_editor/slider_block.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSlider>
#include <QTest>

#include <random>

// Drives the trigger and conversation sections the way a user would and
// reads back what reached "triggers.json".
class TriggerEditorFixture : public CharacterEditorFixture {
protected:
    // A hand-written file, read by a fresh editor state as on opening.
    void reopenWith(const CharacterTriggerConfig& config) {
        config.save(character->directoryURL());
        reopen();
    }
    void reopen() {
        state = std::make_unique<CharacterEditorState>(character, &store, &providers, [this] { ++agentRestarts; });
    }
    CharacterTriggerConfig onDisk() const { return CharacterTriggerConfig::load(character->directoryURL()); }
    bool fileExists() const { return QFile::exists(characterFile(QStringLiteral("triggers.json"))); }
    void removeFile() { QFile::remove(characterFile(QStringLiteral("triggers.json"))); }

    static QAbstractButton* button(QWidget* root, const QString& text) {
        for (QAbstractButton* candidate : root->findChildren<QAbstractButton*>())
            if (candidate->text() == text)
                return candidate;
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }
    static void click(QWidget* target) {
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton);
    }
    static QSlider* slider(SliderBlock* block) { return block->findChild<QSlider*>(); }
    static QString valueText(SliderBlock* block) { return block->findChild<QLabel*>(QStringLiteral("value"))->text(); }
    static SliderBlock* block(QWidget* root, const char* name) {
        return root->findChild<SliderBlock*>(QLatin1String(name));
    }
    // Texts of the visible labels, for what the user reads.
    static QStringList visibleTexts(QWidget* root) {
        QStringList texts;
        for (const QLabel* label : root->findChildren<QLabel*>())
            if (label->isVisibleTo(root) && !label->text().isEmpty())
                texts << label->text();
        return texts;
    }

    // The value texts at both ends of each named slider below `root`.
    struct Ends {
        const char* name;
        QString atMinimum;
        QString atMaximum;
    };
    static void expectEnds(QWidget* root, std::initializer_list<Ends> cases) {
        for (const Ends& c : cases) {
            SCOPED_TRACE(c.name);
            SliderBlock* target = block(root, c.name);
            slider(target)->triggerAction(QAbstractSlider::SliderToMinimum);
            EXPECT_EQ(valueText(target), c.atMinimum);
            slider(target)->triggerAction(QAbstractSlider::SliderToMaximum);
            EXPECT_EQ(valueText(target), c.atMaximum);
        }
    }

    // Many random moves of both interval sliders, the ends included; after
    // each, the bounds `stored` reads from the working copy must be in order.
    static void shakeIntervals(IntervalPair* pair, const std::function<std::pair<double, double>()>& stored) {
        std::mt19937 random(7);
        QSlider* sliders[] = {slider(block(pair, "minInterval")), slider(block(pair, "maxInterval"))};
        const QAbstractSlider::SliderAction actions[] = {
            QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderSingleStepSub,
            QAbstractSlider::SliderPageStepAdd,   QAbstractSlider::SliderPageStepSub,
            QAbstractSlider::SliderToMinimum,     QAbstractSlider::SliderToMaximum};
        for (int move = 0; move < 300; ++move) {
            QSlider* moved = sliders[random() % 2];
            if (random() % 2)
                moved->triggerAction(actions[random() % std::size(actions)]);
            else
                moved->setValue(moved->minimum() + int(random() % (moved->maximum() - moved->minimum() + 1)));
            const auto [minimum, maximum] = stored();
            ASSERT_LE(minimum, maximum) << "after move " << move;
        }
    }
};
