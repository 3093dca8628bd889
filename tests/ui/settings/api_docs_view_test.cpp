/*
 * Checks the API reference view in several ways. The copied markdown is compared against a golden
 * file, with the default port swapped for the expected one. The test also checks the base URL
 * label, the Copy button's timed "Copied!" state, and the captions inside each endpoint card. The
 * port shown is the configured one until the shared server listens, and the server's own port
 * after that. Because the server starts once per test program, the first two tests depend on
 * running in the order written.
 */
#include "ui/settings/api_docs_view.h"

#include "api/local_overlay_api_server.h"
#include "state/app_settings.h"
#include "support/temp_home.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// An unreadable file yields an empty string, which the first test rejects before comparing
// anything.
QString golden() {
    QFile file(QStringLiteral(ZUV_SETTINGS_TEST_DIR "/api_reference.md"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The golden reference names the default port.
QString goldenFor(quint16 port) {
    return golden().replace(QStringLiteral("47037"), QString::number(port));
}

class APIReference : public ::testing::Test {
protected:
    QString baseURL() const { return view.findChild<QLabel*>(QStringLiteral("baseURL"))->text(); }

    QString copy() {
        // Clearing first means a click that copies nothing yields an empty string, not leftover
        // text.
        QApplication::clipboard()->clear();
        view.findChild<QPushButton*>(QStringLiteral("copyReference"))->click();
        return QApplication::clipboard()->text();
    }

    TempHome home;
    AppSettings settings;
    APIDocsView view{&settings};
};

// The server of a test program starts once, so these run in order: first
// before it listens, then while it does.
TEST_F(APIReference, BeforeTheServerListensTheConfiguredPortIsShown) {
    ASSERT_FALSE(LocalOverlayAPIServer::shared().isListening());
    ASSERT_FALSE(golden().isEmpty());
    // The golden file's line count is pinned, so a truncated or extended file is caught even if
    // the view matches it.
    EXPECT_EQ(golden().split(QLatin1Char('\n')).size(), 141);
    EXPECT_EQ(copy(), golden());
    EXPECT_EQ(baseURL(), QStringLiteral("http://127.0.0.1:47037"));

    // The view shows the new configured port once shown, while the server is still not listening.
    settings.setApiPort(47100);
    view.show();
    EXPECT_EQ(baseURL(), QStringLiteral("http://127.0.0.1:47100"));
    EXPECT_EQ(copy(), goldenFor(47100));
}

TEST_F(APIReference, ThePortFollowsTheServer) {
    ASSERT_EQ(LocalOverlayAPIServer::shared().start(0, {}), std::nullopt);
    const quint16 port = LocalOverlayAPIServer::shared().port();
    // A bound port equal to the default would let the check pass without showing the server's port
    // was used.
    ASSERT_NE(port, 47037);
    // The configured 47100 is set so the test can show it is ignored once the server listens.
    settings.setApiPort(47100);
    view.show();
    EXPECT_EQ(baseURL(), QStringLiteral("http://127.0.0.1:%1").arg(port));
    EXPECT_EQ(copy(), goldenFor(port));
    const auto labels = view.findChildren<QLabel*>();
    // Some label must show the health response with the live port filled in.
    const bool healthShowsPort = std::any_of(labels.begin(), labels.end(), [port](const QLabel* label) {
        return label->text() == QStringLiteral(R"({"status": "ok", "port": %1})").arg(port);
    });
    EXPECT_TRUE(healthShowsPort);
}

TEST_F(APIReference, CopyShowsCopiedForAWhile) {
    auto* button = view.findChild<QPushButton*>(QStringLiteral("copyReference"));
    EXPECT_EQ(button->text(), QStringLiteral("Copy"));
    button->click();
    EXPECT_TRUE(view.copied());
    EXPECT_EQ(button->text(), QStringLiteral("Copied!"));
    // The "Copied!" state must clear within 5000 ms, after which the label reverts.
    EXPECT_TRUE(waitUntil([this] { return !view.copied(); }, 5000));
    EXPECT_EQ(button->text(), QStringLiteral("Copy"));
}

TEST_F(APIReference, CardsHoldTheirBlocks) {
    // Only the two POST endpoints that take a body show a "Request body" caption, while every card
    // shows "Response".
    const QStringList withBody = {QStringLiteral("endpoint POST /overlay"), QStringLiteral("endpoint POST /chat")};
    for (const QString& name : {QStringLiteral("endpoint GET /health"), QStringLiteral("endpoint POST /overlay"),
                                QStringLiteral("endpoint POST /chat"), QStringLiteral("endpoint GET /listen"),
                                QStringLiteral("endpoint POST /collapse"), QStringLiteral("endpoint POST /clear")}) {
        auto* card = view.findChild<QWidget*>(name);
        ASSERT_NE(card, nullptr) << name.toStdString();
        QStringList captions;
        for (const QLabel* label : card->findChildren<QLabel*>())
            if (label->text() == QLatin1String("Request body") || label->text() == QLatin1String("Response"))
                captions.append(label->text());
        EXPECT_EQ(captions.contains(QStringLiteral("Request body")), withBody.contains(name)) << name.toStdString();
        EXPECT_TRUE(captions.contains(QStringLiteral("Response"))) << name.toStdString();
    }
}

}  // namespace
