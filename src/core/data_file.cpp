#include "core/data_file.h"

#include "core/atomic_file.h"
#include "core/json.h"

#include <QFile>

std::optional<nlohmann::json> DataFile::load(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    std::optional<nlohmann::json> parsed;
    if (file.open(QIODevice::ReadOnly))
        parsed = parseJson(file.readAll());
    if (!parsed)
        AtomicFile::setAsideCorrupt(path);
    return parsed;
}

bool DataFile::save(const QString& path, const nlohmann::json& value, QString* error) {
    return AtomicFile::write(path, dumpDataFile(value), error);
}
