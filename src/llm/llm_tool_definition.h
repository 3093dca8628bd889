#pragma once

#include <QList>
#include <QString>

#include <map>
#include <memory>

// The JSON-schema of one tool argument. An array's element schema sits in a
// shared, never-changed box, so copies of the outer schema stay cheap.
struct LLMPropertySchema {
    QString type;
    QString description;
    std::shared_ptr<const LLMPropertySchema> items;

    static LLMPropertySchema arrayOf(QString description, LLMPropertySchema element) {
        return {QStringLiteral("array"), std::move(description),
                std::make_shared<const LLMPropertySchema>(std::move(element))};
    }
};

struct LLMToolParameters {
    QString type = QStringLiteral("object");
    std::map<QString, LLMPropertySchema> properties;
    QList<QString> required;
};

struct LLMToolDefinition {
    QString name;
    QString description;
    LLMToolParameters parameters;
};
