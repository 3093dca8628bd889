#include "support/app_launcher.h"
#include "support/wait_until.h"

#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>

namespace {

constexpr QRgb catcherColor = qRgb(40, 90, 160);
// The widest card and a margin around it, at full scale.
constexpr int interactivePanelWidth = 740;

// A plain window filling the screen underneath the panel: a click that the
// panel lets through lands here and is counted.
class ClickCatcher : public QWidget {
public:
    ClickCatcher() {
        setWindowTitle(QStringLiteral("click catcher"));
        setWindowFlags(Qt::FramelessWindowHint);
        QPalette colors = palette();
        colors.setColor(QPalette::Window, QColor(catcherColor));
        setPalette(colors);
        setAutoFillBackground(true);
        setGeometry(QGuiApplication::primaryScreen()->geometry());
    }

    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

struct PanelWindow {
    QRect frame;
    bool overrideRedirect = false;
};

class PanelOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // Shown before any card, so the panel maps above it.
        catcher.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&catcher));
        ASSERT_TRUE(app.start()) << app.output().constData();
    }

    QRect screen() const { return QGuiApplication::primaryScreen()->geometry(); }

    QString run(const QString& program, const QStringList& arguments) const {
        const AppLauncher::Run result = app.command(program, arguments);
        return result.exitCode == 0 ? QString::fromUtf8(result.out) : QString();
    }

    // The mapped top-level window the app titles "Zuv Zeviv", as the X
    // server sees it.
    std::optional<PanelWindow> findPanel() const {
        const QString ids = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                            QStringLiteral("--name"), QStringLiteral("^Zuv Zeviv$")});
        const QStringList found = ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (found.size() != 1)
            return std::nullopt;
        const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), found.first()});
        const auto field = [&](const QString& name) {
            const QRegularExpressionMatch match =
                QRegularExpression(QStringLiteral("%1:\\s*(\\S+)").arg(QRegularExpression::escape(name))).match(info);
            return match.captured(1);
        };
        PanelWindow panel;
        panel.frame = QRect(field(QStringLiteral("Absolute upper-left X")).toInt(),
                            field(QStringLiteral("Absolute upper-left Y")).toInt(),
                            field(QStringLiteral("Width")).toInt(), field(QStringLiteral("Height")).toInt());
        panel.overrideRedirect = field(QStringLiteral("Override Redirect State")) == QStringLiteral("yes");
        return panel;
    }

    std::optional<PanelWindow> waitForPanel() const {
        std::optional<PanelWindow> panel;
        const bool found = waitUntil(
            [&] {
                panel = findPanel();
                return panel.has_value();
            },
            8000);
        return found ? panel : std::nullopt;
    }

    static QImage grab(const QRect& area) {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .toImage();
    }

    // Answer buttons and the free-text row are plates a shade lighter than
    // the card: runs of such rows down the middle column of the panel, as
    // wide as the plate reaches along a row just inside its top edge.
    static QList<QRect> plates(const QRect& panel) {
        const QImage image = grab(panel);
        const auto isPlate = [&](int x, int y) {
            const QRgb pixel = image.pixel(x, y);
            return qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel) && qRed(pixel) >= 4 &&
                   qRed(pixel) <= 40;
        };
        const int column = image.width() / 2;
        QList<QRect> found;
        for (int y = 0; y < image.height();) {
            int end = y;
            while (end < image.height() && isPlate(column, end))
                ++end;
            if (end - y >= 16) {
                int left = column;
                int right = column;
                while (left > 0 && isPlate(left - 1, y + 2))
                    --left;
                while (right + 1 < image.width() && isPlate(right + 1, y + 2))
                    ++right;
                found.append(QRect(panel.x() + left, panel.y() + y, right - left + 1, end - y));
            }
            y = end + 1;
        }
        return found;
    }

    bool click(const QPoint& point) const {
        return app.command(QStringLiteral("xdotool"),
                           {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                            QStringLiteral("click"), QStringLiteral("1")})
                   .exitCode == 0;
    }

    // Clicks inside the painted card, not beside it, where a panel that took
    // clicks would swallow them; true when the window underneath got it.
    bool clickOnCardReachesBehind() {
        const int before = catcher.presses;
        const QPoint onCard(screenCentreX(), screen().y() + 24);
        return waitUntil([&] { return grab(QRect(onCard, QSize(1, 1))).pixel(0, 0) != catcherColor; }, 5000) &&
               click(onCard) && waitUntil([&] { return catcher.presses > before; }, 3000);
    }

    int screenCentreX() const { return screen().x() + screen().width() / 2; }

    void expectTopCentred(const PanelWindow& panel) const {
        EXPECT_TRUE(panel.overrideRedirect);
        EXPECT_EQ(panel.frame.top(), screen().top());
        EXPECT_NEAR(panel.frame.x() + panel.frame.width() / 2.0, screenCentreX(), 1.0)
            << panel.frame.x() << " " << panel.frame.width();
    }

    ClickCatcher catcher;
    AppLauncher app;
};

TEST_F(PanelOnScreen, OneWayCardHangsFromTheTopCentreAndLetsClicksThrough) {
    ASSERT_EQ(app.zuv({QStringLiteral("notify"), QStringLiteral("Build finished")}).exitCode, 0);
    const std::optional<PanelWindow> panel = waitForPanel();
    ASSERT_TRUE(panel);
    expectTopCentred(*panel);
    EXPECT_TRUE(clickOnCardReachesBehind());
}

TEST_F(PanelOnScreen, OpenChatTakesTheClickOnAProposedAnswer) {
    const std::unique_ptr<QProcess> ask(app.startZuv({QStringLiteral("ask"), QStringLiteral("Deploy now?"),
                                                      QStringLiteral("--answers"), QStringLiteral("Ship,Wait")}));
    // The panel shrinks around the chat card once it is clickable; the
    // answers appear after the question has typed itself out and slide in,
    // so they are clicked once two looks in a row find them in one place.
    std::optional<PanelWindow> panel;
    QList<QRect> found;
    QList<QRect> previous;
    ASSERT_TRUE(waitUntil(
        [&] {
            previous = std::exchange(found, QList<QRect>());
            panel = findPanel();
            found = panel && panel->frame.width() == interactivePanelWidth ? plates(panel->frame) : QList<QRect>();
            return found.size() >= 3 && found == previous;
        },
        10000))
        << found.size() << " plates in a panel " << (panel ? panel->frame.width() : 0) << " wide";
    expectTopCentred(*panel);
    // The card itself hangs in the middle of the screen, not only its panel.
    EXPECT_NEAR(found[0].x() + found[0].width() / 2.0, screenCentreX(), 1.0) << found[0].x() << " " << found[0].width();

    ASSERT_TRUE(click(found[1].center()));
    ASSERT_TRUE(ask->waitForFinished(5000));
    EXPECT_EQ(ask->readAllStandardOutput().trimmed(), QByteArray("Wait"));
    EXPECT_EQ(catcher.presses, 0);

    // Once the chat is answered the panel lets clicks through again.
    ASSERT_EQ(app.zuv({QStringLiteral("notify"), QStringLiteral("Deploying")}).exitCode, 0);
    EXPECT_TRUE(clickOnCardReachesBehind());
}

}  // namespace
