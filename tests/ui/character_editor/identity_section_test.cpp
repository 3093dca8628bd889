/*
 * Tests the character editor's identity section. The accent colour row reads the character's
 * accent file, and a colour picked in its dialog is written back at once. The header and name
 * labels show the character's name as plain text. The folder label elides a long path, and the
 * folder button hands the folder to the desktop services. The accent test relaunches a store for
 * each case so that the section reads the rewritten file, and FolderOpener takes over file URLs
 * for as long as it lives.
 */
#include "character_editor_fixture.h"

#include "state/color.h"
#include "ui/character_editor/character_detail_view.h"
#include "ui/character_editor/identity_section.h"
#include "ui/kit/color_row.h"
#include "ui/kit/settings_section.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrl>

namespace {

// Stands in for the file manager: remembers the folders it was asked to show.
class FolderOpener : public QObject {
    Q_OBJECT
public:
    // Routes file URLs opened through QDesktopServices to this object's open slot instead of the
    // system file manager. The destructor unregisters the handler so that later tests get the
    // default handling back.
    FolderOpener() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~FolderOpener() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    // Every URL the handler received, in call order, so a test can check that exactly one folder
    // was asked for.
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

class IdentitySectionTest : public CharacterEditorFixture {
protected:
    // Amy as the next launch reads her, after "accent.txt" was replaced.
    std::shared_ptr<Character> withAccentFile(const QByteArray& text) {
        // Truncate so that a shorter text does not keep bytes left over from the previous case's
        // longer file.
        QFile file(characterFile("accent.txt"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        // A new store reads the file afresh. It is kept in a member because the editor state built
        // from it receives only a raw pointer, so the store must outlive the test body.
        relaunched = std::make_unique<CharacterStore>();
        return relaunched->character("Amy");
    }

    std::unique_ptr<CharacterStore> relaunched;
};

struct AccentCase {
    QByteArray file;
    QString shown;
    QColor well;
};

TEST_F(IdentitySectionTest, ShowsTheStoredAccentAndWritesAPickedColourAtOnce) {
    // Each case holds the file bytes, the text the hex label shows, and the colour the dialog
    // opens with. "7fd6ff" is shown upper-cased without a '#'. " #12ab34\n" is trimmed to
    // "#12AB34". "#fff" is shown as "#FFF", but the dialog opens with Color::fallback(), so the
    // short form is not taken as a colour.
    const AccentCase cases[] = {
        {"7fd6ff", "7FD6FF", QColor(0x7F, 0xD6, 0xFF)},
        {" #12ab34\n", "#12AB34", QColor(0x12, 0xAB, 0x34)},
        {"#fff", "#FFF", Color::fallback()},
    };
    for (const AccentCase& test : cases) {
        SCOPED_TRACE(test.file.toStdString());
        const std::shared_ptr<Character> amy = withAccentFile(test.file);
        CharacterEditorState editor(amy, relaunched.get(), &providers, [this] { ++agentRestarts; });
        IdentitySection section(editor);
        auto* accent = section.findChild<ColorRow*>("accent");
        EXPECT_EQ(accent->findChild<QLabel*>("hex")->text(), test.shown);

        // Picking the colour needs no save step; the dialog is expected to open on the stored
        // colour with no alpha channel.
        QTest::mouseClick(accent->well(), Qt::LeftButton);
        ASSERT_NE(accent->dialog(), nullptr);
        EXPECT_EQ(accent->dialog()->currentColor().rgb(), test.well.rgb());
        EXPECT_FALSE(accent->dialog()->testOption(QColorDialog::ShowAlphaChannel));
        accent->dialog()->setCurrentColor(QColor(0x0a, 0xbc, 0xde));
        accent->dialog()->accept();

        // Accepting the dialog is enough to rewrite the file as '#' plus six upper-case hex
        // digits, and the character and the label follow in the same turn.
        EXPECT_EQ(readCharacterFile("accent.txt"), "#0ABCDE");
        EXPECT_EQ(amy->accentHex(), "#0ABCDE");
        EXPECT_EQ(accent->findChild<QLabel*>("hex")->text(), "#0ABCDE");
    }
    // Checked once after every case: changing the accent never restarts the agents.
    EXPECT_EQ(agentRestarts, 0);
}

TEST_F(IdentitySectionTest, ShowsNameAndFolderAsStoredAndOpensTheFolder) {
    // The lower-case name with a non-ASCII letter and a tag-like part checks that the name is
    // shown as typed and never read as markup.
    const auto lower = store.createCharacter(QStringLiteral("zoë <i>"));
    CharacterDetailView view(lower, &store, &providers, [] {});
    // The section header upper-cases the name, including the 'ë', and joins it to its title with
    // an em dash.
    EXPECT_EQ(view.findChild<SettingsSection*>()->findChild<QLabel*>()->text(),
              QStringLiteral("IDENTITY \u2014 ZOË <I>"));
    auto* section = view.findChild<IdentitySection*>();
    auto* name = section->findChild<QLabel*>("name");
    EXPECT_EQ(name->text(), QStringLiteral("zoë <i>"));
    EXPECT_EQ(name->textFormat(), Qt::PlainText);

    auto* directory = section->findChild<QLabel*>("directory");
    // The tool tip always carries the full directory, whatever the label shows.
    EXPECT_EQ(shownToolTip(directory->toolTip()), lower->directoryURL());
    // At 360 pixels the path cannot fit, so the label is expected to elide the start with an
    // ellipsis and keep the folder's own name at the end.
    view.resize(360, view.sizeHint().height());
    view.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(directory->text().contains(QStringLiteral("\u2026"))) << directory->text().toStdString();
    EXPECT_TRUE(directory->text().endsWith(QStringLiteral("zoë <i>"))) << directory->text().toStdString();

    // Installed just before the click so that only the button's request is recorded.
    FolderOpener opener;
    QTest::mouseClick(section->findChild<QPushButton*>("openFolder"), Qt::LeftButton);
    EXPECT_EQ(opener.opened, QList<QUrl>({QUrl::fromLocalFile(lower->directoryURL())}));
}

TEST_F(IdentitySectionTest, Renders) {
    // A non-default accent makes the rendered image show the colour row in use.
    character->setAccentHex("#FF8A65");
    IdentitySection section(*state);
    renderEditorPart(&section, "identity_section");
}

}  // namespace

#include "identity_section_test.moc"
