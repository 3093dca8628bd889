/*
 * Shows one character's faces as a four-column grid of FaceCell widgets and turns import, rename
 * and delete requests into calls on the character store. Imports go through a FaceImporter built
 * for each action, and its report becomes the red message under the import row; renames and
 * deletes put the store's error there. After an action the grid is not edited directly; showFaces
 * rebuilds it whenever the character emits facesChanged. Dialogs do not block, so each action
 * finishes in a callback, and a refused mood name reopens the prompt with the typed text and the
 * reason.
 */
#include "ui/character_editor/face_gallery_section.h"

#include "characters/character.h"
#include "characters/character_store.h"
#include "characters/path_component.h"
#include "core/console_line.h"
#include "ui/character_editor/character_editor_state.h"
#include "ui/character_editor/face_cell.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/palette.h"
#include "ui/kit/text_kit.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using TextKit::Tone;

// Cell n sits at row n / 4, column n % 4, so the sixth face (index 5) goes to row 1, column 1.
constexpr int gridColumns = 4;

// What the user typed, as a mood: trimmed and lower-cased.
QString moodFrom(const QString& typed) {
    // With this, " Happy " and "happy" name the same mood.
    return typed.trimmed().toLower();
}

QPushButton* importButton(const char* iconName, QStyle::StandardPixmap fallback, const QString& text,
                          std::function<void()> action) {
    QPushButton* button = FormParts::smallButton(FormParts::icon(iconName, fallback), text, std::move(action));
    button->setFont(TextKit::font(12, QFont::Medium));
    return button;
}

}  // namespace

FaceGallerySection::FaceGallerySection(CharacterEditorState& state, QWidget* parent) : QWidget(parent), state_(state) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // Shown in place of the grid while the character has no faces.
    empty_ = TextKit::label(QStringLiteral("No faces imported yet."), TextKit::font(12), Tone::secondary);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setContentsMargins(0, 12, 0, 12);
    column->addWidget(empty_);

    grid_ = new QWidget;
    gridLayout_ = new QGridLayout(grid_);
    gridLayout_->setContentsMargins(0, 0, 0, 0);
    gridLayout_->setHorizontalSpacing(10);
    gridLayout_->setVerticalSpacing(12);
    // Equal stretch gives each column a quarter of the width, so cells keep their places even in a
    // row that is only partly filled.
    for (int i = 0; i < gridColumns; ++i) {
        gridLayout_->setColumnStretch(i, 1);
        gridLayout_->setColumnMinimumWidth(i, 10);
    }
    column->addWidget(grid_);

    column->addWidget(FormParts::divider(0.5));
    column->addWidget(importRow());

    // Hidden until showMessage is given non-empty text.
    message_ = TextKit::label({}, TextKit::font(11));
    message_->setObjectName(QStringLiteral("faceMessage"));
    TextKit::setTextColor(message_, SystemColor::redDark);
    message_->hide();
    column->addWidget(message_);

    // The connection is made before the first showFaces, so the grid follows every later change to
    // the faces, whatever caused it.
    connect(state_.character().get(), &Character::facesChanged, this, &FaceGallerySection::showFaces);
    showFaces();
}

QWidget* FaceGallerySection::importRow() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QPushButton* files = importButton("insert-image", QStyle::SP_FileIcon, QStringLiteral("Import Faces"),
                                      [this] { importFaceFromDisk(); });
    files->setObjectName(QStringLiteral("importFaces"));
    layout->addWidget(files);
    QPushButton* folder = importButton("folder-new", QStyle::SP_DirIcon, QStringLiteral("Import Folder"),
                                       [this] { importFacesFromFolder(); });
    folder->setObjectName(QStringLiteral("importFolder"));
    layout->addWidget(folder);
    layout->addStretch();
    QLabel* caption = TextKit::label(QStringLiteral("PNG, JPEG, GIF, WebP"), TextKit::font(10), Tone::tertiary);
    caption->setWordWrap(false);
    layout->addWidget(caption);
    return row;
}

// Cells whose face is unchanged are kept, so their thumbnails are not
// decoded again; a removed cell goes later, as its own button may be the
// one whose click led here.
void FaceGallerySection::showFaces() {
    const Character::FaceMap& faces = state_.character()->faces();
    // First pass: every cell leaves the layout so the second pass can place the survivors at their
    // new index. A cell stays in cells_ only if its mood still exists with identical bytes.
    for (auto it = cells_.begin(); it != cells_.end();) {
        FaceCell* cell = it->second;
        gridLayout_->removeWidget(cell);
        const auto face = faces.find(it->first);
        if (face != faces.end() && face->second == cell->bytes()) {
            ++it;
            continue;
        }
        // Hidden at once but destroyed only when control returns to the event loop.
        cell->hide();
        cell->deleteLater();
        it = cells_.erase(it);
    }
    int index = 0;
    // Grid positions follow the map's own order; cells_[mood] inserts a null entry for a new mood,
    // and makeCell then fills it.
    for (const auto& [mood, bytes] : faces) {
        FaceCell*& cell = cells_[mood];
        if (!cell)
            cell = makeCell(mood, bytes);
        gridLayout_->addWidget(cell, index / gridColumns, index % gridColumns, Qt::AlignHCenter | Qt::AlignTop);
        cell->show();
        ++index;
    }
    empty_->setVisible(faces.empty());
    grid_->setVisible(!faces.empty());
}

FaceCell* FaceGallerySection::makeCell(const QString& mood, const QByteArray& bytes) {
    auto* cell = new FaceCell(mood, bytes, grid_);
    connect(cell, &FaceCell::deleteRequested, this, &FaceGallerySection::deleteFace);
    // The rename prompt opens with the old name already typed and no problem shown.
    connect(cell, &FaceCell::renameRequested, this, [this](const QString& old) { askForNewName(old, old, {}); });
    return cell;
}

void FaceGallerySection::importFaceFromDisk() {
    auto* dialog = new QFileDialog(this, QStringLiteral("Choose face image(s)"));
    dialog->setObjectName(QStringLiteral("faceFilesDialog"));
    // The dialog frees itself once closed; open returns at once, and the work happens in
    // importFiles when files are chosen.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setNameFilter(QStringLiteral("PNG, JPEG, GIF or WebP images (*.png *.jpg *.jpeg *.gif *.webp)"));
    connect(dialog, &QFileDialog::filesSelected, this, &FaceGallerySection::importFiles);
    dialog->open();
}

void FaceGallerySection::importFacesFromFolder() {
    auto* dialog = new QFileDialog(this, QStringLiteral("Choose a folder of face images"));
    dialog->setObjectName(QStringLiteral("faceFolderDialog"));
    // As with the files panel, the dialog deletes itself and importFolder runs only after a folder
    // is chosen.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    connect(dialog, &QFileDialog::fileSelected, this, &FaceGallerySection::importFolder);
    dialog->open();
}

void FaceGallerySection::importFiles(const QStringList& paths) {
    // Any message from an earlier action is cleared first, so what is shown afterwards is about
    // this action.
    showMessage({});
    if (paths.isEmpty())
        return;
    FaceImporter files = importer(FaceImporter::Unreadable::reported);
    // Several files are imported straight under their base names; a single file first goes through
    // the mood prompt, prefilled with its proposed mood.
    if (paths.size() > 1) {
        for (const QString& path : paths)
            files.importFile(path);
        showMessage(files.report());
        return;
    }
    const QString& path = paths.first();
    if (const std::optional<QByteArray> bytes = files.read(path))
        askForMood(path, *bytes, FaceImporter::proposedMood(path), {});
    // For a single file this report covers only the read; the import itself reports from the
    // prompt's callback later.
    showMessage(files.report());
}

void FaceGallerySection::importFolder(const QString& folder) {
    showMessage({});
    // A folder import leaves no console line for files that cannot be read.
    FaceImporter files = importer(FaceImporter::Unreadable::skipped);
    // Entries without a face extension are passed over silently here, instead of being listed as
    // left out as read would do.
    for (const QString& path : FaceImporter::folderEntries(folder)) {
        if (FaceImporter::hasFaceExtension(path))
            files.importFile(path);
    }
    // The console line is written only when at least one face went in.
    if (files.importedCount() > 0)
        printConsoleLine(
            QStringLiteral("[AgentSettings] Batch imported %1 face(s) from folder").arg(files.importedCount()));
    showMessage(files.report());
}

void FaceGallerySection::renameFace(const QString& oldMood, const QString& newMood) {
    showMessage({});
    QString error;
    // Success shows nothing here; the grid changes only through the character's facesChanged.
    if (!state_.store()->renameFace(state_.character(), oldMood, newMood, &error))
        showMessage(QStringLiteral("Could not rename the face \"%1\": %2").arg(oldMood, error));
}

void FaceGallerySection::deleteFace(const QString& mood) {
    showMessage({});
    QString error;
    if (!state_.store()->deleteFace(state_.character(), mood, &error))
        showMessage(QStringLiteral("Could not delete the face \"%1\": %2").arg(mood, error));
}

void FaceGallerySection::askForMood(const QString& path, const QByteArray& bytes, const QString& typed,
                                    const QString& problem) {
    const Prompt prompt{QStringLiteral("faceMoodPrompt"), QStringLiteral("Face Mood Name"),
                        QStringLiteral("Enter the mood/emotion name for this face image."),
                        QStringLiteral("e.g. happy, angry, thinking"), QStringLiteral("Import")};
    // The path and bytes are captured by value because the callback runs after this function has
    // returned.
    openPrompt(prompt, typed, problem, [this, path, bytes](const QString& text) {
        const QString mood = moodFrom(text);
        // A refused name reopens the same prompt with the user's raw text and the reason, so
        // nothing is imported until a valid name is given or the prompt is cancelled.
        if (const QString refusal = PathComponent::newNameProblem(mood); !refusal.isEmpty())
            return askForMood(path, bytes, text, refusal);
        // A fresh importer counts and reports only this one file.
        FaceImporter file = importer(FaceImporter::Unreadable::reported);
        file.importBytes(path, mood, bytes);
        showMessage(file.report());
    });
}

void FaceGallerySection::askForNewName(const QString& mood, const QString& typed, const QString& problem) {
    const Prompt prompt{QStringLiteral("faceRenamePrompt"), QStringLiteral("Rename Face"),
                        QStringLiteral("Enter a new mood name for \"%1\".").arg(mood), QStringLiteral("New mood name"),
                        QStringLiteral("Rename")};
    openPrompt(prompt, typed, problem, [this, mood](const QString& text) {
        const QString newMood = moodFrom(text);
        // A name that is unchanged after trimming and lower-casing closes the prompt without
        // calling the store; for example, renaming "happy" to " Happy " does nothing.
        if (newMood == mood)
            return;
        if (const QString refusal = PathComponent::newNameProblem(newMood); !refusal.isEmpty())
            return askForNewName(mood, text, refusal);
        renameFace(mood, newMood);
    });
}

// A name prompt that does not block: it answers through `onAccepted` once
// the user accepts it. A refused name opens it again with the reason under
// the question. The texts may hold names from outside, so they stay plain.
void FaceGallerySection::openPrompt(const Prompt& prompt, const QString& typed, const QString& problem,
                                    std::function<void(const QString&)> onAccepted) {
    auto* dialog = new QInputDialog(this);
    dialog->setObjectName(prompt.objectName);
    dialog->setWindowTitle(prompt.title);
    dialog->setLabelText(problem.isEmpty() ? prompt.message : prompt.message + QStringLiteral("\n\n") + problem);
    dialog->findChild<QLabel*>()->setTextFormat(Qt::PlainText);
    dialog->setTextValue(typed);
    dialog->findChild<QLineEdit*>()->setPlaceholderText(prompt.placeholder);
    dialog->setOkButtonText(prompt.acceptText);
    dialog->setCancelButtonText(QStringLiteral("Cancel"));
    // The callback is moved into the lambda, so it outlives this call and runs once the dialog
    // finishes.
    connect(dialog, &QDialog::finished, this, [dialog, onAccepted = std::move(onAccepted)](int result) {
        // Gone from view at once, so a prompt opened again is the only one found.
        dialog->setObjectName({});
        // deleteLater rather than delete, because the dialog is still emitting finished; its
        // textValue can still be read just below.
        dialog->deleteLater();
        if (result == QDialog::Accepted)
            onAccepted(dialog->textValue());
    });
    dialog->open();
}

void FaceGallerySection::showMessage(const QString& message) {
    // Empty text hides the label, so showMessage({}) clears the message area.
    message_->setText(message);
    message_->setVisible(!message.isEmpty());
}

FaceImporter FaceGallerySection::importer(FaceImporter::Unreadable unreadable) const {
    // Every importer uses the editor state's store and character, and its count and left-out list
    // start empty.
    return FaceImporter(*state_.store(), state_.character(), unreadable);
}

#include "moc_face_gallery_section.cpp"
