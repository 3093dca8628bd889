#include "ui/settings/overlay_settings_view.h"

#include "state/color.h"
#include "support/wait_until.h"
#include "ui/kit/color_row.h"
#include "ui/kit/toggle_switch.h"
#include "ui/settings/settings_tab_fixture.h"
#include "ui/settings/whole_number_field.h"

#include <QApplication>
#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

namespace {

class OverlayTab : public SettingsTabFixture {
protected:
    template <typename T>
    T* find(const char* name) {
        T* widget = tab.findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QSlider* slider(const char* name) { return find<QWidget>(name)->findChild<QSlider*>(); }
    QString shownValue(const char* name) {
        return find<QWidget>(name)->findChild<QLabel*>(QStringLiteral("value"))->text();
    }
    QString endpointLine() { return find<QLabel>("apiEndpoint")->text(); }

    OverlaySettingsView tab{&settings};
};

TEST_F(OverlayTab, ShowsTheDefaults) {
    const struct {
        const char* slider;
        const char* shown;
    } cases[] = {{"appearanceDuration", "6s"},  {"textSpeed", "28 ms"},    {"notchOffset", "38 pt"},
                 {"horizontalOffset", "0 pt"},  {"cornerRadius", "20 pt"}, {"borderWidth", "1.5 pt"},
                 {"notchVisualWidth", "185 pt"}};
    for (const auto& c : cases)
        EXPECT_EQ(shownValue(c.slider), QLatin1String(c.shown)) << c.slider;
    EXPECT_EQ(endpointLine(), "API endpoint:  http://127.0.0.1:47037");
    EXPECT_EQ(find<QPlainTextEdit>("startupMessage")->toPlainText(), "Systems online.\nAwaiting orders.");
    render(&tab, QStringLiteral("overlay-tab"));
}

TEST_F(OverlayTab, EverySliderStoresItsSettingAndShowsIt) {
    const struct {
        const char* slider;
        int position;
        double stored;
        const char* shown;
    } cases[] = {
        {"appearanceDuration", 12, 12, "12s"}, {"textSpeed", 80, 80, "80 ms"},
        {"notchOffset", 10, 10, "10 pt"},      {"horizontalOffset", -80, -80, "-80 pt"},
        {"cornerRadius", 0, 0, "0 pt"},        {"borderWidth", 0, 0, "0.0 pt"},
        {"borderWidth", 5, 2.5, "2.5 pt"},     {"notchVisualWidth", 300, 300, "300 pt"},
    };
    for (const auto& c : cases) {
        slider(c.slider)->setValue(c.position);
        EXPECT_EQ(stored(QStringLiteral("overlay.") + QLatin1String(c.slider)).toDouble(), c.stored) << c.slider;
        EXPECT_EQ(shownValue(c.slider), QLatin1String(c.shown)) << c.slider;
    }
}

TEST_F(OverlayTab, AStoredValueBeyondTheRangeIsShownAndNotRewritten) {
    settings.setAppearanceDuration(100.7);
    EXPECT_EQ(shownValue("appearanceDuration"), "100s");
    EXPECT_EQ(slider("appearanceDuration")->value(), 20);
    EXPECT_EQ(stored(QStringLiteral("overlay.appearanceDuration")).toDouble(), 100.7);
}

TEST_F(OverlayTab, SwitchesStoreTheirSetting) {
    for (const char* name : {"smallMode", "suppressOnMicActive", "suppressOnCameraActive", "startupEnabled"}) {
        ToggleSwitch* toggle = find<ToggleSwitch>(name);
        const bool before = toggle->isChecked();
        toggle->click();
        EXPECT_EQ(stored(QStringLiteral("overlay.") + QLatin1String(name)).toBool(), !before) << name;
        EXPECT_EQ(settings.property(name).toBool(), !before) << name;
    }
}

TEST_F(OverlayTab, TextIsStoredAsTyped) {
    QLineEdit* name = find<QLineEdit>("startupName");
    name->clear();
    QTest::keyClicks(name, QStringLiteral("<b>Kit</b> "));
    EXPECT_EQ(stored(QStringLiteral("overlay.startupName")).toString(), "<b>Kit</b> ");

    QPlainTextEdit* message = find<QPlainTextEdit>("startupMessage");
    message->clear();
    QTest::keyClicks(message, QStringLiteral("one"));
    QTest::keyClick(message, Qt::Key_Return);
    QTest::keyClicks(message, QStringLiteral("two\\n"));
    EXPECT_EQ(stored(QStringLiteral("overlay.startupMessage")).toString(), "one\ntwo\\n");

    QLineEdit* endpoint = find<QLineEdit>("talkEndpointURL");
    endpoint->clear();
    QTest::keyClicks(endpoint, QStringLiteral("http://10.0.0.2:9000/talk"));
    EXPECT_EQ(stored(QStringLiteral("overlay.talkEndpointURL")).toString(), "http://10.0.0.2:9000/talk");
}

TEST_F(OverlayTab, PlainHttpToAnotherMachineIsWarnedAbout) {
    tab.show();
    const struct {
        const char* address;
        bool warned;
    } cases[] = {
        {"http://127.0.0.1:8787/talk", false},
        {"http://localhost/talk", false},
        {"http://[::1]:80/", false},
        {"https://example.com/talk", false},
        {"http://example.com/talk", true},
        {"http://192.168.1.5/talk", true},
        {"not a url", false},
    };
    for (const auto& c : cases) {
        settings.setTalkEndpointURL(QLatin1String(c.address));
        EXPECT_EQ(find<QLabel>("talkEndpointWarning")->isVisible(), c.warned) << c.address;
    }
}

TEST_F(OverlayTab, ThePortTakesOnlyPortsAndMarksOtherInput) {
    WholeNumberField* port = find<WholeNumberField>("apiPort");
    const struct {
        const char* typed;
        qint64 stored;
        bool marked;
    } cases[] = {
        {"8080", 8080, false}, {"70000", 8080, true}, {"0", 8080, true},       {"-1", 8080, true}, {"80.5", 8080, true},
        {"abc", 8080, true},   {"", 8080, true},      {"65535", 65535, false}, {"1", 1, false},
    };
    for (const auto& c : cases) {
        port->selectAll();
        port->insert(QLatin1String(c.typed));
        QTest::keyClick(port, Qt::Key_Return);
        EXPECT_EQ(stored(QStringLiteral("overlay.apiPort")).toLongLong(), c.stored) << c.typed;
        EXPECT_EQ(port->isMarked(), c.marked) << c.typed;
        EXPECT_EQ(endpointLine(), QStringLiteral("API endpoint:  http://127.0.0.1:%1").arg(c.stored)) << c.typed;
    }
    // Shown in the user's number format, which may group the digits.
    settings.setApiPort(47037);
    EXPECT_EQ(port->text(), QLocale().toString(47037));
    EXPECT_FALSE(port->isMarked());
}

// 7, 70, 700 and 7000 are ports too, but not the one being typed.
TEST_F(OverlayTab, ThePortIsStoredOnlyWhenTheUserPressesReturnOrLeaves) {
    WholeNumberField* port = find<WholeNumberField>("apiPort");
    auto* otherField = find<QLineEdit>("talkEndpointURL");
    tab.show();
    QApplication::setActiveWindow(&tab);
    auto focus = [](QWidget* widget) {
        widget->setFocus();
        ASSERT_TRUE(waitUntil([widget] { return widget->hasFocus(); }));
    };
    for (const bool leave : {false, true}) {
        SCOPED_TRACE(leave ? "leaving the field" : "pressing Return");
        otherField->setFocus();
        settings.setApiPort(40000);
        const struct {
            const char* typed;
            qint64 committed;
        } entries[] = {{"70000", 40000}, {"8080", 8080}};
        for (const auto& entry : entries) {
            const qint64 before = settings.apiPort();
            focus(port);
            port->selectAll();
            for (const QChar digit : QString::fromLatin1(entry.typed)) {
                QTest::keyClicks(port, QString(digit));
                EXPECT_EQ(stored(QStringLiteral("overlay.apiPort")).toLongLong(), before) << qPrintable(port->text());
            }
            if (leave)
                focus(otherField);
            else
                QTest::keyClick(port, Qt::Key_Return);
            EXPECT_EQ(stored(QStringLiteral("overlay.apiPort")).toLongLong(), entry.committed) << entry.typed;
            EXPECT_EQ(endpointLine(), QStringLiteral("API endpoint:  http://127.0.0.1:%1").arg(entry.committed));
            EXPECT_EQ(port->isMarked(), entry.committed == before) << entry.typed;
        }
    }
}

TEST_F(OverlayTab, ColorRowsShowTheTextAndPickOpaqueColours) {
    ColorRow* row = find<ColorRow>("Border");
    settings.setBorderColorHex(QStringLiteral("#7fd6ff"));
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("hex"))->text(), "#7FD6FF");
    settings.setBorderColorHex(QStringLiteral("red"));
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("hex"))->text(), "RED");
    EXPECT_TRUE(row->well()->styleSheet().contains(Color::fallback().name()));

    row->well()->click();
    ASSERT_NE(row->dialog(), nullptr);
    EXPECT_FALSE(row->dialog()->testOption(QColorDialog::ShowAlphaChannel));
    row->dialog()->setCurrentColor(Qt::red);
    row->dialog()->accept();
    EXPECT_EQ(stored(QStringLiteral("overlay.borderColorHex")).toString(), "#FF0000");
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("hex"))->text(), "#FF0000");

    // A closed dialog is gone; the well opens a new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(row->dialog(), nullptr);
    row->well()->click();
    ASSERT_NE(row->dialog(), nullptr);
    row->dialog()->reject();
}

TEST_F(OverlayTab, ResetPutsEverySettingBackButOnboarding) {
    settings.setHasCompletedOnboarding(true);
    settings.setAllowCLIExecution(true);
    settings.setCliTrustedPrefixes({QStringLiteral("ls"), QStringLiteral("git")});
    settings.setShowDockIcon(false);
    settings.setApiPort(8080);
    slider("cornerRadius")->setValue(3);
    find<QPushButton>("resetOverlay")->click();
    EXPECT_EQ(stored(QStringLiteral("overlay.cornerRadius")).toDouble(), 20);
    EXPECT_EQ(stored(QStringLiteral("overlay.apiPort")).toLongLong(), 47037);
    EXPECT_FALSE(stored(QStringLiteral("overlay.allowCLIExecution")).toBool());
    EXPECT_TRUE(stored(QStringLiteral("overlay.cliTrustedPrefixes")).toStringList().isEmpty());
    EXPECT_TRUE(stored(QStringLiteral("overlay.showDockIcon")).toBool());
    EXPECT_TRUE(stored(QStringLiteral("overlay.hasCompletedOnboarding")).toBool());
    EXPECT_EQ(shownValue("cornerRadius"), "20 pt");
    EXPECT_EQ(endpointLine(), "API endpoint:  http://127.0.0.1:47037");
}

}  // namespace
