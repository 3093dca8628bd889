#pragma once

#include "characters/character.h"
#include "characters/character_store.h"
#include "llm/provider_store.h"
#include "support/temp_home.h"
#include "ui/character_editor/character_editor_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

// Renders a widget offscreen; saved under ZUV_SCREENSHOT_DIR when it is set,
// for a look by eye.
inline void renderEditorPart(QWidget* widget, const QString& name) {
    widget->resize(720, widget->sizeHint().height());
    widget->show();
    QCoreApplication::processEvents();
    const QImage image = widget->grab().toImage();
    EXPECT_FALSE(image.isNull());
    const QString dir = qEnvironmentVariable("ZUV_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// Real stores in a temporary home, with one character to edit and a count
// of agent restarts.
class CharacterEditorFixture : public ::testing::Test {
protected:
    CharacterEditorFixture() {
        character = store.createCharacter(QStringLiteral("Amy"));
        state = std::make_unique<CharacterEditorState>(character, &store, &providers, [this] { ++agentRestarts; });
    }

    QString characterFile(const QString& name) const { return QDir(character->directoryURL()).filePath(name); }
    QByteArray readCharacterFile(const QString& name) const {
        QFile file(characterFile(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TempHome home;
    CharacterStore store;
    ProviderStore providers;
    std::shared_ptr<Character> character;
    int agentRestarts = 0;
    std::unique_ptr<CharacterEditorState> state;
};
