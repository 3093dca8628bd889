#include "overlay_state_test.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTest>

namespace {

using ComposeCardModelTest = OverlayStateTest;

TEST_F(ComposeCardModelTest, ComposeRoutesTheMessageThenAnswersEveryListenerInOrder) {
    viewModel.compose()->setMessageRouter([this](const QString& text, const QList<QByteArray>& images) {
        events << QStringLiteral("router:%1:%2").arg(text).arg(images.size());
    });
    QSignalSpy composeShown(viewModel.compose(), &ComposeCardModel::isComposeActiveChanged);
    viewModel.openCompose(recorder("h1"), "Zuv");
    viewModel.openCompose(recorder("h2"), "Mia");
    EXPECT_EQ(composeShown.count(), 1);
    EXPECT_EQ(viewModel.compose()->composeCharacterName(), "Mia");

    viewModel.compose()->submitCompose("T", {"a", "b"});

    EXPECT_EQ(events, (QStringList{"router:T:2", "h1:T", "h2:T"}));
    EXPECT_FALSE(viewModel.compose()->isComposeActive());
    EXPECT_TRUE(viewModel.compose()->composeCharacterName().isEmpty());
    EXPECT_EQ(viewModel.compose()->composeHandlerCount(), 0);
}

TEST_F(ComposeCardModelTest, AListenerThatWentAwayIsNotAnswered) {
    const quint64 gone = viewModel.compose()->addComposeHandler(recorder("gone"));
    viewModel.compose()->addComposeHandler(recorder("stays"));
    viewModel.compose()->removeComposeHandler(gone);
    viewModel.compose()->submitCompose("hi", {});
    EXPECT_EQ(events, QStringList{"stays:hi"});
}

}  // namespace
