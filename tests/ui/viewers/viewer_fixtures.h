#pragma once

#include "core/json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <stdexcept>

// Writes `value` as ~/.zuvapp/<name> under a test's temporary home.
inline void writeDataFile(const QString& home, const QString& name, const nlohmann::json& value) {
    const QString path = home + QStringLiteral("/.zuvapp/") + name;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    file.write(QByteArray::fromStdString(value.dump()));
}

// Points the local time zone at `zone` for the lifetime of the object.
class LocalTimeZone {
public:
    explicit LocalTimeZone(const char* zone) : previous_(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalTimeZone() {
        if (previous_.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", previous_);
        tzset();
    }
    LocalTimeZone(const LocalTimeZone&) = delete;
    LocalTimeZone& operator=(const LocalTimeZone&) = delete;

private:
    QByteArray previous_;
};
