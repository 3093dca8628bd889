#pragma once

#include "core/cancel_token.h"
#include "llm/model_list_service.h"
#include "ui/kit/rounded_panel.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class ApiKeyWriter;
class FlowLayout;
class LLMProvider;
class ProviderStore;
class QLabel;
class QLineEdit;
class QPushButton;
class SegmentedPicker;

// One provider of the Providers tab: a header that opens an editor of its
// name, type, base URL and API key, with a model-list fetch and deletion.
// Record edits are saved at once; a key is written when typing pauses or
// the field loses focus, and the agents restart once it is stored.
class ProviderRow : public RoundedPanel {
    Q_OBJECT
public:
    // How long typing must rest before a key is written or a base-URL edit
    // restarts the agents.
    static constexpr int editingPauseMs = 1000;

    ProviderRow(LLMProvider* provider, ProviderStore* store, ApiKeyWriter* keyWriter,
                std::function<void()> onAgentsChanged, QWidget* parent = nullptr);
    ~ProviderRow() override;

    LLMProvider* provider() const { return provider_; }
    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    // What the keyring held when last asked or written; shown by the header.
    bool hasKey() const { return hasKey_; }
    const QList<QString>& availableModels() const { return availableModels_; }
    bool isFetchingModels() const { return fetching_; }
    const std::optional<QString>& fetchError() const { return fetchError_; }

private:
    QWidget* header();
    QWidget* expandedContent();
    QWidget* modelList();
    QWidget* labelled(const QString& caption, QWidget* control);
    void providerChanged();
    void showProvider();
    void showKeyStatus();
    void showFetchState();
    void showBaseURLWarning();
    void chooseType(int index);
    void editBaseURL(const QString& url);
    void writeKey();
    void keySettled(const QString& account, const QString& value, bool stored);
    void deleteProvider();
    void clearModels();
    ModelListService::Request request() const;
    QCoro::Task<> loadKey();
    QCoro::Task<> fetchModels();

    LLMProvider* provider_;
    ProviderStore* store_;
    QPointer<ApiKeyWriter> keyWriter_;
    std::function<void()> onAgentsChanged_;
    const QString account_;

    bool expanded_ = false;
    bool hasKey_ = false;
    // Typed since the last write; typed at all.
    bool keyEdited_ = false;
    bool keyTouched_ = false;
    // Why the last write failed, empty when it did not.
    QString keyFailure_;
    bool ownChange_ = false;
    QList<QString> availableModels_;
    bool fetching_ = false;
    std::optional<QString> fetchError_;
    CancelSource fetchCancel_;
    // Dropped first when the row goes, so a fetch ending during that knows.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    QTimer keyPause_;
    QTimer baseURLPause_;

    QLabel* keyStatus_ = nullptr;
    QLabel* typeIcon_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QLabel* typeLabel_ = nullptr;
    QLabel* chevron_ = nullptr;
    QWidget* editor_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    SegmentedPicker* typePicker_ = nullptr;
    QLineEdit* baseURLField_ = nullptr;
    QLabel* baseURLWarning_ = nullptr;
    QLineEdit* keyField_ = nullptr;
    QLabel* keyCaption_ = nullptr;
    QPushButton* fetchButton_ = nullptr;
    QLabel* modelCount_ = nullptr;
    QLabel* fetchErrorLabel_ = nullptr;
    QWidget* models_ = nullptr;
    FlowLayout* chips_ = nullptr;
};
