#pragma once

#include <QByteArray>
#include <functional>
#include <memory>

class ApplicationKeyMonitor;
class QKeyEvent;
class QWidget;

// Ctrl+V with an image on the clipboard, anywhere in the application, hands
// the image to the card that installed the monitor as PNG and swallows the
// key; any other Ctrl+V reaches the focused field as usual, so text pastes.
class ImagePasteMonitor {
public:
    using OnImage = std::function<void(const QByteArray& png)>;

    ImagePasteMonitor();
    ~ImagePasteMonitor();
    ImagePasteMonitor(const ImagePasteMonitor&) = delete;
    ImagePasteMonitor& operator=(const ImagePasteMonitor&) = delete;

    // Swaps the callback; a second install keeps the one monitor.
    void install(OnImage onImage);
    void uninstall();
    bool isInstalled() const { return monitor_ != nullptr; }

private:
    bool handle(QKeyEvent* event, QWidget* target);

    std::unique_ptr<ApplicationKeyMonitor> monitor_;
    OnImage onImage_;
};
