#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

// Renders a widget offscreen; saved under ZUV_SCREENSHOT_DIR when it is set,
// for a look by eye.
inline void render(QWidget* widget, const QString& name, int width = 760) {
    widget->resize(width, widget->sizeHint().height());
    widget->show();
    // Some widgets settle their scroll bars in queued calls.
    QCoreApplication::processEvents();
    const QImage image = widget->grab().toImage();
    EXPECT_FALSE(image.isNull());
    const QString dir = qEnvironmentVariable("ZUV_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}
