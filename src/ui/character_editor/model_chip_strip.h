#pragma once

#include <QList>
#include <QScrollArea>
#include <QString>

class QHBoxLayout;

// One line of model ids as capsule buttons, scrolling sideways without
// scroll bars; the selected id is filled with the accent colour.
class ModelChipStrip : public QScrollArea {
    Q_OBJECT
public:
    explicit ModelChipStrip(QWidget* parent = nullptr);

    void setModels(const QList<QString>& models, const QString& selected);
    void setSelected(const QString& selected);

signals:
    void chosen(const QString& model);

protected:
    // A plain mouse wheel moves the line sideways.
    void wheelEvent(QWheelEvent* event) override;

private:
    QHBoxLayout* chips_;
};
