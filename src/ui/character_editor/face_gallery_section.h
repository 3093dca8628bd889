#pragma once

#include "ui/character_editor/face_importer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>

class CharacterEditorState;
class FaceCell;
class QGridLayout;
class QLabel;

// The character's faces as a grid of thumbnails, with import, rename and
// delete. Every change goes to disk at once through the character store; the
// grid follows the character's faces, so it shows what the folder holds.
// The file panels and the name prompts open without blocking, and each ends
// in one of the public operations below, which tests call directly.
class FaceGallerySection : public QWidget {
    Q_OBJECT
public:
    explicit FaceGallerySection(CharacterEditorState& state, QWidget* parent = nullptr);

    // Open the panels of "Import Faces" and "Import Folder".
    void importFaceFromDisk();
    void importFacesFromFolder();

    // One file asks for its mood name first; several are imported at once,
    // each under its own base name.
    void importFiles(const QStringList& paths);
    // The folder's visible face files in file name order.
    void importFolder(const QString& folder);
    void renameFace(const QString& oldMood, const QString& newMood);
    void deleteFace(const QString& mood);

private:
    struct Prompt {
        QString objectName;
        QString title;
        QString message;
        QString placeholder;
        QString acceptText;
    };

    QWidget* importRow();
    void showFaces();
    FaceCell* makeCell(const QString& mood, const QByteArray& bytes);
    void askForMood(const QString& path, const QByteArray& bytes, const QString& typed, const QString& problem);
    void askForNewName(const QString& mood, const QString& typed, const QString& problem);
    void openPrompt(const Prompt& prompt, const QString& typed, const QString& problem,
                    std::function<void(const QString&)> onAccepted);
    void showMessage(const QString& message);
    FaceImporter importer(FaceImporter::Unreadable unreadable) const;

    CharacterEditorState& state_;
    QLabel* empty_ = nullptr;
    QWidget* grid_ = nullptr;
    QGridLayout* gridLayout_ = nullptr;
    QLabel* message_ = nullptr;
    std::map<QString, FaceCell*> cells_;
};
