/*
 * Holds a character read from its folder. The name comes from the folder name, while
 * personality.md, accent.txt and the faces folder are read once by load; memories.md is read from
 * disk on every call. Setters emit only on a real change. Saves go through DataFile::replace with
 * a size limit and a UTF-8 check for the existing file. Memory edits and deletes reread the lines,
 * check the 1-based line number and, in the checked overloads, the expected text, then rewrite the
 * whole file. Read failures are logged, and failed saves and writes are also posted to the in-app
 * log.
 */
#include "characters/character.h"

#include "characters/face_file_reader.h"
#include "core/data_file.h"
#include "core/data_file_reader.h"
#include "core/text.h"
#include "llm/character_llm_config.h"
#include "state/color.h"
#include "state/in_app_log.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringDecoder>

#include <algorithm>

Q_LOGGING_CATEGORY(lcCharacter, "com.zuv-notch-ui.Character")

const QString Character::fallbackFaceName = QStringLiteral("default");
const QString Character::facesFolder = QStringLiteral("faces");
// Extensions are compared lowercased in loadFaces, so "PNG" matches as well.
const QStringList Character::faceExtensions = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                               QStringLiteral("webp"), QStringLiteral("gif")};

namespace {

constexpr qint64 mebibyte = 1024 * 1024;
// Limits far above any real file, so a huge file or a link to a device is
// refused instead of held in memory.
const QString personalityFile = QStringLiteral("personality.md");
constexpr qint64 personalityMaxBytes = 16 * mebibyte;
const QString accentFile = QStringLiteral("accent.txt");
constexpr qint64 accentMaxBytes = 1 * mebibyte;
const QString memoriesFile = QStringLiteral("memories.md");
constexpr qint64 memoriesMaxBytes = 16 * mebibyte;

// Any name other than the personality and accent files gets the memories limit.
qint64 maxBytesOf(const QString& textFile) {
    if (textFile == personalityFile)
        return personalityMaxBytes;
    return textFile == accentFile ? accentMaxBytes : memoriesMaxBytes;
}

// The deletion log shows at most this many graphemes of the removed line.
constexpr int loggedMemoryPrefix = 80;

// The text of a file. A missing file and bytes that are not UTF-8 read as
// empty text; `error` is set only when an existing file could not be read.
struct TextRead {
    QString text;
    QString error;
};

std::optional<QString> utf8Text(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    // Invalid UTF-8 gives no text at all rather than replacement characters. readText turns that
    // into empty text, and saveText's check uses it to judge the existing file.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

TextRead readText(const QString& path, qint64 maxBytes) {
    const DataFileReader::Result read = DataFileReader::read(path, maxBytes);
    if (read.unreadable())
        return {{}, read.reason};
    return {utf8Text(read.bytes).value_or(QString()), {}};
}

bool isLineBreak(QChar c) {
    // Line feed, vertical tab, form feed, carriage return, next line, line separator and paragraph
    // separator all count. memoryLines splits on each of them, and singleLine replaces each with a
    // space.
    switch (c.unicode()) {
        case 0x000A:
        case 0x000B:
        case 0x000C:
        case 0x000D:
        case 0x0085:
        case 0x2028:
        case 0x2029:
            return true;
        default:
            return false;
    }
}

// Only spaces and tabs count as blank, and an empty string is blank too.
bool isBlank(const QString& line) {
    return std::all_of(line.cbegin(), line.cend(),
                       [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); });
}

// Unlike QString::trimmed, this strips only spaces and tabs.
QString trimSpacesAndTabs(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// Called like a function, it posts a message under "Character" as an error.
const InAppLog postInAppError(QStringLiteral("Character"), LogEntry::Level::error);

// Line numbers are 1-based. The comparison is exact, so any change to the stored line rejects the
// change.
bool holdsMemory(const QStringList& lines, int lineNumber, const QString& expected) {
    return lineNumber >= 1 && lineNumber <= lines.size() && lines.at(lineNumber - 1) == expected;
}

Character::MemoryChange changedMeanwhile() {
    return {QStringLiteral("This memory changed meanwhile."), false, true};
}

}  // namespace

// The accent starts at the default. loadAccentHex replaces it only with a non-empty accent.txt.
Character::Character(const QString& directory)
    : name_(QDir(directory).dirName()),
      accentHex_(Color::defaultAccentHex),
      memoriesURL_(QDir(directory).filePath(memoriesFile)),
      directoryURL_(QDir::cleanPath(directory)) {
}

std::shared_ptr<Character> Character::load(const QString& directory) {
    // Each load step logs its own failure and leaves its default in place, so a character is
    // returned even when nothing could be read.
    std::shared_ptr<Character> character(new Character(directory));
    character->loadPersonality();
    character->loadAccentHex();
    character->loadFaces();
    qCInfo(lcCharacter).noquote()
        << QStringLiteral("Loaded %1 with %2 face(s)").arg(character->name_, QString::number(character->faces_.size()));
    return character;
}

void Character::loadPersonality() {
    const TextRead read = readText(QDir(directoryURL_).filePath(personalityFile), personalityMaxBytes);
    if (!read.error.isEmpty()) {
        qCCritical(lcCharacter).noquote()
            << QStringLiteral("Failed to read personality.md for %1: %2").arg(name_, read.error);
        return;
    }
    personality_ = read.text.trimmed();
}

void Character::loadAccentHex() {
    const TextRead read = readText(QDir(directoryURL_).filePath(accentFile), accentMaxBytes);
    if (!read.error.isEmpty()) {
        qCCritical(lcCharacter).noquote()
            << QStringLiteral("Failed to read accent.txt for %1: %2").arg(name_, read.error);
        return;
    }
    const QString accent = read.text.trimmed();
    // A missing, empty or blank accent.txt keeps the default accent.
    if (!accent.isEmpty())
        accentHex_ = accent;
}

void Character::loadFaces() {
    const QString facesPath = QDir(directoryURL_).filePath(facesFolder);
    const QFileInfo facesInfo(facesPath);
    // Without a faces folder, the character simply has no faces.
    if (!facesInfo.exists())
        return;
    // A directory that cannot be listed or entered is reported as permission denied; anything else
    // is reported as not a directory.
    if (!facesInfo.isDir() || !facesInfo.isReadable() || !facesInfo.isExecutable()) {
        const QString reason =
            facesInfo.isDir() ? QStringLiteral("Permission denied") : QStringLiteral("Not a directory");
        qCCritical(lcCharacter).noquote()
            << QStringLiteral("Failed to list faces directory for %1: %2").arg(name_, reason);
        return;
    }
    QStringList names = QDir(facesPath).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    // Sorting by code point decides which file wins when two names give the same mood. For
    // example, "Happy.png" sorts before "happy.jpg", so the jpg overwrites it.
    std::stable_sort(names.begin(), names.end(), CodePointLess());
    for (const QString& fileName : names) {
        const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
        // dot <= 0 skips names with no dot and names that start with one, such as ".png".
        if (dot <= 0 || !faceExtensions.contains(fileName.mid(dot + 1).toLower()))
            continue;
        // The mood is the lowercased text before the last dot, so "Smile.v2.PNG" gives "smile.v2".
        const QString mood = fileName.left(dot).toLower();
        // A face put in by hand may be a link to a device or a huge file;
        // the reader takes only regular files of a face's size.
        DataFileReader::Result read = FaceFileReader::read(QDir(facesPath).filePath(fileName));
        if (read.outcome != DataFileReader::Outcome::read) {
            const QString reason = read.reason.isEmpty() ? QStringLiteral("The file cannot be read.") : read.reason;
            qCCritical(lcCharacter).noquote()
                << QStringLiteral("Failed to load face image '%1' for %2: %3").arg(mood, name_, reason);
            continue;
        }
        faces_[mood] = std::move(read.bytes);
    }
}

void Character::setPersonality(const QString& personality) {
    if (personality == personality_)
        return;
    personality_ = personality;
    emit personalityChanged();
}

void Character::setAccentHex(const QString& accentHex) {
    if (accentHex == accentHex_)
        return;
    accentHex_ = accentHex;
    emit accentHexChanged();
}

bool Character::saveText(const QString& fileName, const QString& text, QString* error) const {
    // The folder is never created: a character whose folder was removed stays
    // gone. A file the character could not read is kept aside, since the
    // text about to be written was never based on it.
    return DataFile::replace(
        QDir(directoryURL_).filePath(fileName), text.toUtf8(), maxBytesOf(fileName),
        [](const QByteArray& bytes) { return utf8Text(bytes).has_value(); }, error);
}

bool Character::savePersonality() {
    QString error;
    if (!saveText(personalityFile, personality_, &error)) {
        const QString message = QStringLiteral("Failed to save personality for %1: %2").arg(name_, error);
        qCCritical(lcCharacter).noquote() << message;
        // Failures are shown in the app as well as logged.
        postInAppError(message);
        return false;
    }
    qCInfo(lcCharacter).noquote() << QStringLiteral("Saved personality for %1").arg(name_);
    return true;
}

bool Character::saveAccentHex() {
    QString error;
    if (!saveText(accentFile, accentHex_, &error)) {
        const QString message = QStringLiteral("Failed to save accent hex for %1: %2").arg(name_, error);
        qCCritical(lcCharacter).noquote() << message;
        postInAppError(message);
        return false;
    }
    qCInfo(lcCharacter).noquote() << QStringLiteral("Saved accent hex for %1").arg(name_);
    return true;
}

std::optional<QByteArray> Character::faceImage(const QString& mood) const {
    // The mood is lowercased and then trimmed of spaces and tabs, so " Happy " finds "happy".
    const auto face = faces_.find(trimSpacesAndTabs(mood.toLower()));
    if (face == faces_.end()) {
        qCInfo(lcCharacter).noquote() << QStringLiteral("Face '%1' not found for %2").arg(mood, name_);
        return std::nullopt;
    }
    return face->second;
}

CharacterFace Character::withFace(const std::optional<QString>& mood) const {
    return CharacterFace{name_, accentHex_, mood ? faceImage(*mood) : std::nullopt};
}

QString Character::resolvedDefaultFace() const {
    const std::optional<QString> defaultFace = CharacterLLMConfig::load(directoryURL_).defaultFace;
    // The configured face is used only when a face exists under its lowercase name. Otherwise the
    // first entry of faces_ is used, and with no faces the fallback name.
    if (defaultFace && faces_.count(defaultFace->toLower()))
        return *defaultFace;
    if (!faces_.empty())
        return faces_.begin()->first;
    return fallbackFaceName;
}

QString Character::resolvedCodingFace() const {
    // A missing or unmatched coding face falls back to the default face resolution.
    const std::optional<QString> codingFace = CharacterLLMConfig::load(directoryURL_).defaultCodingFace;
    if (codingFace && faces_.count(codingFace->toLower()))
        return *codingFace;
    return resolvedDefaultFace();
}

void Character::setFace(const QString& mood, const QByteArray& bytes) {
    // Replaces any face stored under the same key and always emits.
    faces_[mood] = bytes;
    emit facesChanged();
}

void Character::removeFace(const QString& mood) {
    // Emits only when a face was actually removed.
    if (faces_.erase(mood) > 0)
        emit facesChanged();
}

QString Character::singleLine(const QString& text) {
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!isLineBreak(c)) {
            line.append(c);
            continue;
        }
        line.append(QLatin1Char(' '));
        // A CR LF pair becomes one space, while a lone CR or LF becomes one space each; "a\r\nb"
        // gives "a b".
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
    }
    return line;
}

QString Character::memories() const {
    // Read from disk on every call; a read failure gives empty memories.
    const TextRead read = readText(memoriesURL_, memoriesMaxBytes);
    if (!read.error.isEmpty()) {
        qCCritical(lcCharacter).noquote()
            << QStringLiteral("Failed to read memories.md for %1: %2").arg(name_, read.error);
        return {};
    }
    return read.text.trimmed();
}

QStringList Character::memoryLines() const {
    const QString text = memories();
    QStringList lines;
    qsizetype start = 0;
    // The loop runs to i == size so that a last line without a break is also taken. The empty
    // piece between CR and LF is dropped as blank.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineBreak(text.at(i)))
            continue;
        const QString piece = text.mid(start, i - start);
        if (!isBlank(piece))
            lines.append(piece);
        start = i + 1;
    }
    return lines;
}

QString Character::numberedMemories() const {
    const QStringList lines = memoryLines();
    QStringList numbered;
    numbered.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        numbered.append(QStringLiteral("%1. %2").arg(i + 1).arg(lines.at(i)));
    return numbered.join(QLatin1Char('\n'));
}

bool Character::appendMemory(const QString& text, QString* error) {
    // The leading newline keeps the entry off the end of a last line that lacks one, and any blank
    // line this leaves is dropped by memoryLines.
    const QByteArray bytes = QByteArray("\n") + singleLine(text).toUtf8() + QByteArray("\n");
    QString reason;
    bool saved = false;
    // An existing file is appended to; a missing one is created through saveText.
    if (QFileInfo::exists(memoriesURL_)) {
        saved = DataFile::append(memoriesURL_, bytes, &reason);
        if (!saved) {
            const QString message = QStringLiteral("Failed to append memory for %1: %2").arg(name_, reason);
            qCCritical(lcCharacter).noquote() << message;
            postInAppError(message);
        }
    } else {
        saved = saveText(memoriesFile, QString::fromUtf8(bytes), &reason);
        if (!saved) {
            const QString message = QStringLiteral("Failed to create memories.md for %1: %2").arg(name_, reason);
            qCCritical(lcCharacter).noquote() << message;
            postInAppError(message);
        }
    }
    if (saved)
        qCInfo(lcCharacter).noquote() << QStringLiteral("Saved memory for %1").arg(name_);
    else if (error)
        *error = reason;
    // Emitted whether or not the save succeeded.
    emit memoriesChanged();
    return saved;
}

Character::MemoryChange Character::editMemory(int lineNumber, const QString& text) {
    return editMemoryLine(memoryLines(), lineNumber, text);
}

Character::MemoryChange Character::deleteMemory(int lineNumber) {
    return deleteMemoryLine(memoryLines(), lineNumber);
}

Character::MemoryChange Character::editMemory(int lineNumber, const QString& text, const QString& expected) {
    const QStringList lines = memoryLines();
    // A mismatch returns the changed-meanwhile result without writing or emitting.
    if (!holdsMemory(lines, lineNumber, expected))
        return changedMeanwhile();
    return editMemoryLine(lines, lineNumber, text);
}

Character::MemoryChange Character::deleteMemory(int lineNumber, const QString& expected) {
    const QStringList lines = memoryLines();
    if (!holdsMemory(lines, lineNumber, expected))
        return changedMeanwhile();
    return deleteMemoryLine(lines, lineNumber);
}

Character::MemoryChange Character::editMemoryLine(QStringList lines, int lineNumber, const QString& text) {
    // An out-of-range number returns only a message, with no write and no signal.
    if (lineNumber < 1 || lineNumber > lines.size())
        return {QStringLiteral("Invalid line number %1. You have %2 memories.").arg(lineNumber).arg(lines.size())};
    // The new text is collapsed to one line so the numbering of later lines stays the same.
    lines[lineNumber - 1] = singleLine(text);
    QString error;
    const bool written = writeMemoryLines(lines, &error);
    emit memoriesChanged();
    if (!written)
        return {QStringLiteral("Error: memory #%1 could not be updated: %2").arg(lineNumber).arg(error), true};
    qCInfo(lcCharacter).noquote() << QStringLiteral("Edited memory #%1 for %2").arg(lineNumber).arg(name_);
    return {QStringLiteral("Memory #%1 updated.").arg(lineNumber)};
}

Character::MemoryChange Character::deleteMemoryLine(QStringList lines, int lineNumber) {
    if (lineNumber < 1 || lineNumber > lines.size())
        return {QStringLiteral("Invalid line number %1. You have %2 memories.").arg(lineNumber).arg(lines.size())};
    // Later lines move up one place, so their numbers drop by one.
    const QString removed = lines.takeAt(lineNumber - 1);
    QString error;
    const bool written = writeMemoryLines(lines, &error);
    emit memoriesChanged();
    if (!written)
        return {QStringLiteral("Error: memory #%1 could not be deleted: %2").arg(lineNumber).arg(error), true};
    qCInfo(lcCharacter).noquote() << QStringLiteral("Deleted memory #%1 for %2: %3")
                                         .arg(lineNumber)
                                         .arg(name_, leftGraphemes(removed, loggedMemoryPrefix));
    return {QStringLiteral("Memory #%1 deleted.").arg(lineNumber)};
}

bool Character::writeMemoryLines(const QStringList& lines, QString* error) {
    // No lines writes an empty file. Otherwise every line, the last included, ends with a newline.
    const QString text = lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    if (saveText(memoriesFile, text, error))
        return true;
    // Both callers pass a non-null error, which saveText has filled on failure.
    qCCritical(lcCharacter).noquote() << QStringLiteral("Failed to write memories.md for %1: %2").arg(name_, *error);
    postInAppError(QStringLiteral("Failed to write memories for %1: %2").arg(name_, *error));
    return false;
}

#include "moc_character.cpp"
