#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

class FaceThumbnail;

// One mood of the face gallery: its thumbnail with a delete button on the
// top right corner and, under it, the mood's name as a button that asks for
// a new name. The cell only asks; the gallery acts.
class FaceCell : public QWidget {
    Q_OBJECT
public:
    FaceCell(const QString& mood, const QByteArray& bytes, QWidget* parent = nullptr);

    const QString& mood() const { return mood_; }
    const QByteArray& bytes() const { return bytes_; }
    FaceThumbnail* thumbnail() const { return thumbnail_; }

signals:
    void deleteRequested(const QString& mood);
    void renameRequested(const QString& mood);

private:
    QWidget* thumbnailArea();
    QWidget* renameButton();

    QString mood_;
    QByteArray bytes_;
    FaceThumbnail* thumbnail_ = nullptr;
};
