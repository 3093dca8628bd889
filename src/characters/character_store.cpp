/*
 * Keeps the list of characters found in the "characters" folder of the data directory and changes
 * it on disk first, then in memory. The constructor moves old data into place, makes sure the
 * folder exists, copies bundled defaults only when the folder shows no visible entries, and then
 * loads every subfolder through Character::load. Creating and deleting a character update the list
 * and emit charactersChanged. Face imports, deletes and renames write or remove files under the
 * faces folder, then call Character's private setFace or removeFace, so the in-memory face map
 * follows the files. Every error goes both to the system log and to the in-app log.
 */
#include "characters/character_store.h"

#include "characters/app_resources.h"
#include "characters/path_component.h"
#include "characters/zuv_app_migration.h"
#include "core/atomic_file.h"
#include "core/data_directory.h"
#include "state/color.h"
#include "state/in_app_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <algorithm>

Q_LOGGING_CATEGORY(lcCharacterStore, "com.zuv-notch-ui.CharacterStore")

const QSet<QString> CharacterStore::seedCharacterNames = {QStringLiteral("Zuv")};

namespace {

// Only the owner may read or write, so copied and seeded files are private to the user.
constexpr QFileDevice::Permissions privateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Folders also need the owner's execute bit, without which their entries cannot be reached or
// listed.
constexpr QFileDevice::Permissions privateFolder = privateFile | QFileDevice::ExeOwner;

const InAppLog logInAppError(QStringLiteral("CharacterStore"), LogEntry::Level::error);

// The two texts can differ: callers give the system log a full path and the in-app log a shorter
// form, such as the folder's file name.
void logError(const QString& systemMessage, const QString& inAppMessage) {
    qCCritical(lcCharacterStore).noquote() << systemMessage;
    logInAppError(inAppMessage);
}

// Returns an empty string when the folder can be listed. It checks in order for a missing path, a
// path that is not a folder, and a folder without both read and execute rights.
QString listingError(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.exists())
        return QStringLiteral("No such file or directory");
    if (!info.isDir())
        return QStringLiteral("Not a directory");
    if (!info.isReadable() || !info.isExecutable())
        return QStringLiteral("Permission denied");
    return {};
}

// Moves the folder into a fresh hidden folder beside it before removing it,
// so a folder that cannot leave the characters folder stays whole instead of
// being emptied file by file. A link is moved, never followed. Returns why
// it failed, or nothing.
QString removeCharacterFolder(const QString& baseDirectory, const QString& folder) {
    // The template's leading dot hides the trash folder from seeding and loading, which both skip
    // names that start with a dot. Keeping it beside the characters keeps the rename inside the
    // same folder.
    QTemporaryDir trash(QDir(baseDirectory).filePath(QStringLiteral(".deleting-XXXXXX")));
    if (!trash.isValid())
        return QStringLiteral("Could not remove the folder %1: %2").arg(folder, trash.errorString());
    // When the rename fails, the character's folder is left untouched, and the empty trash folder
    // goes away with the QTemporaryDir object.
    if (!QDir().rename(folder, trash.filePath(QStringLiteral("character"))))
        return QStringLiteral("Could not remove the folder %1").arg(folder);
    // The character has already left the characters folder, so a failed cleanup is only logged and
    // the removal still counts as done.
    if (!trash.remove())
        logError(QStringLiteral("Could not remove %1").arg(trash.path()),
                 QStringLiteral("Could not remove the deleted character's files in %1").arg(trash.path()));
    return {};
}

// Copies a shipped resource into the data folder. Installed resources are
// read-only, so copies get private, writable modes instead of the source's.
bool copyTree(const QString& source, const QString& target, QString* error) {
    const QFileInfo info(source);
    // Links inside the bundled resource are skipped rather than copied or followed, and a skip is
    // not a failure.
    if (info.isSymLink())
        return true;
    if (!info.isDir()) {
        QFile file(source);
        // QFile::copy refuses an existing target, so a name that is already taken is an error and
        // is never overwritten.
        if (!file.copy(target)) {
            *error = file.errorString();
            return false;
        }
        QFile::setPermissions(target, privateFile);
        return true;
    }
    if (!QDir().mkdir(target, privateFolder)) {
        *error = QStringLiteral("Could not create the folder %1").arg(target);
        return false;
    }
    const QDir sourceDir(source);
    // The first child that fails stops the copy and leaves its reason in `error`. Whatever was
    // already copied is left for seedCharacter to remove.
    for (const QString& name : sourceDir.entryList(DataDirectory::everyEntry, QDir::Name)) {
        if (!copyTree(sourceDir.filePath(name), QDir(target).filePath(name), error))
            return false;
    }
    return true;
}

// Removes whatever is at `path`; a link is removed, never followed.
bool removeEntry(const QString& path) {
    const QFileInfo info(path);
    // Only a real folder is removed recursively. A link to a folder falls through and is removed
    // as a file.
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    // A path with nothing at it, not even a dangling link, counts as removed.
    return !DataDirectory::existsOrDangling(path) || QFile::remove(path);
}

// Copies into a hidden folder beside `target` and renames it into place only
// when complete, so a copy that fails (a full disk) leaves no half-made
// character that would keep the next launch from seeding. The rename never
// replaces an existing folder. A copy left by a launch that died while
// seeding is removed first. Returns why it failed, or nothing.
QString seedCharacter(const QString& source, const QString& target) {
    const QFileInfo targetInfo(target);
    // For the target ".../characters/Zuv" the staging folder is ".../characters/.Zuv.seeding".
    const QString staging =
        QDir(targetInfo.path()).filePath(QLatin1Char('.') + targetInfo.fileName() + QStringLiteral(".seeding"));
    if (!removeEntry(staging))
        return QStringLiteral("Could not remove the unfinished copy %1").arg(staging);
    QString error;
    // The rename runs only when the copy succeeded, so the target never holds a partial copy.
    if (copyTree(source, staging, &error) && QDir().rename(staging, target))
        return {};
    // An empty error here means the copy worked and only the rename failed.
    if (error.isEmpty())
        error = QStringLiteral("Could not move %1 to %2").arg(staging, target);
    // A failed cleanup is only logged, and the caller still gets the reason the copy or the rename
    // failed.
    if (!removeEntry(staging))
        qCCritical(lcCharacterStore).noquote() << QStringLiteral("Could not remove %1").arg(staging);
    return error;
}

// The mood's face files in `facesPath`, letter case of the name ignored.
QStringList faceFilesOf(const QString& facesPath, const QString& mood) {
    QStringList files;
    // Hidden and System also list hidden files and dangling links. The mood must arrive in lower
    // case, because only the file's base name is lower-cased before the comparison.
    for (const QString& name : QDir(facesPath).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // For the mood "happy": "Happy.PNG" matches, "happy.txt" is dropped because of its
        // extension, and ".png" is dropped because its dot is at position 0.
        if (dot <= 0 || name.left(dot).toLower() != mood)
            continue;
        if (Character::faceExtensions.contains(name.mid(dot + 1).toLower()))
            files.append(name);
    }
    return files;
}

}  // namespace

CharacterStore::CharacterStore(QObject* parent) : QObject(parent) {
    // The old data is moved first so that the steps below find it. The folder is ensured before
    // seeding, and seeding runs before loading so that seeded characters appear at once.
    ZuvAppMigration::runIfNeeded();
    baseDirectory_ = DataDirectory::filePath(QStringLiteral("characters"));
    ensureBaseDirectory();
    seedDefaultsIfNeeded();
    loadAll();
}

// A linear search by exact name that returns null when no character has that name.
std::shared_ptr<Character> CharacterStore::character(const QString& name) const {
    const auto found = std::find_if(characters_.cbegin(), characters_.cend(),
                                    [&name](const std::shared_ptr<Character>& c) { return c->name() == name; });
    return found == characters_.cend() ? nullptr : *found;
}

void CharacterStore::ensureBaseDirectory() {
    // A failure here is only logged. Seeding and loading then find the folder unlistable, and the
    // list stays empty.
    if (DataDirectory::ensureFolder(baseDirectory_))
        return;
    const QString error = QStringLiteral("Could not create the folder %1").arg(baseDirectory_);
    logError(QStringLiteral("Failed to create base directory: %1").arg(error),
             QStringLiteral("Failed to create base directory: %1").arg(error));
}

void CharacterStore::seedDefaultsIfNeeded() {
    if (const QString error = listingError(baseDirectory_); !error.isEmpty()) {
        qCCritical(lcCharacterStore).noquote()
            << QStringLiteral("Failed to list characters directory for seeding: %1").arg(error);
        return;
    }
    const QStringList present = QDir(baseDirectory_).entryList(DataDirectory::everyEntry);
    // Any visible entry, a file as well as a folder, stops seeding. Leftover dot folders such as
    // ".deleting-…" or ".Zuv.seeding" do not, so a folder emptied of every character is seeded
    // again.
    if (std::any_of(present.cbegin(), present.cend(),
                    [](const QString& name) { return !name.startsWith(QLatin1Char('.')); }))
        return;
    const QString bundled = AppResources::find(QStringLiteral("DefaultCharacters"));
    // When no bundled defaults are found, nothing is seeded, and this is not logged.
    if (bundled.isEmpty())
        return;
    if (const QString error = listingError(bundled); !error.isEmpty()) {
        qCCritical(lcCharacterStore).noquote()
            << QStringLiteral("Failed to list bundled DefaultCharacters: %1").arg(error);
        return;
    }
    const QDir bundledDir(bundled);
    for (const QString& name : bundledDir.entryList(DataDirectory::everyEntry, QDir::Name)) {
        // Only names in seedCharacterNames are copied, in name order. Each name is seeded on its
        // own, so one failure does not stop the others.
        if (name.startsWith(QLatin1Char('.')) || !seedCharacterNames.contains(name))
            continue;
        const QString error = seedCharacter(bundledDir.filePath(name), QDir(baseDirectory_).filePath(name));
        if (error.isEmpty())
            qCInfo(lcCharacterStore).noquote() << QStringLiteral("Seeded default character '%1'").arg(name);
        else
            qCCritical(lcCharacterStore).noquote() << QStringLiteral("Failed to seed '%1': %2").arg(name, error);
    }
}

void CharacterStore::loadAll() {
    // On failure the current list is kept and no signal is sent.
    if (const QString error = listingError(baseDirectory_); !error.isEmpty()) {
        logError(QStringLiteral("Could not list contents of %1: %2").arg(baseDirectory_, error),
                 QStringLiteral("Could not list characters directory: %1").arg(error));
        return;
    }
    QFileInfoList folders;
    // System lists dangling links too, so a folder whose link broke is
    // reported rather than silently missing.
    for (const QFileInfo& entry :
         QDir(baseDirectory_).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        // A dangling link reports that it does not exist, so it passes this test and listingError
        // reports it as missing. Plain files are skipped without a message.
        if (entry.exists() && !entry.isDir())
            continue;
        if (const QString error = listingError(entry.filePath()); !error.isEmpty()) {
            logError(QStringLiteral("Could not read character folder %1: %2").arg(entry.filePath(), error),
                     QStringLiteral("Could not read character folder %1: %2").arg(entry.fileName(), error));
            continue;
        }
        folders.append(entry);
    }
    // The order is set by CodePointLess on the folder name, the same comparator FaceMap uses.
    std::stable_sort(folders.begin(), folders.end(), [](const QFileInfo& left, const QFileInfo& right) {
        return CodePointLess()(left.fileName(), right.fileName());
    });
    CharacterList loaded;
    loaded.reserve(folders.size());
    for (const QFileInfo& folder : folders)
        loaded.append(Character::load(folder.filePath()));
    // The whole list is replaced at once. Characters held elsewhere through their shared pointers
    // stay valid but are no longer in the store.
    characters_ = loaded;
    emit charactersChanged();
    qCInfo(lcCharacterStore).noquote() << QStringLiteral("Loaded %1 character(s)").arg(characters_.size());
}

std::shared_ptr<Character> CharacterStore::createCharacter(const QString& name, QString* problem) {
    // `refuse` only reports the reason, when a pointer was given, and returns null. `fail` also
    // logs it as an error, so an existing name is only logged as information.
    const auto refuse = [problem](const QString& reason) {
        if (problem)
            *problem = reason;
        return nullptr;
    };
    const auto fail = [&name, &refuse](const QString& error) {
        logError(QStringLiteral("Failed to create character '%1': %2").arg(name, error),
                 QStringLiteral("Failed to create character '%1': %2").arg(name, error));
        return refuse(error);
    };
    const QString folder = QDir(baseDirectory_).filePath(name);
    if (const QString unsafe = PathComponent::newNameProblem(name); !unsafe.isEmpty())
        return fail(unsafe);
    // This guards against names that would resolve outside the base folder once joined to it.
    if (!PathComponent::isDirectChild(baseDirectory_, folder))
        return fail(QStringLiteral("The folder would lie outside %1").arg(baseDirectory_));
    if (DataDirectory::existsOrDangling(folder)) {
        qCInfo(lcCharacterStore).noquote()
            << QStringLiteral("Character '%1' already exists — skipping create").arg(name);
        return refuse(QStringLiteral("A character named \"%1\" already exists.").arg(name));
    }
    // Only the faces path is ensured here, and the file writes below go into its parent, the
    // character folder.
    if (!DataDirectory::ensureFolder(QDir(folder).filePath(Character::facesFolder)))
        return fail(QStringLiteral("Could not create the folder %1").arg(folder));
    const std::pair<QString, QByteArray> files[] = {
        {QStringLiteral("personality.md"), QByteArray()},
        {QStringLiteral("memories.md"), QByteArray()},
        {QStringLiteral("accent.txt"), QByteArray(Color::defaultAccentHex.data())},
    };
    for (const auto& [fileName, content] : files) {
        QString error;
        // Each file is written atomically, and the first failure stops creation and is returned.
        if (!AtomicFile::write(QDir(folder).filePath(fileName), content, &error))
            return fail(error);
    }
    std::shared_ptr<Character> character = Character::load(folder);
    // The new character goes to the end of the list unsorted, so it sits out of name order until
    // the next loadAll.
    characters_.append(character);
    emit charactersChanged();
    return character;
}

bool CharacterStore::deleteCharacter(const std::shared_ptr<Character>& character, QString* problem) {
    // Both values are copied before the folder is removed, and the name is later used to drop the
    // character from the list.
    const QString name = character->name();
    const QString folder = character->directoryURL();
    const auto logFailure = [&name](const QString& error) {
        logError(QStringLiteral("Failed to delete '%1': %2").arg(name, error),
                 QStringLiteral("Failed to delete '%1': %2").arg(name, error));
    };
    QString error;
    if (!PathComponent::isDirectChild(baseDirectory_, folder))
        error = QStringLiteral("The folder is not inside %1").arg(baseDirectory_);
    else if (!DataDirectory::existsOrDangling(folder))
        logFailure(QStringLiteral("No such file or directory"));
    else
        error = removeCharacterFolder(baseDirectory_, folder);
    if (!error.isEmpty()) {
        logFailure(error);
        if (problem)
            *problem = error;
        return false;
    }
    // The match is by name, so every entry with that name is dropped.
    characters_.removeIf([&name](const std::shared_ptr<Character>& c) { return c->name() == name; });
    emit charactersChanged();
    return true;
}

bool CharacterStore::importFace(const std::shared_ptr<Character>& character, const QString& mood,
                                const QByteArray& imageData, const QString& fileExtension, QString* error) {
    const QString name = character->name();
    const auto fail = [&](const QString& reason) {
        logError(QStringLiteral("Failed to import face '%1': %2").arg(mood, reason),
                 QStringLiteral("Failed to import face '%1' for %2: %3").arg(mood, name, reason));
        if (error)
            *error = reason;
        return false;
    };
    if (!PathComponent::isSafeNewName(mood))
        return fail(QStringLiteral("The mood is not a valid file name"));
    if (!PathComponent::isFaceExtension(fileExtension))
        return fail(QStringLiteral("Face images must be png, jpg, jpeg, gif or webp"));
    // A face must not bring back a character whose folder was removed.
    if (!QFileInfo(character->directoryURL()).isDir())
        return fail(QStringLiteral("The folder %1 no longer exists").arg(character->directoryURL()));
    const QString facesPath = QDir(character->directoryURL()).filePath(Character::facesFolder);
    if (!DataDirectory::ensureFolder(facesPath)) {
        const QString reason = QStringLiteral("Could not create the folder %1").arg(facesPath);
        logError(QStringLiteral("Failed to create faces directory for %1: %2").arg(name, reason),
                 QStringLiteral("Failed to create faces directory for %1: %2").arg(name, reason));
    }
    // For the mood "Happy" and the extension "PNG", the key is "happy" and the file is
    // "happy.png".
    const QString key = mood.toLower();
    const QString extension = fileExtension.toLower();
    const QString path = QDir(facesPath).filePath(key + QLatin1Char('.') + extension);
    if (!PathComponent::isDirectChild(facesPath, path))
        return fail(QStringLiteral("The face file would lie outside %1").arg(facesPath));
    QString writeError;
    // The new file is written before any old file is removed, so a failed write keeps the existing
    // face.
    if (!AtomicFile::write(path, imageData, &writeError))
        return fail(writeError);
    // Importing "happy" as png over an existing "Happy.jpg" writes "happy.png" and then removes
    // "Happy.jpg". Removal failures are logged inside removeFaceFiles and do not undo the import.
    removeFaceFiles(*character, mood, key + QLatin1Char('.') + extension, nullptr);
    character->setFace(key, imageData);
    qCInfo(lcCharacterStore).noquote() << QStringLiteral("Imported face '%1' for %2").arg(mood, name);
    return true;
}

bool CharacterStore::deleteFace(const std::shared_ptr<Character>& character, const QString& mood, QString* error) {
    // An empty keep removes every matching file. The map is updated only when none of them failed.
    if (!removeFaceFiles(*character, mood, QString(), error))
        return false;
    character->removeFace(mood.toLower());
    return true;
}

bool CharacterStore::renameFace(const std::shared_ptr<Character>& character, const QString& oldMood,
                                const QString& newMood, QString* error) {
    const QString oldKey = oldMood.toLower();
    const auto face = character->faces().find(oldKey);
    if (face == character->faces().end()) {
        if (error)
            *error = QStringLiteral("There is no face '%1'").arg(oldMood);
        return false;
    }
    const QByteArray bytes = face->second;
    // The extension is the first one in faceExtensions that the old mood has on disk. It is "png"
    // when no file is found.
    const QStringList files = faceFilesOf(QDir(character->directoryURL()).filePath(Character::facesFolder), oldKey);
    QString extension = QStringLiteral("png");
    for (const QString& candidate : Character::faceExtensions) {
        const auto match = std::find_if(files.cbegin(), files.cend(), [&candidate](const QString& file) {
            return file.section(QLatin1Char('.'), -1).toLower() == candidate;
        });
        if (match != files.cend()) {
            extension = candidate;
            break;
        }
    }
    // The new face is imported first, so a failed import leaves the old face untouched.
    if (!importFace(character, newMood, bytes, extension, error))
        return false;
    // A rename that only changes letter case is already complete: importFace removed the old
    // mood's other files, and deleting now would remove the new face.
    if (newMood.toLower() == oldKey)
        return true;
    // If this delete fails, the new face has already been saved and the old one may remain
    // alongside it.
    return deleteFace(character, oldMood, error);
}

// Removes the mood's face files except `keep` (an exact file name). Matching
// ignores letter case, so a face named "Happy.PNG" on disk goes too and does
// not come back at the next launch. Only names listed from the folder are
// removed, so no mood text can reach outside it.
bool CharacterStore::removeFaceFiles(const Character& character, const QString& mood, const QString& keep,
                                     QString* error) {
    const QString facesPath = QDir(character.directoryURL()).filePath(Character::facesFolder);
    bool removedAny = false;
    bool failed = false;
    for (const QString& file : faceFilesOf(facesPath, mood.toLower())) {
        // `keep` is compared exactly, so only the file importFace has just written is spared.
        if (file == keep)
            continue;
        QFile face(QDir(facesPath).filePath(file));
        if (face.remove()) {
            removedAny = true;
            continue;
        }
        failed = true;
        // The loop goes on after a failure, so `error` ends up holding the last failure's message.
        if (error)
            *error = face.errorString();
        logError(
            QStringLiteral("Failed to delete face '%1': %2").arg(mood, face.errorString()),
            QStringLiteral("Failed to delete face '%1' for %2: %3").arg(mood, character.name(), face.errorString()));
    }
    // Finding no file while deleting is logged but still counts as success, so the face still
    // leaves the map.
    if (keep.isEmpty() && !removedAny && !failed)
        qCCritical(lcCharacterStore).noquote()
            << QStringLiteral("No face file found on disk for '%1' of %2").arg(mood, character.name());
    return !failed;
}

#include "moc_character_store.cpp"
