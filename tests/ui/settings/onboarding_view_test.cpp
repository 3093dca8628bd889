#include "ui/settings/onboarding_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Recorder {
    QStringList keys;
    int completions = 0;
    int settingsRequests = 0;
};

class Onboarding : public ::testing::Test {
protected:
    Onboarding()
        : view([this] { ++calls.completions; }, [this](const QString& key) { calls.keys.append(key); },
               [this] { ++calls.settingsRequests; }) {}

    QStringList visibleButtons() const {
        QStringList titles;
        for (QPushButton* button : view.findChildren<QPushButton*>())
            if (!button->isHidden())
                titles.append(button->text());
        return titles;
    }

    void click(const QString& title) {
        auto* button = view.findChild<QPushButton*>(title);
        ASSERT_NE(button, nullptr) << title.toStdString();
        button->click();
    }

    void typeKey(const QString& text) { view.findChild<QLineEdit*>(QStringLiteral("apiKeyField"))->setText(text); }

    Recorder calls;
    OnboardingView view;
};

TEST_F(Onboarding, StartsOnWelcomeWithOnlyGetStarted) {
    EXPECT_EQ(view.currentStep(), 0);
    EXPECT_EQ(visibleButtons(), QStringList{QStringLiteral("Get Started →")});
}

struct KeyCase {
    const char* typed;
    const char* button;
    const char* passed;  // nullptr: no callback
};

class OnboardingKeys : public Onboarding, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(OnboardingKeys, PassesOnlyATrimmedNonEmptyKeyFromNext) {
    click(QStringLiteral("Get Started →"));
    ASSERT_EQ(view.currentStep(), 1);
    EXPECT_EQ(visibleButtons(), (QStringList{QStringLiteral("Skip"), QStringLiteral("Next →")}));
    typeKey(QString::fromUtf8(GetParam().typed));
    click(QString::fromUtf8(GetParam().button));
    EXPECT_EQ(view.currentStep(), 2);
    if (GetParam().passed)
        EXPECT_EQ(calls.keys, QStringList{QString::fromUtf8(GetParam().passed)});
    else
        EXPECT_TRUE(calls.keys.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Keys, OnboardingKeys,
                         ::testing::Values(KeyCase{"  sk-ant-123\n", "Next →", "sk-ant-123"},
                                           KeyCase{" \n\t ", "Next →", nullptr},
                                           KeyCase{"sk-ant-123", "Skip", nullptr}));

TEST_F(Onboarding, ReadyStepOpensSettingsAndCompletes) {
    click(QStringLiteral("Get Started →"));
    click(QStringLiteral("Skip"));
    EXPECT_EQ(visibleButtons(), (QStringList{QStringLiteral("Open Settings"), QStringLiteral("Let's go! →")}));
    click(QStringLiteral("Open Settings"));
    click(QStringLiteral("Open Settings"));
    EXPECT_EQ(calls.settingsRequests, 2);
    EXPECT_EQ(view.currentStep(), 2);
    EXPECT_EQ(calls.completions, 0);
    click(QStringLiteral("Let's go! →"));
    EXPECT_EQ(calls.completions, 1);
}

TEST_F(Onboarding, KeyStoreFailureIsShownOnTheReadyStep) {
    click(QStringLiteral("Get Started →"));
    typeKey(QStringLiteral("sk-ant-1"));
    click(QStringLiteral("Next →"));
    view.showKeyStoreFailure(QStringLiteral("No keyring"));
    auto* label = view.findChild<QLabel*>(QStringLiteral("keyFailure"));
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(label->text(), QStringLiteral("No keyring"));
}

}  // namespace
