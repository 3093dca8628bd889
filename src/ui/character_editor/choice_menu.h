#pragma once

#include <QComboBox>
#include <QList>
#include <QString>

// A pop-up menu of options that each stand for a string value. Filling it
// again keeps the shown value; a value that no option has shows nothing.
class ChoiceMenu : public QComboBox {
    Q_OBJECT
public:
    struct Choice {
        QString text;
        QString value;
    };

    explicit ChoiceMenu(QWidget* parent = nullptr);

    // Signals nothing: only the user's choices are announced.
    void setChoices(const QList<Choice>& choices, const QString& current);
    void setCurrentValue(const QString& value);
    QString currentValue() const;

signals:
    void chosen(const QString& value);
};
