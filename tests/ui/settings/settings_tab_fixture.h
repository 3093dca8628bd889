#pragma once

#include "state/app_settings.h"
#include "support/screenshot.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

// A settings tab over the real settings store in a temporary home. The file
// is read back as the next launch would read it.
class SettingsTabFixture : public ::testing::Test {
protected:
    // QSettings keeps a parsed file per path for the whole process, so the
    // file is read through a copy under a fresh name.
    QVariant stored(const QString& key) const {
        const QString copy = copies_.filePath(QString::number(++copyCount_) + QStringLiteral(".conf"));
        QFile::copy(AppSettings::filePath(), copy);
        return QSettings(copy, QSettings::IniFormat).value(key);
    }

    TempHome home;
    AppSettings settings;

private:
    QTemporaryDir copies_;
    mutable int copyCount_ = 0;
};
