/*
 * Turns characters' face images into square avatars for history entries, decoding each
 * asynchronously and caching the result under a key of character and face. avatar() walks an
 * entry's candidate faces in order, starts a decode for the first one not yet known and returns
 * null until avatarReady is emitted; a face that failed is cached as null so the next candidate is
 * tried. Any change to the character list or to a character's faces clears every cache and bumps a
 * generation counter, so results of decodes still running are dropped.
 */
#include "ui/viewers/face_avatars.h"

#include "characters/character_store.h"
#include "platform/animated_image_decoder.h"

#include <QFuture>

namespace {

QString cacheKey(const QString& character, const QString& face) {
    return character + QLatin1Char('\n') + face;
}

// Fills the square, keeping the aspect ratio and cutting off what overflows.
QImage filling(const QImage& image, int side) {
    const QImage scaled = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::FastTransformation);
    // Crops the centre: a 64 × 32 image for side 48 is scaled to 96 × 48 and cut from x = 24.
    return scaled.copy((scaled.width() - side) / 2, (scaled.height() - side) / 2, side, side);
}

}  // namespace

FaceAvatars::FaceAvatars(CharacterStore* characterStore, int side, QObject* parent)
    : QObject(parent), characterStore_(characterStore), side_(side) {
    if (!characterStore_)
        return;
    // Characters that arrived need their facesChanged connected too.
    connect(characterStore_, &CharacterStore::charactersChanged, this, [this] {
        forget();
        watchCharacters();
    });
    watchCharacters();
}

void FaceAvatars::watchCharacters() {
    // UniqueConnection stops characters seen before from being connected a second time on each
    // list change.
    for (const auto& character : characterStore_->characters())
        connect(character.get(), &Character::facesChanged, this, &FaceAvatars::forget, Qt::UniqueConnection);
}

void FaceAvatars::forget() {
    decoded_.clear();
    pending_.clear();
    defaultFaces_.clear();
    ++generation_;
    // Emitting here makes the list repaint and ask again, which restarts decoding.
    emit avatarReady();
}

QStringList FaceAvatars::candidateFaces(const HistoryEntry& entry) {
    const auto character = characterStore_->character(entry.senderName);
    if (!character)
        return {};
    QStringList faces;
    // The entry's own face comes first, looked up in lower case.
    if (entry.faceName && character->faces().count(entry.faceName->toLower()))
        faces.append(entry.faceName->toLower());
    // The default face is read once per character name and kept until the next forget.
    auto found = defaultFaces_.find(character->name());
    if (found == defaultFaces_.end())
        found = defaultFaces_.insert(character->name(), character->resolvedDefaultFace().toLower());
    // The default is added only if the character has it and it is not already the entry's own
    // face.
    if (character->faces().count(*found) && !faces.contains(*found))
        faces.append(*found);
    return faces;
}

QImage FaceAvatars::avatar(const HistoryEntry& entry) {
    if (!characterStore_ || entry.type != HistoryEntry::EntryType::characterMessage)
        return {};
    const auto character = characterStore_->character(entry.senderName);
    for (const QString& face : candidateFaces(entry)) {
        const QString key = cacheKey(entry.senderName, face);
        const auto known = decoded_.constFind(key);
        // The first unknown face starts a decode and returns null; later candidates wait until it
        // finishes.
        if (known == decoded_.constEnd()) {
            decode(key, character->faces().at(face));
            return {};
        }
        // A null cached image means the face did not decode, so the loop moves on to the next
        // candidate.
        if (!known->isNull())
            return *known;
    }
    return {};
}

void FaceAvatars::decode(const QString& key, const QByteArray& bytes) {
    // Repaints ask again while a face is decoding; the pending set keeps them from starting
    // another decode.
    if (pending_.contains(key))
        return;
    pending_.insert(key);
    const int generation = generation_;
    AnimatedImageDecoder::decodeStillOnWorker(bytes).then(
        this, [this, key, generation](const std::optional<QImage>& image) {
            // A result from before the last forget is dropped; forget already emptied the pending
            // set.
            if (generation != generation_)
                return;
            pending_.remove(key);
            // A failed decode is cached as a null image so it is not tried again.
            decoded_.insert(key, image ? filling(*image, side_) : QImage());
            emit avatarReady();
        });
}

#include "moc_face_avatars.cpp"
