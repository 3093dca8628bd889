/*
 * Tests FaceGallerySection over a real character folder. The section shows one FaceCell per mood
 * in a grid, with delete and rename buttons; rename and single-file import ask through
 * QInputDialog prompts found by object name. Importing takes chosen files or a folder; refused
 * entries are listed in the faceMessage label, and missing files are logged to stdout. Images to
 * import are written into the temporary folder picked, apart from the character's faces folder, so
 * faceFiles() shows only what the gallery stored. Each helper acts as a user would, through mouse
 * clicks on buttons or answers typed into a prompt.
 */
#include "character_editor_fixture.h"

#include "characters/face_file_reader.h"
#include "support/animated_gif.h"
#include "support/locked_folder.h"
#include "support/log_capture.h"
#include "support/png_bytes.h"
#include "support/wait_until.h"
#include "ui/character_editor/face_cell.h"
#include "ui/character_editor/face_gallery_section.h"
#include "ui/character_editor/face_thumbnail.h"
#include "ui/kit/settings_section.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <sys/stat.h>

namespace {

// Two 8×8 frames of different colours, so the result counts as an animated GIF.
QByteArray twoFrameGif() {
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue(8, 8, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    return animatedGif(QList<QImage>{red, blue}, 10);
}

// Eight header bytes followed by text: stored under a .png name, it gives no still picture in
// ThumbnailsAnimateDecodeOrStayEmpty.
const QByteArray corruptPng = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray("not really an image");

// Faces of Amy shown through a real gallery; the files the user picks lie
// in a folder of their own.
class FaceGalleryTest : public CharacterEditorFixture {
protected:
    // Writes the bytes under name in picked and returns the path; by default they are a small
    // valid PNG.
    QString pick(const QString& name, const QByteArray& bytes = pngBytes()) {
        const QString path = picked.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
        return path;
    }
    // A symbolic link; the tests point it at /dev/zero, a device with no end.
    QString pickLink(const QString& name, const QString& target) {
        const QString path = picked.filePath(name);
        EXPECT_TRUE(QFile::link(target, path));
        return path;
    }
    QString pickOfSize(const QString& name, qint64 size) {
        // Made empty, then resized, so a file of the size limit needs no buffer of that size.
        const QString path = pick(name, {});
        EXPECT_TRUE(QFile(path).resize(size));
        return path;
    }

    QString facesFolder() const { return characterFile(QStringLiteral("faces")); }
    // Hidden files are listed too, so a stored dot-file would show; names come sorted.
    QStringList faceFiles() const { return QDir(facesFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    QByteArray faceFile(const QString& name) const { return readCharacterFile(QStringLiteral("faces/") + name); }

    // The moods of the grid in their order.
    QStringList shownMoods() const {
        QStringList moods;
        // Reads the grid's items in layout order, each taken to be a FaceCell.
        const auto* grid = section.findChild<QGridLayout*>();
        for (int i = 0; i < grid->count(); ++i)
            moods.append(qobject_cast<FaceCell*>(grid->itemAt(i)->widget())->mood());
        return moods;
    }
    FaceCell* cell(const QString& mood) const {
        for (FaceCell* found : section.findChildren<FaceCell*>()) {
            // Only cells visible in the section count, so a hidden cell of the same mood is never
            // returned.
            if (found->mood() == mood && found->isVisibleTo(&section))
                return found;
        }
        return nullptr;
    }
    QLabel* hint() const {
        for (QLabel* label : section.findChildren<QLabel*>()) {
            if (label->text() == QLatin1String("No faces imported yet."))
                return label;
        }
        return nullptr;
    }
    QString message() const {
        const auto* label = section.findChild<QLabel*>(QStringLiteral("faceMessage"));
        // A hidden label counts as no message, so QString() means nothing is shown.
        return label->isVisibleTo(&section) ? label->text() : QString();
    }

    QInputDialog* prompt(const QString& name) const { return section.findChild<QInputDialog*>(name); }
    // Types the answer into the open prompt and presses its button.
    void answer(const QString& name, const QString& text, const QString& button) {
        QInputDialog* dialog = prompt(name);
        ASSERT_NE(dialog, nullptr) << name.toStdString();
        // The prompt's single QLineEdit takes the text, so the button press reads it as typed.
        dialog->findChild<QLineEdit*>()->setText(text);
        // Buttons are found by their shown text, so "Import", "Rename" and "Cancel" must match the
        // prompt exactly.
        for (QPushButton* candidate : dialog->findChild<QDialogButtonBox*>()->findChildren<QPushButton*>()) {
            if (candidate->text() == button) {
                QTest::mouseClick(candidate, Qt::LeftButton);
                return;
            }
        }
        // FAIL() returns from this void helper after recording the failure.
        FAIL() << "no button " << button.toStdString();
    }
    void clickDelete(const QString& mood) {
        QTest::mouseClick(cell(mood)->findChild<QToolButton*>(QStringLiteral("deleteFace")), Qt::LeftButton);
    }
    void clickRename(const QString& mood) {
        QTest::mouseClick(cell(mood)->findChild<QToolButton*>(QStringLiteral("renameFace")), Qt::LeftButton);
    }
    void rename(const QString& mood, const QString& typed) {
        clickRename(mood);
        answer(QStringLiteral("faceRenamePrompt"), typed, QStringLiteral("Rename"));
    }

    QTemporaryDir picked;
    // Built from the fixture's state when the test object is made; picked is declared first, so it
    // is made first.
    FaceGallerySection section{*state};
};

TEST_F(FaceGalleryTest, DeletingTheLastFaceBringsBackTheHint) {
    EXPECT_TRUE(hint()->isVisibleTo(&section));
    store.importFace(character, QStringLiteral("calm"), pngBytes(), QStringLiteral("png"));
    store.importFace(character, QStringLiteral("angry"), pngBytes(Qt::blue), QStringLiteral("jpg"));
    EXPECT_FALSE(hint()->isVisibleTo(&section));
    // Moods are shown sorted, so angry comes before calm whatever the import order.
    EXPECT_EQ(shownMoods(), QStringList({"angry", "calm"}));

    clickDelete(QStringLiteral("angry"));
    EXPECT_EQ(shownMoods(), QStringList({"calm"}));
    EXPECT_EQ(faceFiles(), QStringList({"calm.png"}));
    clickDelete(QStringLiteral("calm"));

    EXPECT_TRUE(faceFiles().isEmpty());
    EXPECT_TRUE(shownMoods().isEmpty());
    EXPECT_TRUE(hint()->isVisibleTo(&section));
    EXPECT_EQ(message(), QString());
}

// "Happy.PNG" proposes "happy": the base name lowercased. "  Angry \n" is trimmed and lowercased
// to "angry", and the extension becomes ".png".
TEST_F(FaceGalleryTest, OneFileProposesItsMoodAndImportsUnderTheAcceptedName) {
    const struct {
        const char* typed;  // nullptr: the proposal is accepted as it is
        const char* file;
    } cases[] = {{nullptr, "happy.png"}, {"  Angry \n", "angry.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QStringList before = faceFiles();
        section.importFiles({pick(QStringLiteral("Happy.PNG"))});
        // Nothing is written while the prompt waits for an answer.
        EXPECT_EQ(faceFiles(), before);
        QInputDialog* dialog = prompt(QStringLiteral("faceMoodPrompt"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Face Mood Name");
        EXPECT_EQ(dialog->labelText(), "Enter the mood/emotion name for this face image.");
        EXPECT_EQ(dialog->textValue(), "happy");
        EXPECT_EQ(dialog->findChild<QLineEdit*>()->placeholderText(), "e.g. happy, angry, thinking");

        answer(QStringLiteral("faceMoodPrompt"), c.typed ? QString::fromUtf8(c.typed) : dialog->textValue(),
               QStringLiteral("Import"));
        EXPECT_TRUE(faceFiles().contains(QString::fromLatin1(c.file)));
        EXPECT_EQ(faceFile(QString::fromLatin1(c.file)), pngBytes());
    }
    EXPECT_EQ(shownMoods(), QStringList({"angry", "happy"}));
}

// Each refusal reopens the prompt with the typed text kept and the reason under a blank line.
// "../x" fails on its leading dot before its slash is checked. The 65 x's are one over the
// 64-character limit.
TEST_F(FaceGalleryTest, ARefusedMoodNameAsksAgainWithItsReasonUntilCancelled) {
    const struct {
        QString typed;
        const char* reason;
    } cases[] = {
        {"  ", "The name is empty."},
        {"../x", "The name cannot start with \".\"."},
        {"a/b", "The name cannot contain \"/\" or control characters."},
        {QStringLiteral("a\x07"
                        "b"),
         "The name cannot contain \"/\" or control characters."},
        {".hidden", "The name cannot start with \".\"."},
        {QString(65, QLatin1Char('x')), "The name is longer than 64 characters."},
    };
    section.importFiles({pick(QStringLiteral("face.png"))});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        answer(QStringLiteral("faceMoodPrompt"), c.typed, QStringLiteral("Import"));
        QInputDialog* again = prompt(QStringLiteral("faceMoodPrompt"));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->labelText(),
                  QStringLiteral("Enter the mood/emotion name for this face image.\n\n") + QLatin1String(c.reason));
        EXPECT_EQ(again->findChild<QLabel*>()->textFormat(), Qt::PlainText);
        EXPECT_EQ(again->textValue(), c.typed);
    }
    answer(QStringLiteral("faceMoodPrompt"), QStringLiteral("fine"), QStringLiteral("Cancel"));
    // Running pending events lets the closed prompt go before the lookup below.
    QCoreApplication::processEvents();
    EXPECT_EQ(prompt(QStringLiteral("faceMoodPrompt")), nullptr);
    EXPECT_TRUE(faceFiles().isEmpty());
    // A cancelled import leaves neither a file nor a face in memory.
    EXPECT_TRUE(character->faces().empty());
}

TEST_F(FaceGalleryTest, SeveralFilesGoInAtOnceAndTheLaterOfOneBaseNameWins) {
    const QByteArray gif = twoFrameGif();
    section.importFiles({pick(QStringLiteral("a.png")), pick(QStringLiteral("Sad.JPG"), pngBytes(Qt::blue)),
                         pick(QStringLiteral("A.gif"), gif)});

    // With several files no mood is asked for; each one's lowercased base name is its mood.
    EXPECT_EQ(prompt(QStringLiteral("faceMoodPrompt")), nullptr);
    // "a.png" and "A.gif" both map to mood "a"; the GIF, later in the list, replaces the PNG,
    // whose file does not stay.
    EXPECT_EQ(faceFiles(), QStringList({"a.gif", "sad.jpg"}));
    EXPECT_EQ(character->faces().at(QStringLiteral("a")), gif);
    EXPECT_EQ(shownMoods(), QStringList({"a", "sad"}));
    EXPECT_EQ(message(), QString());
}

// Entries that could hang the import or fill memory are refused by what
// they are, not by their names, and listed together; the rest still go in.
TEST_F(FaceGalleryTest, FilesThatAreNotSmallRegularImagesAreListedAndTheOthersImported) {
    // A named pipe: opening it for reading would wait for a writer that never comes.
    ASSERT_EQ(::mkfifo(QFile::encodeName(picked.filePath(QStringLiteral("pipe.png"))).constData(), 0600), 0);
    const QString missing = picked.filePath(QStringLiteral("missing.png"));
    // In order: a good file, a link to an endless device, a pipe, one byte over the limit, exactly
    // at the limit, a hidden name, a text file and a file that does not exist.
    const QStringList files = {
        pick(QStringLiteral("ok.png")),
        pickLink(QStringLiteral("zero.png"), QStringLiteral("/dev/zero")),
        picked.filePath(QStringLiteral("pipe.png")),
        pickOfSize(QStringLiteral("big.png"), FaceFileReader::maxBytes + 1),
        pickOfSize(QStringLiteral("limit.png"), FaceFileReader::maxBytes),
        pick(QStringLiteral(".secret.png")),
        pick(QStringLiteral("notes.txt")),
        missing,
    };
    testing::internal::CaptureStdout();
    section.importFiles(files);
    const QString out = QString::fromStdString(testing::internal::GetCapturedStdout());

    // limit.png holds only zero bytes yet goes in, while notes.txt holds PNG bytes yet is refused,
    // so the image type is judged by extension.
    EXPECT_EQ(faceFiles(), QStringList({"limit.png", "ok.png"}));
    EXPECT_EQ(message(),
              "Not imported:\n"
              "zero.png \u2014 The file is not a regular file.\n"
              "pipe.png \u2014 The file is not a regular file.\n"
              "big.png \u2014 The file is larger than 20 MiB.\n"
              ".secret.png \u2014 The name cannot start with \".\".\n"
              "notes.txt \u2014 The file is not a PNG, JPEG, GIF or WebP image.");
    EXPECT_EQ(out, QStringLiteral("[AgentSettings] Failed to read image data from %1\n").arg(missing));
}

TEST_F(FaceGalleryTest, AChosenFileThatCannotBeTakenAsksForNoMood) {
    // A single refused file shows its reason and opens no mood prompt.
    section.importFiles({pickLink(QStringLiteral("zero.png"), QStringLiteral("/dev/zero"))});
    EXPECT_EQ(prompt(QStringLiteral("faceMoodPrompt")), nullptr);
    EXPECT_EQ(message(), "Not imported:\nzero.png \u2014 The file is not a regular file.");

    const QString missing = picked.filePath(QStringLiteral("gone.png"));
    testing::internal::CaptureStdout();
    section.importFiles({missing});
    EXPECT_EQ(QString::fromStdString(testing::internal::GetCapturedStdout()),
              QStringLiteral("[AgentSettings] Failed to read image data from %1\n").arg(missing));
    EXPECT_EQ(prompt(QStringLiteral("faceMoodPrompt")), nullptr);
    // A missing file is only logged, and the message from the previous import is cleared.
    EXPECT_EQ(message(), QString());
}

TEST_F(FaceGalleryTest, AFolderImportsItsVisibleImagesInNameOrderAndCountsThem) {
    // b.gif and A.JPG are images; c.txt, the hidden file and the link are not imported.
    pick(QStringLiteral("b.gif"), twoFrameGif());
    pick(QStringLiteral("A.JPG"));
    pick(QStringLiteral("c.txt"));
    pick(QStringLiteral(".hidden.png"));
    pickLink(QStringLiteral("zero.png"), QStringLiteral("/dev/zero"));
    LogCapture log;
    testing::internal::CaptureStdout();
    section.importFolder(picked.path());
    const QString out = QString::fromStdString(testing::internal::GetCapturedStdout());

    // Faces go in by name order: "A.JPG" becomes "a" and is imported before "b".
    EXPECT_EQ(log.infos(QStringLiteral("CharacterStore")),
              QStringList({"Imported face 'a' for Amy", "Imported face 'b' for Amy"}));
    EXPECT_EQ(faceFiles(), QStringList({"a.jpg", "b.gif"}));
    EXPECT_EQ(out, "[AgentSettings] Batch imported 2 face(s) from folder\n");
    // The hidden file and c.txt are skipped silently; only the link to /dev/zero is listed.
    EXPECT_EQ(message(), "Not imported:\nzero.png \u2014 The file is not a regular file.");

    QTemporaryDir noImages;
    testing::internal::CaptureStdout();
    section.importFolder(noImages.path());
    section.importFolder(noImages.filePath(QStringLiteral("no such folder")));
    // An empty folder and one that does not exist both log nothing and clear the message.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(message(), QString());
}

TEST_F(FaceGalleryTest, RenameMovesTheBytesUnderTheNewMoodAndKeepsTheExtension) {
    const QByteArray gif = twoFrameGif();
    store.importFace(character, QStringLiteral("happy"), gif, QStringLiteral("gif"));
    clickRename(QStringLiteral("happy"));
    QInputDialog* dialog = prompt(QStringLiteral("faceRenamePrompt"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Rename Face");
    EXPECT_EQ(dialog->labelText(), "Enter a new mood name for \"happy\".");
    EXPECT_EQ(dialog->textValue(), "happy");
    EXPECT_EQ(dialog->findChild<QLineEdit*>()->placeholderText(), "New mood name");

    // " Joy " is trimmed and lowercased to "joy".
    answer(QStringLiteral("faceRenamePrompt"), QStringLiteral(" Joy "), QStringLiteral("Rename"));

    EXPECT_EQ(faceFiles(), QStringList({"joy.gif"}));
    EXPECT_EQ(faceFile(QStringLiteral("joy.gif")), gif);
    EXPECT_EQ(shownMoods(), QStringList({"joy"}));
    // The moved GIF still animates in the new cell.
    EXPECT_TRUE(cell(QStringLiteral("joy"))->thumbnail()->isAnimated());
}

TEST_F(FaceGalleryTest, RenamingToTheSameNameChangesNothingAndABlankOneIsRefused) {
    store.importFace(character, QStringLiteral("happy"), pngBytes(), QStringLiteral("png"));
    // "HAPPY " comes down to "happy", the current name, so the prompt closes and nothing is moved.
    rename(QStringLiteral("happy"), QStringLiteral("HAPPY "));
    QCoreApplication::processEvents();
    EXPECT_EQ(prompt(QStringLiteral("faceRenamePrompt")), nullptr);

    // A blank name is refused in the rename prompt too, with the reason appended.
    rename(QStringLiteral("happy"), QStringLiteral(" "));
    ASSERT_NE(prompt(QStringLiteral("faceRenamePrompt")), nullptr);
    EXPECT_EQ(prompt(QStringLiteral("faceRenamePrompt"))->labelText(),
              "Enter a new mood name for \"happy\".\n\nThe name is empty.");
    answer(QStringLiteral("faceRenamePrompt"), QString(), QStringLiteral("Cancel"));

    EXPECT_EQ(faceFiles(), QStringList({"happy.png"}));
    EXPECT_EQ(shownMoods(), QStringList({"happy"}));
}

// Moving onto a mood that exists replaces it whole: no file of the old
// image stays behind to come back at the next launch.
TEST_F(FaceGalleryTest, RenamingOntoAnExistingMoodReplacesItsImage) {
    store.importFace(character, QStringLiteral("happy"), pngBytes(), QStringLiteral("png"));
    store.importFace(character, QStringLiteral("sad"), "old jpeg", QStringLiteral("jpg"));
    rename(QStringLiteral("happy"), QStringLiteral("sad"));

    EXPECT_EQ(faceFiles(), QStringList({"sad.png"}));
    EXPECT_EQ(shownMoods(), QStringList({"sad"}));
    // Loading the character afresh from its folder finds only the new sad image, so no file of the
    // old one is left.
    EXPECT_EQ(Character::load(character->directoryURL())->faces(), Character::FaceMap({{"sad", pngBytes()}}));
}

TEST_F(FaceGalleryTest, RenamingAFaceWhoseFileIsGoneWritesAPng) {
    // The store keeps the bytes even after the file is deleted below.
    store.importFace(character, QStringLiteral("happy"), "bytes", QStringLiteral("gif"));
    QFile::remove(QDir(facesFolder()).filePath(QStringLiteral("happy.gif")));
    rename(QStringLiteral("happy"), QStringLiteral("joy"));
    // With the old file gone its extension is unknown, so the rename writes the bytes from memory
    // as PNG.
    EXPECT_EQ(faceFiles(), QStringList({"joy.png"}));
    EXPECT_EQ(faceFile(QStringLiteral("joy.png")), "bytes");
}

// Every cell keeps its buttons; only the picture depends on the bytes.
TEST_F(FaceGalleryTest, ThumbnailsAnimateDecodeOrStayEmpty) {
    const struct {
        const char* mood;
        QByteArray bytes;
        const char* accessibleName;
        bool animated;
        bool still;
    } cases[] = {
        {"wave", twoFrameGif(), "Face: wave (animated)", true, false},
        {"calm", pngBytes(Qt::green, 128), "Face: calm", false, true},
        {"broken", corruptPng, "Face: broken", false, false},
        {"blank", QByteArray(), "Face: blank, no image", false, false},
    };
    // Only the animated case is stored under .gif; the rest go in as .png.
    for (const auto& c : cases)
        store.importFace(character, QString::fromLatin1(c.mood), c.bytes, c.animated ? "gif" : "png");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mood);
        FaceCell* face = cell(QString::fromLatin1(c.mood));
        ASSERT_NE(face, nullptr);
        FaceThumbnail* thumbnail = face->thumbnail();
        // Thumbnails decode in the background, so the checks wait until decoding has ended.
        ASSERT_TRUE(waitUntil([thumbnail] { return !thumbnail->isDecoding(); }, 5000));
        // Every thumbnail is 64×64, even the 128-pixel image and the empty one.
        EXPECT_EQ(thumbnail->size(), QSize(64, 64));
        EXPECT_EQ(thumbnail->accessibleName(), c.accessibleName);
        EXPECT_EQ(thumbnail->isAnimated(), c.animated);
        // A still is made only from decodable single images; the GIF animates instead, and the
        // broken and blank ones get none.
        EXPECT_EQ(!thumbnail->still().isNull(), c.still);
        EXPECT_NE(face->findChild<QToolButton*>(QStringLiteral("deleteFace")), nullptr);
        EXPECT_NE(face->findChild<QToolButton*>(QStringLiteral("renameFace")), nullptr);
    }
}

TEST_F(FaceGalleryTest, MoodNamesShowAsPlainText) {
    store.importFace(character, QStringLiteral("r&d <b>"), pngBytes(), QStringLiteral("png"));
    auto* button = cell(QStringLiteral("r&d <b>"))->findChild<QToolButton*>(QStringLiteral("renameFace"));
    // "&" is doubled in the button text so it shows as a literal ampersand rather than marking a
    // shortcut.
    EXPECT_EQ(button->text(), "r&&d <b>");
    clickRename(QStringLiteral("r&d <b>"));
    EXPECT_EQ(prompt(QStringLiteral("faceRenamePrompt"))->findChild<QLabel*>()->textFormat(), Qt::PlainText);
}

// Failures keep the grid as the disk has it and say why.
TEST_F(FaceGalleryTest, ChangesTheFolderRefusesAreShownAndLeaveTheGridAsItWas) {
    store.importFace(character, QStringLiteral("calm"), pngBytes(), QStringLiteral("png"));
    // Makes the faces folder refuse changes for the test's duration when the system allows it.
    LockedFolder locked(facesFolder());
    if (!locked.isLocked())
        GTEST_SKIP() << "The folder cannot be locked against this user";

    clickDelete(QStringLiteral("calm"));
    EXPECT_TRUE(message().startsWith(QLatin1String("Could not delete the face \"calm\": "))) << message().toStdString();
    rename(QStringLiteral("calm"), QStringLiteral("quiet"));
    EXPECT_TRUE(message().startsWith(QLatin1String("Could not rename the face \"calm\": "))) << message().toStdString();
    section.importFiles({pick(QStringLiteral("wink.png")), pick(QStringLiteral("smile.png"))});
    // Both files are listed, each with its own reason, and neither is stored.
    EXPECT_TRUE(message().startsWith(QStringLiteral("Not imported:\nwink.png \u2014 "))) << message().toStdString();
    EXPECT_TRUE(message().contains(QStringLiteral("\nsmile.png \u2014 "))) << message().toStdString();

    // After each failure the grid still matches the folder on disk.
    EXPECT_EQ(shownMoods(), QStringList({"calm"}));
    EXPECT_EQ(faceFiles(), QStringList({"calm.png"}));
}

TEST_F(FaceGalleryTest, TheImportButtonsOpenTheirPanelsWithoutWaiting) {
    // The click returns while the dialog is still open, so it is found as a child of the section.
    QTest::mouseClick(section.findChild<QPushButton*>(QStringLiteral("importFaces")), Qt::LeftButton);
    auto* files = section.findChild<QFileDialog*>(QStringLiteral("faceFilesDialog"));
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->windowTitle(), "Choose face image(s)");
    EXPECT_EQ(files->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_TRUE(files->nameFilters().first().endsWith(QLatin1String("(*.png *.jpg *.jpeg *.gif *.webp)")));
    // Emitting filesSelected stands for the user's choice, and the files are imported at once.
    emit files->filesSelected({pick(QStringLiteral("one.png")), pick(QStringLiteral("two.png"))});
    EXPECT_EQ(faceFiles(), QStringList({"one.png", "two.png"}));
    files->reject();

    QTest::mouseClick(section.findChild<QPushButton*>(QStringLiteral("importFolder")), Qt::LeftButton);
    auto* folder = section.findChild<QFileDialog*>(QStringLiteral("faceFolderDialog"));
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->windowTitle(), "Choose a folder of face images");
    EXPECT_EQ(folder->fileMode(), QFileDialog::Directory);
    pick(QStringLiteral("three.webp"));
    testing::internal::CaptureStdout();
    // The folder import prints its count to stdout; it is captured and dropped to keep the output
    // quiet.
    emit folder->fileSelected(picked.path());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(faceFiles(), QStringList({"one.png", "three.webp", "two.png"}));
    folder->reject();
}

TEST_F(FaceGalleryTest, Screenshot) {
    // Real face images from the source tree's default character, found through the ZUV_SOURCE_DIR
    // environment variable.
    const QDir shipped(QDir(qEnvironmentVariable("ZUV_SOURCE_DIR")).filePath("resources/DefaultCharacters/Zuv/faces"));
    for (const QString& mood : {QStringLiteral("happy"), QStringLiteral("neutral"), QStringLiteral("thinking")}) {
        QFile face(shipped.filePath(mood + ".png"));
        ASSERT_TRUE(face.open(QIODevice::ReadOnly)) << face.fileName().toStdString();
        store.importFace(character, mood, face.readAll(), QStringLiteral("png"));
    }
    store.importFace(character, QStringLiteral("wave"), twoFrameGif(), QStringLiteral("gif"));
    store.importFace(character, QStringLiteral("broken"), corruptPng, QStringLiteral("png"));
    store.importFace(character, QStringLiteral("blank"), QByteArray(), QStringLiteral("png"));
    store.importFace(character, QStringLiteral("a-very-long-mood-name-that-does-not-fit"), pngBytes(Qt::darkCyan, 32),
                     QStringLiteral("png"));
    SettingsSection card(QStringLiteral("FACES"));
    card.content()->setSpacing(12);
    // Given to the layout, which parents it to card and deletes it with card.
    auto* gallery = new FaceGallerySection(*state);
    card.content()->addWidget(gallery);
    // Two refused files, so the message label shows in the picture.
    gallery->importFiles({pickOfSize(QStringLiteral("huge.png"), FaceFileReader::maxBytes + 1),
                          pickLink(QStringLiteral("zero.png"), QStringLiteral("/dev/zero"))});
    for (FaceThumbnail* thumbnail : gallery->findChildren<FaceThumbnail*>())
        ASSERT_TRUE(waitUntil([thumbnail] { return !thumbnail->isDecoding(); }, 5000));
    // A short further wait runs events before rendering.
    QTest::qWait(200);
    renderEditorPart(&card, QStringLiteral("faces"));

    // A new character with no faces, for the empty gallery with its hint; the restart callback
    // does nothing.
    CharacterEditorState bea(store.createCharacter(QStringLiteral("Bea")), &store, &providers, [] {});
    SettingsSection emptyCard(QStringLiteral("FACES"));
    emptyCard.content()->addWidget(new FaceGallerySection(bea));
    renderEditorPart(&emptyCard, QStringLiteral("faces-empty"));
}

}  // namespace
