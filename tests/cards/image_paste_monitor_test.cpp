/*
 * Tests ImagePasteMonitor against a shown line edit and a clipboard that holds both a 2x2 red
 * image and the text "text". When the monitor takes a paste, the installed callback gets the image
 * as PNG bytes and the field stays empty. When it lets a paste pass, the field gets the clipboard
 * text. The fixture refills the clipboard before every test, so each test starts from the same
 * mixed clipboard.
 */
#include "cards/image_paste_monitor.h"

#include <gtest/gtest.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

namespace {

// The constructor shows the field and replaces the clipboard contents; the clipboard takes
// ownership of the new QMimeData, so nothing here deletes it.
struct PasteMonitorTest : ::testing::Test {
    QLineEdit field;

    PasteMonitorTest() {
        field.show();
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::red);
        auto* mime = new QMimeData;
        mime->setImageData(image);
        mime->setText("text");
        QGuiApplication::clipboard()->setMimeData(mime);
    }

    void pressCtrlV() { QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier); }
};

// Installing a second callback replaces the first instead of adding another monitor, so one key
// press reaches only the newer callback.
TEST_F(PasteMonitorTest, SecondInstallSwapsTheCallbackAndKeepsOneMonitor) {
    ImagePasteMonitor monitor;
    int first = 0;
    int second = 0;
    monitor.install([&](const QByteArray&) { ++first; });
    monitor.install([&](const QByteArray&) { ++second; });
    pressCtrlV();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1) << "one monitor, so one call per key press";
    // The field stays empty because the taken paste consumes the key press, so the clipboard text
    // never reaches the field.
    EXPECT_EQ(field.text(), "");
}

TEST_F(PasteMonitorTest, UninstalledOrDestroyedMonitorsLetThePasteThrough) {
    int calls = 0;
    {
        ImagePasteMonitor monitor;
        // Calling uninstall before any install, and twice in a row, must both be harmless.
        monitor.uninstall();
        monitor.install([&](const QByteArray&) { ++calls; });
        monitor.uninstall();
        monitor.uninstall();
        EXPECT_FALSE(monitor.isInstalled());
        pressCtrlV();
        // This install is undone when the monitor is destroyed at the end of the block, so the
        // next paste also passes through.
        monitor.install([&](const QByteArray&) { ++calls; });
    }
    pressCtrlV();
    // Two pastes pass through, one while uninstalled and one after the monitor is gone, so the
    // text arrives twice and no callback runs.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(field.text(), "texttext");
}

TEST_F(PasteMonitorTest, OnlyCtrlVWithoutShiftTakesTheImage) {
    ImagePasteMonitor monitor;
    int calls = 0;
    monitor.install([&](const QByteArray& png) {
        // The bytes handed to the callback must begin with the PNG signature, so the image was
        // encoded as PNG before delivery.
        EXPECT_TRUE(png.startsWith("\x89PNG"));
        ++calls;
    });
    // Of these four presses only Ctrl+Alt+V is taken. An extra Alt does not block the image paste,
    // but Shift, a missing Ctrl or another key does.
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&field, Qt::Key_V);
    QTest::keyClick(&field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(calls, 1);
}

}  // namespace
