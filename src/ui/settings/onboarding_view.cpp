#include "ui/settings/onboarding_view.h"

#include "core/local_api_port.h"
#include "state/color.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/palette.h"
#include "ui/kit/text_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

QLabel* textLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    QLabel* label = TextKit::label(text, font);
    label->setParent(parent);
    label->setAlignment(Qt::AlignCenter);
    TextKit::setTextColor(label, color);
    return label;
}

QColor white(double opacity) {
    QColor color(Qt::white);
    color.setAlphaF(opacity);
    return color;
}

// A vertical stack centred between two flexible spaces.
QVBoxLayout* centredColumn(QWidget* page, int spacing) {
    auto* column = new QVBoxLayout(page);
    column->setSpacing(spacing);
    column->setContentsMargins(0, 0, 0, 0);
    return column;
}

constexpr int kStepAnimationMs = 300;
constexpr int kDotAnimationMs = 250;

}  // namespace

OnboardingView::OnboardingView(std::function<void()> onComplete, std::function<void(const QString&)> onAPIKeyProvided,
                               std::function<void()> onOpenSettings, QWidget* parent)
    : QWidget(parent),
      onComplete_(std::move(onComplete)),
      onAPIKeyProvided_(std::move(onAPIKeyProvided)),
      onOpenSettings_(std::move(onOpenSettings)),
      accentColor_(Color::fromHex(Color::defaultAccentHex)),
      bgColor_(Color::fromHex(QStringLiteral("#0A0A0A"))),
      subtleGray_(Color::fromHex(QStringLiteral("#888888"))),
      borderColor_(Color::fromHex(QStringLiteral("#2A2A2A"))) {
    setFixedSize(480, 400);
    auto* root = new QVBoxLayout(this);
    root->setSpacing(0);
    root->setContentsMargins(0, 0, 0, 0);
    auto* stepHost = new QWidget(this);
    steps_ = new QStackedLayout(stepHost);
    steps_->addWidget(welcomeStep());
    steps_->addWidget(apiKeyStep());
    steps_->addWidget(readyStep());
    root->addWidget(stepHost, 1);
    root->addWidget(bottomBar());
    setStep(0);
}

void OnboardingView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), bgColor_);
}

QWidget* OnboardingView::welcomeStep() {
    auto* page = new QWidget(this);
    QVBoxLayout* column = centredColumn(page, 20);
    column->addStretch();
    column->addWidget(
        textLabel(QStringLiteral("✨ Zuv Zeviv UI ✨"), TextKit::font(26, QFont::Bold), accentColor_, page));
    column->addWidget(textLabel(QStringLiteral("Your laptop's notch just got smarter."),
                                TextKit::font(15, QFont::Medium), white(0.9), page));
    auto* features = new QWidget(page);
    auto* featureColumn = new QVBoxLayout(features);
    featureColumn->setSpacing(8);
    featureColumn->setContentsMargins(48, 8, 48, 0);
    featureColumn->addWidget(featureRow(QStringLiteral(
        "Zuv lives in your notch — she can send notifications, chat with you, and keep you company while you work.")));
    column->addWidget(features);
    column->addStretch();
    return page;
}

QWidget* OnboardingView::featureRow(const QString& text) {
    return textLabel(text, TextKit::font(13), white(0.65), this);
}

QWidget* OnboardingView::apiKeyStep() {
    auto* page = new QWidget(this);
    QVBoxLayout* column = centredColumn(page, 18);
    column->addStretch();
    column->addWidget(
        textLabel(QStringLiteral("🔑  Set up your AI provider"), TextKit::font(22, QFont::Bold), Qt::white, page));
    QLabel* prompt = textLabel(QStringLiteral("Paste your Anthropic API key to power Zuv's brain:"), TextKit::font(14),
                               white(0.75), page);
    prompt->setContentsMargins(40, 0, 40, 0);
    column->addWidget(prompt);

    apiKey_ = new QLineEdit(page);
    apiKey_->setObjectName(QStringLiteral("apiKeyField"));
    apiKey_->setEchoMode(QLineEdit::Password);
    apiKey_->setPlaceholderText(QStringLiteral("sk-ant-..."));
    apiKey_->setFont(TextKit::monospaceFont(13, QFont::Normal));
    apiKey_->setStyleSheet(QStringLiteral("QLineEdit { color: white; padding: 10px; border-radius: 8px;"
                                          " background: %1; border: 1px solid %2; }")
                               .arg(Palette::css(white(0.06)), Palette::css(borderColor_)));
    auto* field = new QWidget(page);
    auto* fieldRow = new QHBoxLayout(field);
    fieldRow->setContentsMargins(48, 0, 48, 0);
    fieldRow->addWidget(apiKey_);
    column->addWidget(field);

    auto* notes = new QWidget(page);
    auto* noteColumn = new QVBoxLayout(notes);
    noteColumn->setSpacing(6);
    noteColumn->setContentsMargins(0, 4, 0, 0);
    noteColumn->addWidget(textLabel(QStringLiteral("Don't have one? That's fine — the notch overlay"),
                                    TextKit::font(12), subtleGray_, notes));
    noteColumn->addWidget(
        textLabel(QStringLiteral("and HTTP API work without it."), TextKit::font(12), subtleGray_, notes));
    auto* later = new QLabel(QStringLiteral("You can add keys later in <b>Settings → Providers</b>."), notes);
    later->setTextFormat(Qt::RichText);  // our own fixed text, for the bold tab path
    later->setFont(TextKit::font(12));
    later->setAlignment(Qt::AlignCenter);
    later->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::css(subtleGray_)));
    noteColumn->addWidget(later);
    column->addWidget(notes);
    column->addStretch();
    return page;
}

QWidget* OnboardingView::readyStep() {
    auto* page = new QWidget(this);
    QVBoxLayout* column = centredColumn(page, 20);
    column->addStretch();
    column->addWidget(textLabel(QStringLiteral("🎉  You're all set!"), TextKit::font(24, QFont::Bold), Qt::white, page));
    auto* rows = new QWidget(page);
    auto* rowColumn = new QVBoxLayout(rows);
    rowColumn->setSpacing(14);
    rowColumn->setContentsMargins(48, 4, 48, 0);
    rowColumn->addWidget(shortcutRow(QStringLiteral("Super+Shift+K"), QStringLiteral("Compose a message to Zuv")));
    rowColumn->addWidget(
        shortcutRow(QStringLiteral("HTTP API"), QStringLiteral("curl localhost:%1/overlay").arg(defaultLocalApiPort)));
    rowColumn->addWidget(shortcutRow(QStringLiteral("Tray"), QStringLiteral("Click ✨ for quick actions")));
    column->addWidget(rows);
    keyFailure_ = textLabel(QString(), TextKit::font(12, QFont::Medium), QColor(0xFF, 0x8A, 0x80), page);
    keyFailure_->setObjectName(QStringLiteral("keyFailure"));
    keyFailure_->hide();
    column->addWidget(keyFailure_);
    column->addStretch();
    return page;
}

QWidget* OnboardingView::shortcutRow(const QString& keys, const QString& label) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setSpacing(14);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel* keyLabel = textLabel(keys, TextKit::monospaceFont(12, QFont::DemiBold), accentColor_, row);
    keyLabel->setWordWrap(false);
    // Wide enough for "Super+Shift+K", so the three labels line up.
    keyLabel->setFixedWidth(110);
    keyLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QLabel* text = textLabel(label, TextKit::font(13), white(0.75), row);
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(keyLabel);
    layout->addWidget(text, 1);
    return row;
}

QWidget* OnboardingView::bottomBar() {
    auto* bar = new QWidget(this);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(32, 0, 32, 28);
    layout->setSpacing(8);
    for (int i = 0; i < totalSteps; ++i) {
        auto* dot = new QWidget(bar);
        dot->setFixedSize(7, 7);
        dots_.append(dot);
        layout->addWidget(dot);
    }
    layout->addStretch();
    auto* buttonHost = new QWidget(bar);
    buttons_ = new QHBoxLayout(buttonHost);
    buttons_->setSpacing(12);
    buttons_->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buttonHost);
    dotFade_ = new QVariantAnimation(this);
    dotFade_->setDuration(kDotAnimationMs);
    dotFade_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(dotFade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double progress = value.toDouble();
        for (int i = 0; i < dots_.size(); ++i) {
            const QColor from = i == previousStep_ ? accentColor_ : white(0.2);
            const QColor to = i == currentStep_ ? accentColor_ : white(0.2);
            const QColor mixed = QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * progress,
                                                  from.greenF() + (to.greenF() - from.greenF()) * progress,
                                                  from.blueF() + (to.blueF() - from.blueF()) * progress,
                                                  from.alphaF() + (to.alphaF() - from.alphaF()) * progress);
            dots_[i]->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(Palette::css(mixed)));
        }
    });
    return bar;
}

QPushButton* OnboardingView::primaryButton(const QString& title, std::function<void()> action) {
    auto* button = new QPushButton(title);
    button->setObjectName(title);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(TextKit::font(13, QFont::DemiBold));
    button->setStyleSheet(QStringLiteral("QPushButton { color: black; background: %1; border: none;"
                                         " padding: 8px 20px; border-radius: 15px; }")
                              .arg(Palette::css(accentColor_)));
    connect(button, &QPushButton::clicked, this, std::move(action));
    return button;
}

QPushButton* OnboardingView::secondaryButton(const QString& title, std::function<void()> action) {
    auto* button = new QPushButton(title);
    button->setObjectName(title);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(TextKit::font(13, QFont::Medium));
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; padding: 8px 16px;"
                                         " border: 1px solid %2; border-radius: 15px; }")
                              .arg(Palette::css(white(0.6)), Palette::css(white(0.15))));
    connect(button, &QPushButton::clicked, this, std::move(action));
    return button;
}

void OnboardingView::rebuildButtons() {
    while (QLayoutItem* item = buttons_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    switch (currentStep_) {
        case 0:
            buttons_->addWidget(primaryButton(QStringLiteral("Get Started →"), [this] { setStep(1); }));
            break;
        case 1:
            buttons_->addWidget(secondaryButton(QStringLiteral("Skip"), [this] { setStep(2); }));
            buttons_->addWidget(primaryButton(QStringLiteral("Next →"), [this] { submitKey(); }));
            break;
        case 2:
            buttons_->addWidget(secondaryButton(QStringLiteral("Open Settings"), [this] { onOpenSettings_(); }));
            buttons_->addWidget(primaryButton(QStringLiteral("Let's go! →"), [this] { onComplete_(); }));
            break;
        default:
            break;
    }
}

void OnboardingView::submitKey() {
    const QString key = apiKey_->text().trimmed();
    apiKey_->clear();
    if (!key.isEmpty())
        onAPIKeyProvided_(key);
    setStep(2);
}

void OnboardingView::showKeyStoreFailure(const QString& message) {
    keyFailure_->setText(message);
    keyFailure_->show();
}

void OnboardingView::setStep(int step) {
    previousStep_ = currentStep_;
    currentStep_ = step;
    steps_->setCurrentIndex(step);
    FormParts::fadeIn(steps_->currentWidget(), kStepAnimationMs);
    rebuildButtons();
    dotFade_->stop();
    dotFade_->setStartValue(0.0);
    dotFade_->setEndValue(1.0);
    dotFade_->start();
}

#include "moc_onboarding_view.cpp"
