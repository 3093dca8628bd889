#include <gmock/gmock.h>
#include <QApplication>

// Every test program gets a real application object, so timers, sockets and
// widgets behave as they do in the app.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
