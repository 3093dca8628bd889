#pragma once

#include <QColorDialog>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// A labelled colour setting: its text upper-cased and a colour well that
// opens a colour dialog without opacity. Picking stores "#RRGGBB".
class ColorRow : public QWidget {
    Q_OBJECT
public:
    ColorRow(const QString& label, std::function<QString()> hex, std::function<void(const QString&)> setHex,
             QWidget* parent = nullptr);

    // Call when the bound setting changed elsewhere.
    void refresh();

    QPushButton* well() const { return well_; }
    // The dialog opened by the well, while it is open.
    QColorDialog* dialog() const { return dialog_; }

private:
    void openDialog();

    std::function<QString()> hex_;
    std::function<void(const QString&)> setHex_;
    QString label_;
    QLabel* text_ = nullptr;
    QPushButton* well_ = nullptr;
    QPointer<QColorDialog> dialog_;
};
