#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QVariantAnimation;

// The first-run window's content: welcome, API key, ready. Steps only move
// forward; completing the last one is the way out besides quitting.
class OnboardingView : public QWidget {
    Q_OBJECT
public:
    OnboardingView(std::function<void()> onComplete, std::function<void(const QString&)> onAPIKeyProvided,
                   std::function<void()> onOpenSettings, QWidget* parent = nullptr);

    int currentStep() const { return currentStep_; }
    static constexpr int totalSteps = 3;

    // Shown on the ready step when the keyring refused the key.
    void showKeyStoreFailure(const QString& message);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* welcomeStep();
    QWidget* apiKeyStep();
    QWidget* readyStep();
    QWidget* bottomBar();
    QWidget* featureRow(const QString& text);
    QWidget* shortcutRow(const QString& keys, const QString& label);
    QPushButton* primaryButton(const QString& title, std::function<void()> action);
    QPushButton* secondaryButton(const QString& title, std::function<void()> action);
    void setStep(int step);
    void submitKey();
    void rebuildButtons();

    std::function<void()> onComplete_;
    std::function<void(const QString&)> onAPIKeyProvided_;
    std::function<void()> onOpenSettings_;
    int currentStep_ = 0;
    int previousStep_ = -1;
    const QColor accentColor_;
    const QColor bgColor_;
    const QColor subtleGray_;
    const QColor borderColor_;

    QStackedLayout* steps_ = nullptr;
    QLineEdit* apiKey_ = nullptr;
    QLabel* keyFailure_ = nullptr;
    QList<QWidget*> dots_;
    QHBoxLayout* buttons_ = nullptr;
    QVariantAnimation* dotFade_ = nullptr;
};
