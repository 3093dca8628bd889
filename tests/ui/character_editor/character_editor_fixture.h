#pragma once

#include "characters/character.h"
#include "characters/character_store.h"
#include "llm/provider_store.h"
#include "support/screenshot.h"
#include "support/temp_home.h"
#include "ui/character_editor/character_editor_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTextDocument>
#include <QWidget>

#include <gtest/gtest.h>

// The editor's parts are drawn at the width they get inside the tab.
inline void renderEditorPart(QWidget* widget, const QString& name) {
    render(widget, name, 720);
}

// What a tool tip shows of `tip`: Qt draws it as markup when it looks like
// markup.
inline QString shownToolTip(const QString& tip) {
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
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
