#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class CharacterEditorState;
class ChoiceMenu;
class LLMProvider;
class ModelChipStrip;
class QLabel;
class QLineEdit;
class QPushButton;

// The character's provider and model, written to "llm.json" as chosen.
// A typed model is written at every keystroke but restarts the agents only
// once typing rests or the field loses focus; the provider and the model
// chips restart them at once. "Fetch Models" offers the chosen provider's
// model ids as chips.
class LLMModelSection : public QWidget {
    Q_OBJECT
public:
    // How long typing must rest before the agents restart.
    static constexpr int editingPauseMs = 1000;
    static const QString defaultProviderValue;

    explicit LLMModelSection(CharacterEditorState& state, QWidget* parent = nullptr);
    ~LLMModelSection() override;

    const QList<QString>& availableModels() const { return availableModels_; }
    bool isFetchingModels() const { return fetching_; }

    QCoro::Task<> fetchModelsForSelectedProvider();

private:
    QWidget* providerBlock();
    QWidget* modelBlock();
    QWidget* modelHeader();
    void showProviders();
    void showFetchState();
    void chooseProvider(const QString& value);
    void editModel(const QString& text);
    void chooseModel(const QString& model);
    void finishEditing();
    // Forgets the chips, the error and any fetch under way, whose result no
    // longer fits.
    void dropModels();
    LLMProvider* selectedProvider() const;
    QString selectedModel() const;
    void advanceSpinner();

    QPointer<CharacterEditorState> state_;
    QList<QString> availableModels_;
    std::optional<QString> fetchError_;
    bool fetching_ = false;
    // Counts fetches and dropped results: a fetch's result lands only while
    // the count is still the one it started with.
    int fetchGeneration_ = 0;
    // The provider the chips or the fetch under way belong to.
    QUuid modelsProvider_;
    QTimer editingPause_;
    QTimer spinner_;
    int spinnerAngle_ = 0;

    ChoiceMenu* providerMenu_ = nullptr;
    QPushButton* fetchButton_ = nullptr;
    QLineEdit* modelField_ = nullptr;
    QLabel* fetchErrorLabel_ = nullptr;
    ModelChipStrip* chips_ = nullptr;
};
