#pragma once

#include "ui/kit/tinted_panel.h"

#include <QColor>

class QLabel;

// One summary figure of the Usage tab: a title, a large value in its colour
// and a subtitle, on a softly tinted rounded card.
class StatCard : public TintedPanel {
    Q_OBJECT
public:
    StatCard(const QString& title, const QColor& color, QWidget* parent = nullptr);

    void setValue(const QString& value, const QString& subtitle);
    QString value() const;
    QString subtitle() const;

private:
    QLabel* value_;
    QLabel* subtitle_;
};
