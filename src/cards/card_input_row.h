#pragma once

#include "cards/image_paste_monitor.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QObject>
#include <QRectF>
#include <functional>

class CardButton;
class CardLineEdit;
class AppSettings;
class QPainter;
class QWidget;

// The input line of the chat and compose cards: a ">" prompt, one button per
// pasted image (pressing it removes the image), the text field and OK.
class CardInputRow : public QObject {
    Q_OBJECT
public:
    struct Colors {
        std::function<QColor()> prompt;
        std::function<QColor()> icon;
        std::function<QColor()> okEnabled;
    };

    CardInputRow(QWidget* card, AppSettings* settings, double scale, Colors colors);

    QString text() const;
    void setText(const QString& text);
    const QList<QByteArray>& images() const { return images_; }
    void setImages(const QList<QByteArray>& images);
    void appendImage(const QByteArray& png);
    void removeImage(int index);
    // Trimmed text or at least one image.
    bool hasSomethingToSend() const;
    QString trimmedText() const;
    QList<QByteArray> takeImages();

    CardLineEdit* field() const { return field_; }
    CardButton* okButton() const { return ok_; }
    const QList<CardButton*>& imageButtons() const { return imageButtons_; }

    // Height in layout units.
    double layoutHeight() const;
    void place(const QRectF& rect);
    void paint(QPainter& painter) const;
    void setVisible(bool visible);

    // Image pastes go to this row while it is on screen.
    void watchPastes();
    void stopWatchingPastes();
    void focusSoon(int delayMs);

signals:
    void submitRequested();
    void contentChanged();

private:
    void rebuildImageButtons();
    double fontSize() const;
    double okFontSize() const;
    double iconSize() const;
    double okWidth() const;
    double iconWidth() const;

    QWidget* card_;
    AppSettings* settings_;
    double scale_;
    Colors colors_;
    CardLineEdit* field_;
    CardButton* ok_;
    QList<CardButton*> imageButtons_;
    QList<QByteArray> images_;
    QRectF rect_;
    bool visible_ = true;
    ImagePasteMonitor pasteMonitor_;
};
