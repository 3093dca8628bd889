/*
 * Runs an application-wide key hook that turns Ctrl+V with an image on the clipboard into a PNG
 * handed to the installed callback, and consumes the key. In every other case handle returns false
 * and the key goes on as normal. install swaps the callback but creates the hook only once;
 * uninstall and the destructor drop both.
 */
#include "cards/image_paste_monitor.h"

#include "platform/application_key_monitor.h"
#include "platform/clipboard_image.h"

#include <QKeyEvent>
#include <QWidget>

ImagePasteMonitor::ImagePasteMonitor() = default;

ImagePasteMonitor::~ImagePasteMonitor() {
    uninstall();
}

void ImagePasteMonitor::install(OnImage onImage) {
    onImage_ = std::move(onImage);
    if (monitor_)
        return;
    // The hook captures this; monitor_ is owned here, so the hook is destroyed with this object.
    monitor_ = std::make_unique<ApplicationKeyMonitor>(
        [this](QKeyEvent* event, QWidget* target) { return handle(event, target); });
}

void ImagePasteMonitor::uninstall() {
    monitor_.reset();
    onImage_ = nullptr;
}

bool ImagePasteMonitor::handle(QKeyEvent* event, QWidget* target) {
    if (!onImage_)
        return false;
    // Shift makes it another shortcut (paste as plain text elsewhere); Alt
    // and Meta are ignored.
    if (!(event->modifiers() & Qt::ControlModifier) || (event->modifiers() & Qt::ShiftModifier))
        return false;
    if (event->key() != Qt::Key_V)
        return false;
    // Only a target whose window has a native window handle takes part.
    if (!target->window() || !target->window()->windowHandle())
        return false;
    const auto png = ClipboardImage::png();
    // With no image on the clipboard the key is not consumed, so a text paste goes ahead.
    if (!png)
        return false;
    onImage_(*png);
    return true;
}
