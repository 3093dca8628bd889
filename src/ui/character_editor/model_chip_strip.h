#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class FlowLayout;

// Model ids as capsule buttons in as many rows as they need, so each one
// can be seen and clicked; the selected id is filled with the accent colour.
class ModelChipStrip : public QWidget {
    Q_OBJECT
public:
    explicit ModelChipStrip(QWidget* parent = nullptr);

    void setModels(const QList<QString>& models, const QString& selected);
    void setSelected(const QString& selected);

signals:
    void chosen(const QString& model);

private:
    FlowLayout* chips_;
};
