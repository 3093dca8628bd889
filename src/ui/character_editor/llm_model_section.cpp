/*
 * Builds the provider menu, the model field with its fetch button, error line and chips, and keeps
 * them in step with the character's LLM config in state_. Each choice is written to the config and
 * saved through state_ before the agents are asked to restart. A fetch runs as a coroutine.
 * fetchGeneration_ decides whether its result still applies, and dropModels invalidates it
 * whenever the provider changes. showFetchState redraws the button, spinner, error and chips from
 * fetching_, fetchError_ and availableModels_, so every change to those fields is followed by a
 * call to it.
 */
#include "ui/character_editor/llm_model_section.h"

#include "llm/llm_provider.h"
#include "llm/model_list_service.h"
#include "llm/provider_store.h"
#include "ui/character_editor/character_editor_state.h"
#include "ui/character_editor/choice_menu.h"
#include "ui/character_editor/model_chip_strip.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/palette.h"
#include "ui/kit/section_block.h"
#include "ui/kit/text_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Sets both the drawn pixmap and the fetch button's icon size, so the frame fills the icon
// exactly.
constexpr int kSpinnerSize = 10;

// One frame of the busy indicator: three quarters of a ring, turned.
QIcon spinnerFrame(int angle, const QColor& color, qreal devicePixelRatio) {
    // The pixmap is sized in device pixels. At a ratio of 2 it is 20 by 20, which keeps the
    // 10-point icon sharp.
    QPixmap pixmap(QSize(kSpinnerSize, kSpinnerSize) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap));
    // Qt measures arc angles in sixteenths of a degree and counts positive angles
    // counter-clockwise. Starting at minus the angle turns the arc clockwise as the angle grows.
    // The one-pixel inset keeps the 1.5-wide pen inside the pixmap.
    painter.drawArc(QRectF(1, 1, kSpinnerSize - 2, kSpinnerSize - 2), -angle * 16, 270 * 16);
    return QIcon(pixmap);
}

// Set by fetchOutcome: when error is set, models stays empty because the assignment never ran.
struct FetchOutcome {
    QList<QString> models;
    std::optional<QString> error;
};

// Whatever the failure, it ends as a line of text for the user.
QCoro::Task<FetchOutcome> fetchOutcome(const LLMProvider* provider) {
    FetchOutcome outcome;
    try {
        // Awaited on a line of its own: a co_await inside the braces of the
        // result frees the list too soon under GCC 12.
        outcome.models = co_await ModelListService::fetchModels(provider);
    } catch (const std::exception& failure) {
        // Only std::exception and its subclasses are caught. Their what() text is read as UTF-8.
        outcome.error = QString::fromUtf8(failure.what());
    }
    co_return outcome;
}

}  // namespace

// The menu value for "no provider chosen". chooseProvider turns it into an empty providerID.
const QString LLMModelSection::defaultProviderValue = QStringLiteral("__default__");

// The blocks are built before showProviders and showFetchState run, since both use the menu,
// button, label and chips.
LLMModelSection::LLMModelSection(CharacterEditorState& state, QWidget* parent) : QWidget(parent), state_(&state) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(providerBlock());
    column->addWidget(FormParts::divider(0.5));
    column->addWidget(modelBlock());
    column->addStretch();

    // Single-shot: one restart per pause. editModel restarts it at each keystroke.
    editingPause_.setSingleShot(true);
    editingPause_.setInterval(editingPauseMs);
    connect(&editingPause_, &QTimer::timeout, this, [this] { state_->agentsChanged(); });
    // 80 ms per frame at 30 degrees a step: a full turn takes 12 frames, about a second.
    spinner_.setInterval(80);
    connect(&spinner_, &QTimer::timeout, this, &LLMModelSection::advanceSpinner);
    connect(state.providerStore(), &ProviderStore::providersChanged, this, &LLMModelSection::showProviders);
    showProviders();
    showFetchState();
}

// A model typed just before the editor goes still reaches the agents. The
// field is cut off first: a closing window takes the focus from it while
// the base class is torn down.
LLMModelSection::~LLMModelSection() {
    disconnect(modelField_, nullptr, this, nullptr);
    // state_ is a QPointer, so it is null if the editor state went first; the pending restart is
    // then skipped.
    if (editingPause_.isActive() && state_)
        state_->agentsChanged();
}

QWidget* LLMModelSection::providerBlock() {
    providerMenu_ = new ChoiceMenu;
    providerMenu_->setObjectName(QStringLiteral("provider"));
    connect(providerMenu_, &ChoiceMenu::chosen, this, &LLMModelSection::chooseProvider);
    return SectionBlock::column({TextKit::titleLabel(QStringLiteral("Provider")), providerMenu_});
}

QWidget* LLMModelSection::modelBlock() {
    modelField_ = new QLineEdit;
    modelField_->setObjectName(QStringLiteral("model"));
    modelField_->setFont(TextKit::monospaceFont(12));
    modelField_->setPlaceholderText(QStringLiteral("claude-sonnet-4-20250514"));
    modelField_->setText(selectedModel());
    // textEdited fires only for user typing, not for setText, so chooseModel's setText does not
    // come back here.
    connect(modelField_, &QLineEdit::textEdited, this, &LLMModelSection::editModel);
    // Fires on Return or when the field loses focus, and ends the pause early.
    connect(modelField_, &QLineEdit::editingFinished, this, &LLMModelSection::finishEditing);

    fetchErrorLabel_ = TextKit::label({}, TextKit::font(11));
    fetchErrorLabel_->setObjectName(QStringLiteral("fetchError"));
    fetchErrorLabel_->setWordWrap(false);
    TextKit::setTextColor(fetchErrorLabel_, SystemColor::redDark);

    chips_ = new ModelChipStrip;
    chips_->setObjectName(QStringLiteral("modelChips"));
    connect(chips_, &ModelChipStrip::chosen, this, &LLMModelSection::chooseModel);

    return SectionBlock::column(
        {modelHeader(), modelField_, fetchErrorLabel_, chips_,
         TextKit::helpLabel(QStringLiteral(
             "Leave empty to use a default. Click \"Fetch Models\" to list available models from the provider."))});
}

QWidget* LLMModelSection::modelHeader() {
    fetchButton_ = new QPushButton;
    fetchButton_->setObjectName(QStringLiteral("fetchModels"));
    fetchButton_->setFont(TextKit::font(10, QFont::Medium));
    fetchButton_->setIconSize(QSize(kSpinnerSize, kSpinnerSize));
    fetchButton_->setCursor(Qt::PointingHandCursor);
    connect(fetchButton_, &QPushButton::clicked, this, &LLMModelSection::fetchModelsForSelectedProvider);
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(TextKit::titleLabel(QStringLiteral("Model")));
    row->addStretch();
    row->addWidget(fetchButton_);
    return header;
}

void LLMModelSection::showProviders() {
    // The default entry always comes first, ahead of the store's providers.
    QList<ChoiceMenu::Choice> choices{{QStringLiteral("Default (first available)"), defaultProviderValue}};
    for (const LLMProvider* provider : state_->providerStore()->providers()) {
        choices.append({provider->name(), LLMProvider::idString(provider->id())});
        // A name edited in the Providers tab shows here at once.
        connect(provider, &LLMProvider::changed, this, &LLMModelSection::showProviders, Qt::UniqueConnection);
    }
    const std::optional<QUuid>& chosen = state_->llmConfig().providerID;
    providerMenu_->setChoices(choices, chosen ? LLMProvider::idString(*chosen) : defaultProviderValue);
    const LLMProvider* provider = selectedProvider();
    // Chips belong to one provider. If the selection now resolves to another one, or to none, they
    // go. With no providers and no fetch, both sides are the null QUuid and nothing drops.
    if ((provider ? provider->id() : QUuid()) != modelsProvider_)
        dropModels();
}

void LLMModelSection::showFetchState() {
    // A disabled button keeps a click from starting a second fetch while one runs.
    fetchButton_->setEnabled(!fetching_);
    fetchButton_->setText(fetching_ ? QStringLiteral("Fetching…") : QStringLiteral("Fetch Models"));
    if (fetching_ && !spinner_.isActive()) {
        spinner_.start();
        // Draws the first frame at once instead of leaving the icon empty for 80 ms.
        advanceSpinner();
    } else if (!fetching_) {
        spinner_.stop();
        fetchButton_->setIcon(QIcon());
    }
    fetchErrorLabel_->setText(fetchError_.value_or(QString()));
    fetchErrorLabel_->setVisible(fetchError_.has_value());
    chips_->setModels(availableModels_, selectedModel());
    chips_->setVisible(!availableModels_.isEmpty());
}

void LLMModelSection::advanceSpinner() {
    // Wraps at a full turn: 330 goes to 0.
    spinnerAngle_ = (spinnerAngle_ + 30) % 360;
    fetchButton_->setIcon(
        spinnerFrame(spinnerAngle_, TextKit::toned(this, TextKit::Tone::secondary), devicePixelRatioF()));
}

void LLMModelSection::chooseProvider(const QString& value) {
    std::optional<QUuid> id;
    // Both the default entry and a value that does not parse as a QUuid leave the provider unset.
    if (value != defaultProviderValue && !QUuid(value).isNull())
        id = QUuid(value);
    state_->llmConfig().providerID = id;
    state_->saveLLMConfig();
    // The restart below carries a model still being typed.
    editingPause_.stop();
    // The chips and any fetch under way belong to the old provider.
    dropModels();
    state_->agentsChanged();
}

void LLMModelSection::editModel(const QString& text) {
    // An empty field clears the model, leaving the choice to the provider's default.
    state_->llmConfig().modelID = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    state_->saveLLMConfig();
    chips_->setSelected(text);
    editingPause_.start();
}

void LLMModelSection::finishEditing() {
    // Nothing is pending when the pause already fired or a chip or provider choice stopped it, so
    // focus loss does not restart the agents twice.
    if (!editingPause_.isActive())
        return;
    editingPause_.stop();
    state_->agentsChanged();
}

void LLMModelSection::chooseModel(const QString& model) {
    state_->llmConfig().modelID = model;
    state_->saveLLMConfig();
    modelField_->setText(model);
    chips_->setSelected(model);
    // The restart below covers any typing still waiting on the pause.
    editingPause_.stop();
    state_->agentsChanged();
}

void LLMModelSection::dropModels() {
    // A fetch still in flight sees a different count when it resumes and drops its result.
    ++fetchGeneration_;
    fetching_ = false;
    availableModels_.clear();
    fetchError_.reset();
    showFetchState();
}

// None for the default when there are no providers, and for an id that no
// provider has.
LLMProvider* LLMModelSection::selectedProvider() const {
    const std::optional<QUuid>& id = state_->llmConfig().providerID;
    const QList<LLMProvider*>& providers = state_->providerStore()->providers();
    if (!id)
        return providers.isEmpty() ? nullptr : providers.first();
    return state_->providerStore()->provider(*id);
}

QString LLMModelSection::selectedModel() const {
    return state_->llmConfig().modelID.value_or(QString());
}

QCoro::Task<> LLMModelSection::fetchModelsForSelectedProvider() {
    const LLMProvider* provider = selectedProvider();
    if (!provider)
        co_return;
    // The widget may be destroyed while the fetch is awaited. The QPointer is checked before any
    // member is touched.
    const QPointer<LLMModelSection> self(this);
    const int generation = ++fetchGeneration_;
    modelsProvider_ = provider->id();
    fetching_ = true;
    fetchError_.reset();
    showFetchState();
    const FetchOutcome outcome = co_await fetchOutcome(provider);
    // Example: a fetch starts with count 3, then the provider changes and dropModels raises it to
    // 4. The result arrives for 3 and is discarded.
    if (!self || generation != fetchGeneration_)
        co_return;
    fetching_ = false;
    availableModels_ = outcome.models;
    fetchError_ = outcome.error;
    showFetchState();
}

#include "moc_llm_model_section.cpp"
