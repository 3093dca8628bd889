#include <gmock/gmock.h>
#include <QApplication>
#include <QTest>

// Every test program gets a real application object, so timers, sockets and
// widgets behave as they do in the app.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Requests the last test dropped are still being torn down on Qt's
    // network thread; exiting under them would leave their memory behind.
    QTest::qWait(100);
    return result;
}
