#pragma once

#include <QAbstractButton>

// One tab of the settings window's tab bar: a plain label, bold on a soft
// rounded background while selected.
class TabButton : public QAbstractButton {
    Q_OBJECT
public:
    TabButton(const QString& title, QWidget* parent = nullptr);

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont(bool bold) const;

    bool selected_ = false;
};
