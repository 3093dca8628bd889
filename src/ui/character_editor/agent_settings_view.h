#pragma once

#include "ui/character_editor/character_test_triggers.h"
#include "ui/settings/scrolling_tab.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Character;
class CharacterDetailView;
class CharacterRowView;
class CharacterStore;
class ProviderStore;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The Characters tab: the list of characters with their enable switches,
// creation and deletion, and the editor of the selected character below.
// Built each time the tab is shown, so the selection starts empty. The
// "New Character" and "Delete Character" alerts open without blocking and
// are children of the tab, named "newCharacterAlert" and
// "deleteCharacterAlert".
class AgentSettingsView : public ScrollingTab {
    Q_OBJECT
public:
    AgentSettingsView(CharacterStore* store, ProviderStore* providerStore, std::function<void()> onAgentsChanged,
                      CharacterTestTriggers testTriggers = {}, QWidget* parent = nullptr);

    const std::optional<QString>& selectedCharacterID() const { return selectedCharacterID_; }
    // The first character whose name equals the selection exactly.
    std::shared_ptr<Character> selectedCharacter() const;
    CharacterDetailView* editor() const { return editor_; }
    const QList<CharacterRowView*>& rows() const { return rows_; }

private:
    QWidget* charactersCard();
    void showCharacters();
    // Pressing the selected row closes its editor; another row switches to it.
    void toggleSelection(const QString& name);
    void setSelectedCharacterID(const std::optional<QString>& name);
    void showEditor();
    void reloadRowOf(const std::shared_ptr<Character>& character);
    void openNewCharacterAlert();
    void createCharacter(const QString& typedName, QWidget* alert, QLabel* problem);
    void openDeleteConfirmation();
    void deleteSelectedCharacter();

    CharacterStore* store_;
    ProviderStore* providerStore_;
    std::function<void()> onAgentsChanged_;
    CharacterTestTriggers testTriggers_;
    std::optional<QString> selectedCharacterID_;
    QList<CharacterRowView*> rows_;
    CharacterDetailView* editor_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QLabel* empty_ = nullptr;
    QLabel* count_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
};
