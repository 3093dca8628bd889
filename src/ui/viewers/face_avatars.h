#pragma once

#include "characters/history_entry.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>

class CharacterStore;

// The faces shown beside characters' messages in the history. An entry shows
// its own face when the character has it, else the character's default face;
// each face is decoded once, on the decoding worker under its limits, and
// kept at avatar size, scaled without smoothing so pixel art stays sharp.
class FaceAvatars : public QObject {
    Q_OBJECT
public:
    FaceAvatars(CharacterStore* characterStore, int side, QObject* parent = nullptr);

    // Null while the face is being decoded, and for entries without a face:
    // other senders, deleted characters, faces that do not decode.
    QImage avatar(const HistoryEntry& entry);

signals:
    // A face finished decoding; rows that showed a letter may now show it.
    void avatarReady();

private:
    QStringList candidateFaces(const HistoryEntry& entry);
    void decode(const QString& key, const QByteArray& bytes);
    void forget();
    void watchCharacters();

    CharacterStore* characterStore_;
    int side_;
    // "<character>\n<face>" → the avatar, or a null image when undecodable.
    QHash<QString, QImage> decoded_;
    QSet<QString> pending_;
    // The default face is read from the character's settings file; once is enough.
    QHash<QString, QString> defaultFaces_;
    // Bumped when faces change, so a decode started before is dropped.
    int generation_ = 0;
};
