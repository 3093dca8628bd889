/*
 * Builds one collapsible provider row whose header toggles an editor; each field edit writes
 * straight into the LLMProvider and saves the ProviderStore. Every such write runs with ownChange_
 * set by a scoped rollback, so providerChanged can tell this row's edits from changes made
 * elsewhere and reload the key only for the latter. Key text reaches ApiKeyWriter after a typing
 * pause or on focus loss, and keySettled updates the status and calls onAgentsChanged_ once the
 * keyring reports the key stored. The key load and model fetch run as coroutines that check the
 * row still exists before touching its widgets.
 */
#include "ui/settings/provider_row.h"

#include "llm/llm_http.h"
#include "llm/llm_provider.h"
#include "llm/provider_store.h"
#include "platform/keychain_helper.h"
#include "state/color.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/palette.h"
#include "ui/kit/text_kit.h"
#include "ui/settings/api_key_writer.h"
#include "ui/settings/segmented_picker.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

using TextKit::Tone;
using Type = LLMProvider::ProviderType;

namespace {

// Picker segments follow this order, and a picker index maps back to a type through it in both
// directions, so reordering the list changes which segment selects which type.
const QList<Type> kTypes = {Type::anthropic, Type::azureAnthropic, Type::openAICompatible};

// Per-type look: a theme icon name with a standard-pixmap fallback, the header text, the shorter
// picker segment text and the base-URL placeholder.
struct TypeLook {
    const char* themeIcon;
    QStyle::StandardPixmap fallbackIcon;
    QString headerLabel;
    QString segment;
    QString placeholder;
};

// Header and segment texts differ only for the OpenAI-compatible type; the empty return after the
// switch is reached only for a value outside the three listed cases.
TypeLook look(Type type) {
    switch (type) {
        case Type::anthropic:
            return {"applications-science", QStyle::SP_ComputerIcon, QStringLiteral("Anthropic"),
                    QStringLiteral("Anthropic"), QString::fromLatin1(LLMProvider::anthropicBaseURL)};
        case Type::azureAnthropic:
            return {"weather-overcast", QStyle::SP_DriveNetIcon, QStringLiteral("Azure Anthropic"),
                    QStringLiteral("Azure Anthropic"), QString::fromLatin1(LLMProvider::azureAnthropicBaseURL)};
        case Type::openAICompatible:
            return {"network-server", QStyle::SP_DriveHDIcon, QStringLiteral("OpenAI"), QStringLiteral("OpenAI-compat"),
                    QStringLiteral("http://localhost:11434")};
    }
    return {};
}

// A filled circle with a check mark when a key is stored, else an
// exclamation mark.
QPixmap keyStatusPixmap(bool hasKey, qreal scale) {
    // Drawing uses a 12-unit grid: the pixmap gets size times scale in pixels and that device
    // pixel ratio, so at scale 2 it holds 24 by 24 pixels yet every coordinate below still lies
    // within 0 to 12.
    constexpr int size = 12;
    QPixmap pixmap(QSize(size, size) * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(hasKey ? SystemColor::green : SystemColor::orangeDark);
    painter.drawEllipse(QRectF(0, 0, size, size));
    painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (hasKey) {
        painter.drawPolyline(QPolygonF{{3.2, 6.2}, {5.2, 8.2}, {8.8, 4.0}});
    } else {
        // The exclamation mark is a short vertical stroke above a single point; the round cap of
        // the 1.6-wide pen turns that point into a dot.
        painter.drawLine(QPointF(6, 2.8), QPointF(6, 6.8));
        painter.drawPoint(QPointF(6, 9.0));
    }
    return pixmap;
}

// The header: clickable over its whole area, drawn by its labels.
class HeaderButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    // Painting nothing lets the child labels show through; the button only supplies clicks, the
    // hand cursor and Tab focus across the whole header.
    void paintEvent(QPaintEvent*) override {}
};

}  // namespace

// account_ is taken once from the provider's key reference, and every key load, write and settled
// check below uses that fixed account.
ProviderRow::ProviderRow(LLMProvider* provider, ProviderStore* store, ApiKeyWriter* keyWriter,
                         std::function<void()> onAgentsChanged, QWidget* parent)
    : RoundedPanel(Palette::rowFill, 8, parent),
      provider_(provider),
      store_(store),
      keyWriter_(keyWriter),
      onAgentsChanged_(std::move(onAgentsChanged)),
      account_(provider->apiKeyRef()) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(0);
    // Both builders must run before setExpanded and the show calls, which dereference the widgets
    // they create.
    column->addWidget(header());
    editor_ = expandedContent();
    column->addWidget(editor_);
    // Both pause timers are single-shot and restarted on each keystroke, so each fires once,
    // editingPauseMs after the last edit.
    keyPause_.setSingleShot(true);
    keyPause_.setInterval(editingPauseMs);
    connect(&keyPause_, &QTimer::timeout, this, &ProviderRow::writeKey);
    baseURLPause_.setSingleShot(true);
    baseURLPause_.setInterval(editingPauseMs);
    // The base URL itself is already saved on every keystroke by editBaseURL; this pause only
    // delays restarting the agents.
    connect(&baseURLPause_, &QTimer::timeout, this, [this] { onAgentsChanged_(); });
    connect(provider_, &LLMProvider::changed, this, &ProviderRow::providerChanged);
    connect(keyWriter_, &ApiKeyWriter::settled, this, &ProviderRow::keySettled);
    // The row starts collapsed, the show calls fill the widgets from current state, and loadKey
    // starts a keyring read whose result arrives later.
    setExpanded(false);
    showProvider();
    showKeyStatus();
    showFetchState();
    loadKey();
}

// Resetting alive_ first expires the weak pointer a pending fetchModels holds, so a fetch that
// resumes after this point returns without touching the row.
ProviderRow::~ProviderRow() {
    alive_.reset();
    fetchCancel_.cancel();
}

QWidget* ProviderRow::header() {
    auto* button = new HeaderButton(this);
    button->setObjectName(QStringLiteral("header"));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::TabFocus);
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    keyStatus_ = new QLabel;
    typeIcon_ = new QLabel;
    nameLabel_ = TextKit::label({}, TextKit::font(13, QFont::Medium));
    nameLabel_->setObjectName(QStringLiteral("providerName"));
    nameLabel_->setWordWrap(false);
    typeLabel_ = TextKit::label({}, TextKit::monospaceFont(11), Tone::tertiary);
    typeLabel_->setWordWrap(false);
    chevron_ = TextKit::label({}, TextKit::font(10, QFont::DemiBold), Tone::secondary);
    // The casts give the initializer list a single element type.
    for (QWidget* part : {static_cast<QWidget*>(keyStatus_), static_cast<QWidget*>(typeIcon_),
                          static_cast<QWidget*>(nameLabel_), static_cast<QWidget*>(typeLabel_)})
        row->addWidget(part);
    row->addStretch();
    row->addWidget(chevron_);
    connect(button, &QAbstractButton::clicked, this, [this] { setExpanded(!expanded_); });
    return button;
}

QWidget* ProviderRow::expandedContent() {
    auto* editor = new QWidget(this);
    auto* column = new QVBoxLayout(editor);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(10);
    column->addWidget(FormParts::divider(0.5));

    nameField_ = new QLineEdit;
    nameField_->setObjectName(QStringLiteral("name"));
    nameField_->setPlaceholderText(QStringLiteral("Provider name"));
    nameField_->setFont(TextKit::font(12));
    // textEdited fires only for user edits, never for setText, so showProvider refreshing this
    // field cannot loop back into a save.
    connect(nameField_, &QLineEdit::textEdited, this, [this](const QString& name) {
        const QScopedValueRollback own(ownChange_, true);
        provider_->setName(name);
        store_->save();
    });
    column->addWidget(labelled(QStringLiteral("Name"), nameField_));

    QStringList segments;
    for (Type type : kTypes)
        segments.append(look(type).segment);
    typePicker_ = new SegmentedPicker(segments);
    typePicker_->setObjectName(QStringLiteral("type"));
    connect(typePicker_, &SegmentedPicker::chosen, this, &ProviderRow::chooseType);
    column->addWidget(labelled(QStringLiteral("Type"), typePicker_));

    baseURLField_ = new QLineEdit;
    baseURLField_->setObjectName(QStringLiteral("baseURL"));
    baseURLField_->setFont(TextKit::monospaceFont(11));
    connect(baseURLField_, &QLineEdit::textEdited, this, &ProviderRow::editBaseURL);
    // When focus leaves while a base-URL pause is still pending, the agents restart at once
    // instead of waiting; with no pending pause nothing happens, as the timer already fired or
    // nothing was typed.
    connect(baseURLField_, &QLineEdit::editingFinished, this, [this] {
        if (!baseURLPause_.isActive())
            return;
        baseURLPause_.stop();
        onAgentsChanged_();
    });
    auto* baseURL = new QWidget;
    auto* baseURLColumn = new QVBoxLayout(baseURL);
    baseURLColumn->setContentsMargins(0, 0, 0, 0);
    baseURLColumn->setSpacing(4);
    baseURLColumn->addWidget(baseURLField_);
    // Visibility is set by showBaseURLWarning from the provider's stored URL, not from the field
    // text.
    baseURLWarning_ =
        TextKit::label(QStringLiteral("Plain http to another machine: the API key travels unencrypted. Use https."),
                       TextKit::font(10, QFont::Medium));
    baseURLWarning_->setObjectName(QStringLiteral("baseURLWarning"));
    TextKit::setTextColor(baseURLWarning_, SystemColor::orangeDark);
    baseURLColumn->addWidget(baseURLWarning_);
    column->addWidget(labelled(QStringLiteral("Base URL"), baseURL));

    keyField_ = new QLineEdit;
    keyField_->setObjectName(QStringLiteral("apiKey"));
    keyField_->setEchoMode(QLineEdit::Password);
    keyField_->setPlaceholderText(QStringLiteral("sk-..."));
    keyField_->setFont(TextKit::monospaceFont(11));
    // Each keystroke marks the key unwritten and the field touched for good, so a late loadKey
    // result can no longer overwrite it; the fetch button is refreshed because its enabled state
    // depends on the field being non-empty.
    connect(keyField_, &QLineEdit::textEdited, this, [this] {
        keyEdited_ = true;
        keyTouched_ = true;
        keyPause_.start();
        showFetchState();
    });
    // Focus loss writes at once; writeKey returns early when nothing was typed since the last
    // write, so the timer and this signal together write each edit once.
    connect(keyField_, &QLineEdit::editingFinished, this, &ProviderRow::writeKey);
    auto* key = new QWidget;
    auto* keyColumn = new QVBoxLayout(key);
    keyColumn->setContentsMargins(0, 0, 0, 0);
    keyColumn->setSpacing(4);
    keyColumn->addWidget(keyField_);
    keyCaption_ = TextKit::label({}, TextKit::font(10), Tone::tertiary);
    keyCaption_->setObjectName(QStringLiteral("keyCaption"));
    keyColumn->addWidget(keyCaption_);
    column->addWidget(labelled(QStringLiteral("API Key"), key));

    auto* fetchRow = new QHBoxLayout;
    fetchRow->setSpacing(8);
    fetchButton_ = new QPushButton;
    fetchButton_->setObjectName(QStringLiteral("fetchModels"));
    fetchButton_->setFont(TextKit::font(11, QFont::Medium));
    connect(fetchButton_, &QPushButton::clicked, this, &ProviderRow::fetchModels);
    fetchRow->addWidget(fetchButton_);
    modelCount_ = TextKit::label({}, TextKit::monospaceFont(10), Tone::secondary);
    modelCount_->setObjectName(QStringLiteral("modelCount"));
    fetchRow->addWidget(modelCount_);
    fetchErrorLabel_ = TextKit::label({}, TextKit::font(10));
    fetchErrorLabel_->setObjectName(QStringLiteral("fetchError"));
    fetchErrorLabel_->setWordWrap(false);
    TextKit::setTextColor(fetchErrorLabel_, SystemColor::redDark);
    fetchRow->addWidget(fetchErrorLabel_, 1);
    fetchRow->addStretch();
    auto* remove = new QPushButton(FormParts::icon("user-trash", QStyle::SP_TrashIcon), QString());
    remove->setObjectName(QStringLiteral("delete"));
    remove->setFlat(true);
    remove->setToolTip(QStringLiteral("Delete this provider"));
    remove->setCursor(Qt::PointingHandCursor);
    connect(remove, &QPushButton::clicked, this, &ProviderRow::deleteProvider);
    fetchRow->addWidget(remove);
    column->addLayout(fetchRow);
    column->addWidget(modelList());
    return editor;
}

// Captions have a fixed 70-pixel width and top alignment so controls of different heights line up
// in one column; the control takes all remaining width.
QWidget* ProviderRow::labelled(const QString& caption, QWidget* control) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QLabel* label = TextKit::label(caption, TextKit::font(12, QFont::Medium));
    label->setFixedWidth(70);
    // Level with the first line of the control beside it.
    label->setContentsMargins(0, 4, 0, 0);
    layout->addWidget(label, 0, Qt::AlignTop);
    layout->addWidget(control, 1);
    return row;
}

// Model names are shown as chips in a wrapping flow layout; showFetchState hides the whole block
// while the list is empty.
QWidget* ProviderRow::modelList() {
    models_ = new QWidget;
    auto* column = new QVBoxLayout(models_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(
        TextKit::label(QStringLiteral("Available models:"), TextKit::font(10, QFont::Medium), Tone::secondary));
    auto* strip = new QWidget;
    chips_ = new FlowLayout(strip);
    chips_->setContentsMargins(0, 0, 0, 0);
    chips_->setSpacing(4);
    column->addWidget(strip);
    return models_;
}

// Expanded rows are filled with the accent color at 10% opacity, collapsed ones with the plain row
// fill.
void ProviderRow::setExpanded(bool expanded) {
    expanded_ = expanded;
    editor_->setVisible(expanded);
    chevron_->setText(expanded ? QStringLiteral("▲") : QStringLiteral("▼"));
    setFill(expanded ? Color::withOpacity(Palette::accent(), 0.1) : Palette::rowFill);
}

// Field texts are replaced only when the field lacks focus and differs, so a refresh triggered by
// the user's own typing never resets the text or cursor mid-edit.
void ProviderRow::showProvider() {
    const TypeLook typeLook = look(provider_->providerType());
    nameLabel_->setText(provider_->name());
    typeLabel_->setText(typeLook.headerLabel);
    typeIcon_->setPixmap(FormParts::icon(typeLook.themeIcon, typeLook.fallbackIcon).pixmap(12, 12));
    if (!nameField_->hasFocus() && nameField_->text() != provider_->name())
        nameField_->setText(provider_->name());
    // A type missing from kTypes gives index -1.
    typePicker_->setCurrentIndex(int(kTypes.indexOf(provider_->providerType())));
    if (!baseURLField_->hasFocus() && baseURLField_->text() != provider_->apiBaseURL())
        baseURLField_->setText(provider_->apiBaseURL());
    baseURLField_->setPlaceholderText(typeLook.placeholder);
    showBaseURLWarning();
}

// A change made elsewhere may be a key stored elsewhere, as onboarding does.
void ProviderRow::providerChanged() {
    showProvider();
    // ownChange_ is true only while this row is writing, in which case the keyring was not touched
    // by someone else.
    if (!ownChange_)
        loadKey();
}

// A non-empty keyFailure_ replaces the keyring caption and turns it red; otherwise the caption
// returns to the tertiary tone.
void ProviderRow::showKeyStatus() {
    keyStatus_->setPixmap(keyStatusPixmap(hasKey_, devicePixelRatioF()));
    keyStatus_->setToolTip(hasKey_ ? QStringLiteral("A key is stored") : QStringLiteral("No key stored"));
    const bool failed = !keyFailure_.isEmpty();
    keyCaption_->setText(failed ? keyFailure_ : QStringLiteral("Stored in your desktop keyring (Secret Service)."));
    TextKit::setTextColor(keyCaption_, failed ? SystemColor::redDark : TextKit::toned(this, Tone::tertiary));
}

// Every chip is rebuilt from availableModels_ on each call; the button needs no running fetch and
// non-empty field text, which may not be written yet.
void ProviderRow::showFetchState() {
    fetchButton_->setText(fetching_ ? QStringLiteral("Fetching…") : QStringLiteral("Fetch Models"));
    fetchButton_->setEnabled(!fetching_ && !keyField_->text().isEmpty());
    modelCount_->setText(QStringLiteral("%1 model(s)").arg(availableModels_.size()));
    modelCount_->setVisible(!availableModels_.isEmpty());
    fetchErrorLabel_->setText(fetchError_.value_or(QString()));
    fetchErrorLabel_->setVisible(fetchError_.has_value());
    chips_->clear();
    for (const QString& model : availableModels_) {
        QLabel* chip = TextKit::label(model, TextKit::monospaceFont(9));
        chip->setWordWrap(false);
        chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        chip->setStyleSheet(
            QStringLiteral("QLabel { background: rgba(128,128,128,60); border-radius: 7px;"
                           " padding: 2px 6px; }"));
        chips_->addWidget(chip);
    }
    models_->setVisible(!availableModels_.isEmpty());
}

void ProviderRow::showBaseURLWarning() {
    baseURLWarning_->setVisible(LLMHttp::isPlainHttpToRemoteHost(QUrl(provider_->apiBaseURL().trimmed())));
}

// QList::value yields a default Type for an out-of-range index; models fetched for the old type
// are cleared because they no longer apply.
void ProviderRow::chooseType(int index) {
    const QScopedValueRollback own(ownChange_, true);
    provider_->changeType(kTypes.value(index));
    store_->save();
    clearModels();
}

// The URL is saved on every keystroke and old models cleared, while the agent restart waits for
// the pause.
void ProviderRow::editBaseURL(const QString& url) {
    const QScopedValueRollback own(ownChange_, true);
    provider_->setApiBaseURL(url);
    store_->save();
    clearModels();
    baseURLPause_.start();
}

void ProviderRow::clearModels() {
    availableModels_.clear();
    showFetchState();
}

// Keystrokes are gathered until typing rests or focus leaves; then the
// trimmed text is written, an empty one removing the key.
void ProviderRow::writeKey() {
    // Stopping the timer keeps a pending timeout from writing again right after a focus-loss
    // write; keyWriter_ is a QPointer, so a writer already gone just skips the write.
    keyPause_.stop();
    if (!keyEdited_ || !keyWriter_)
        return;
    keyEdited_ = false;
    keyWriter_->write(account_, keyField_->text().trimmed());
}

// Results for other rows' accounts are ignored. A refused write with empty value means a removal
// failed; with a non-empty value, that no keyring was available.
void ProviderRow::keySettled(const QString& account, const QString& value, bool stored) {
    if (account != account_)
        return;
    // A removal the keyring refused leaves the old key stored and in use.
    keyFailure_ = stored            ? QString()
                  : value.isEmpty() ? QStringLiteral("The keyring did not remove the key — it is still stored")
                                    : QStringLiteral("No keyring available — key not stored");
    // hasKey_ changes only when the keyring confirmed the write, so a failure leaves the previous
    // status shown.
    if (stored)
        hasKey_ = !value.isEmpty();
    showKeyStatus();
    if (!stored)
        return;
    // Emitting changed under ownChange_ lets other listeners refresh while this row's
    // providerChanged skips reloading the key it just wrote.
    const QScopedValueRollback own(ownChange_, true);
    emit provider_->changed();
    onAgentsChanged_();
}

// The key is read once, off the main thread, and kept: painting never asks
// the keyring.
QCoro::Task<> ProviderRow::loadKey() {
    // The QPointer detects a row destroyed during the await, before any member is read.
    QPointer<ProviderRow> self(this);
    const std::optional<QString> key = co_await KeychainHelper::loadAsync(account_);
    // Once the user has typed, the field and the writes know better.
    if (!self || keyTouched_)
        co_return;
    // A missing key and an empty stored key both count as no key.
    hasKey_ = key && !key->isEmpty();
    showKeyStatus();
    keyField_->setText(key.value_or(QString()));
    showFetchState();
}

// The key comes from the field text, trimmed, so a fetch can use a key typed but not yet written.
ModelListService::Request ProviderRow::request() const {
    return {provider_->id(), provider_->providerType(), provider_->apiBaseURL(), keyField_->text().trimmed()};
}

// The fetch asks with the provider as it is now; a result for settings
// that have changed since is dropped.
QCoro::Task<> ProviderRow::fetchModels() {
    // A weak copy of alive_ survives the row; if it has expired after the await, the row is gone
    // and nothing may be touched.
    const std::weak_ptr<bool> alive = alive_;
    const ModelListService::Request asked = request();
    fetching_ = true;
    fetchError_.reset();
    showFetchState();
    std::optional<QList<QString>> models;
    QString error;
    // Only failures reported as ModelListError become an error message; any other exception leaves
    // the coroutine.
    try {
        models = co_await ModelListService::fetchModels(asked, fetchCancel_.token());
    } catch (const ModelListService::ModelListError& failure) {
        error = failure.description();
    }
    if (alive.expired())
        co_return;
    fetching_ = false;
    // If the provider or key changed during the fetch, for instance the base URL was edited,
    // request() no longer equals asked and the result is dropped, though fetching_ is still
    // cleared.
    if (request() == asked) {
        if (models)
            availableModels_ = *models;
        else
            fetchError_ = error;
    }
    showFetchState();
}

void ProviderRow::deleteProvider() {
    // A key typed but not yet written is discarded rather than written for a provider about to be
    // deleted.
    keyPause_.stop();
    keyEdited_ = false;
    // A write still under way must not bring the key back after the store
    // removed it.
    if (keyWriter_ && keyWriter_->isWriting(account_))
        keyWriter_->write(account_, QString());
    store_->deleteProvider(provider_);
    // The agents are restarted after the store has removed the provider.
    onAgentsChanged_();
}

#include "moc_provider_row.cpp"
