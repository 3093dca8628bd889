/*
 * Tests the section that installs the bundled zuv script, using a temporary home, a resources
 * folder holding the script, and a tools folder that can be put first on PATH. Each test builds a
 * section from a source path and opens it, waiting until the status is known. It then clicks
 * buttons found by object name and waits out the installing state. Finally it checks the status
 * kind and text, the file at ~/.local/bin/zuv and its mode, and which notes and commands are
 * visible. The all-users route runs a pkexec script that records its arguments and exits with a
 * chosen status.
 */
#include "ui/settings/companion_install_section.h"

#include "support/plain_file.h"
#include "support/temp_home.h"
#include "support/wait_until.h"
#include "ui/settings/settings_tab_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Kind = CompanionInstallSection::Kind;

// A copy at the target with exactly these bytes is shown as installed, while any other content is
// shown as another zuv.
const QByteArray kCompanion = "#!/bin/sh\necho shipped zuv\n";

class CompanionInstall : public ::testing::Test {
protected:
    // Each test starts with the script written to the resources folder, as source() names it.
    void SetUp() override { writeFile(source(), kCompanion); }
    // PATH is put back because standInPkexec and the PATH test both change it.
    void TearDown() override { qputenv("PATH", oldPath_); }

    QString source() const { return resources.filePath(QStringLiteral("zuv-cli-bin")); }
    QString target() const { return home.filePath(QStringLiteral(".local/bin/zuv")); }

    // Shows the section, which reads the state, and waits for the result.
    void open(CompanionInstallSection& section) {
        section.show();
        // The status starts unknown and is filled in after showing, so the test waits for it.
        ASSERT_TRUE(waitUntil([&] { return section.cliInstallStatus().kind != Kind::unknown; }));
    }
    void settle(CompanionInstallSection& section) {
        // An install can take a while, hence the 20-second limit before giving up.
        ASSERT_TRUE(waitUntil([&] { return section.cliInstallStatus().kind != Kind::installing; }, 20000));
    }
    template <typename T>
    T* child(CompanionInstallSection& section, const char* name) {
        return section.findChild<T*>(QLatin1String(name));
    }
    QString statusText(CompanionInstallSection& section) { return child<QLabel>(section, "cliStatus")->text(); }

    // The folder of a stand-in pkexec that records its arguments, one a line.
    QString standInPkexec(int status, const QByteArray& error = {}) {
        const QString script = tools.filePath(QStringLiteral("pkexec"));
        // The script writes each argument on its own line to the argv file, prints the given error
        // to stderr and exits with the given status.
        writeFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                              QFile::encodeName(tools.filePath(QStringLiteral("argv"))) + "'\nprintf '" + error +
                              "' >&2\nexit " + QByteArray::number(status) + "\n");
        QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
        // Prepending the tools folder makes this script the pkexec that the section finds first.
        qputenv("PATH", QFile::encodeName(tools.path()) + ":" + oldPath_);
        return tools.filePath(QStringLiteral("argv"));
    }

    TempHome home;
    QTemporaryDir resources;
    QTemporaryDir tools;
    // Read when the fixture is built, before any test changes PATH.
    QByteArray oldPath_ = qgetenv("PATH");
};

TEST_F(CompanionInstall, InstallsIntoTheUsersBinFolder) {
    const struct {
        const char* name;
        std::optional<QByteArray> before;  // at ~/.local/bin/zuv
        Kind shown;
        const char* text;
        const char* button;
    } cases[] = {
        {"nothing there", std::nullopt, Kind::notInstalled, "CLI not installed", "Install CLI"},
        {"ours", kCompanion, Kind::installed, "CLI installed at ~/.local/bin/zuv", "Reinstall CLI"},
        {"another file", QByteArray("#!/bin/sh\necho an older zuv\n"), Kind::another,
         "Another zuv is installed at ~/.local/bin/zuv", "Install CLI"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with only its own file at the target.
        QFile::remove(target());
        if (c.before)
            writeFile(target(), *c.before);
        CompanionInstallSection section(source());
        open(section);
        EXPECT_EQ(section.cliInstallStatus().kind, c.shown);
        EXPECT_EQ(statusText(section), QLatin1String(c.text));
        EXPECT_EQ(child<QPushButton>(section, "installCLI")->text(), QLatin1String(c.button));

        child<QPushButton>(section, "installCLI")->click();
        // Another file is never overwritten without asking; the replace and keep buttons come
        // first.
        if (c.shown == Kind::another) {
            // Asked first; keeping it changes nothing, replacing installs.
            EXPECT_TRUE(child<QPushButton>(section, "replace")->isVisible());
            render(&section, QStringLiteral("companion-another"));
            EXPECT_EQ(readOrMissing(target()), *c.before);
            child<QPushButton>(section, "keep")->click();
            EXPECT_FALSE(child<QPushButton>(section, "replace")->isVisible());
            EXPECT_EQ(readOrMissing(target()), *c.before);
            child<QPushButton>(section, "installCLI")->click();
            child<QPushButton>(section, "replace")->click();
        }
        settle(section);
        EXPECT_EQ(section.cliInstallStatus().kind, Kind::installed);
        EXPECT_EQ(readOrMissing(target()), kCompanion);
        // The installed file must have mode 0755, as the terminal command also uses.
        EXPECT_EQ(std::filesystem::status(QFile::encodeName(target()).toStdString()).permissions(),
                  std::filesystem::perms(0755));
        // Only zuv is left in the folder, so no temporary or hidden file remains beside it.
        EXPECT_EQ(QDir(QFileInfo(target()).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"zuv"});
    }
}

TEST_F(CompanionInstall, AnUnwritableFolderShowsTheErrorAndACommand) {
    // Even root cannot put a file inside a regular file.
    writeFile(home.filePath(QStringLiteral(".local/bin")), "not a folder");
    CompanionInstallSection section(source());
    open(section);
    child<QPushButton>(section, "installCLI")->click();
    settle(section);
    EXPECT_EQ(section.cliInstallStatus().kind, Kind::needsTerminal);
    // The status names the folder it could not create and ends by pointing at the terminal
    // command.
    EXPECT_TRUE(statusText(section).startsWith(QStringLiteral("Could not create the folder ")));
    EXPECT_TRUE(statusText(section).endsWith(QStringLiteral("Run the command below in a terminal.")));
    EXPECT_TRUE(child<QLabel>(section, "terminalCommand")->isVisible());
    render(&section, QStringLiteral("companion-needs-terminal"));

    child<QToolButton>(section, "copyCommand")->click();
    // The source path is single-quoted, and the command installs into /usr/local/bin with mode
    // 0755.
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("sudo install -m 0755 -- '%1' /usr/local/bin/zuv").arg(source()));
}

TEST_F(CompanionInstall, TheTerminalCommandKeepsAnOddSourcePathOneWord) {
    // Spaces, quotes, command substitution, backticks and other shell metacharacters in one path.
    const QString odd = resources.filePath(QStringLiteral("a dir/it's \"zuv\" $(x) `y` ;|&*\\/zuv-cli-bin"));
    writeFile(odd, kCompanion);
    const CompanionInstaller installer(odd);
    const QString command = installer.terminalCommand();
    // sh -n parses without running, so exit code 0 means the command is valid shell syntax.
    EXPECT_EQ(QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-n"), QStringLiteral("-c"), command}), 0);

    // The words the shell makes of it, with sudo swapped for a printer.
    QString printing = command;
    // The first four characters are "sudo", replaced with printf so the shell prints each word it
    // produced on its own line.
    printing.replace(0, 4, QStringLiteral("printf '%s\\n'"));
    QProcess shell;
    shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), printing});
    ASSERT_TRUE(shell.waitForFinished());
    // The odd path must come back as exactly one word, unchanged.
    EXPECT_EQ(QString::fromUtf8(shell.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
              QStringList({"install", "-m", "0755", "--", odd, "/usr/local/bin/zuv"}));
}

TEST_F(CompanionInstall, ForAllUsersRunsPkexecWithAnArgumentVector) {
    const QString odd = resources.filePath(QStringLiteral("with space/it's;zuv-cli-bin"));
    writeFile(odd, kCompanion);
    // Exit status 0 makes the install look successful, though the script copies nothing.
    const QString argv = standInPkexec(0);
    CompanionInstallSection section(odd);
    open(section);
    child<QPushButton>(section, "installForAllUsers")->click();
    settle(section);
    // After the run, the section reads its state again, so the test waits until that finishes.
    ASSERT_TRUE(waitUntil([&] { return section.cliInstallStatus().kind != Kind::unknown; }));
    EXPECT_EQ(QString::fromUtf8(readOrMissing(argv)).split(u'\n', Qt::SkipEmptyParts),
              QStringList({"/usr/bin/install", "-m", "0755", "--", odd, "/usr/local/bin/zuv"}));
    // The stand-in copied nothing, and the user's folder was left alone.
    EXPECT_EQ(section.cliInstallStatus().kind, Kind::notInstalled);
    EXPECT_FALSE(QFile::exists(target()));
}

// The failure says nothing about the user's own copy: the status goes on
// showing it.
TEST_F(CompanionInstall, AFailedPkexecIsShownBesideTheUsersOwnCopy) {
    const struct {
        const char* name;
        bool userCopy;
        Kind shown;
        const char* text;
    } cases[] = {
        {"nothing installed", false, Kind::notInstalled, "CLI not installed"},
        {"installed for the user", true, Kind::installed, "CLI installed at ~/.local/bin/zuv"},
    };
    // Exit 126 with "Request dismissed" on stderr; the failure text quotes that message.
    standInPkexec(126, "Request dismissed");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(target());
        if (c.userCopy)
            writeFile(target(), kCompanion);
        CompanionInstallSection section(source());
        open(section);
        EXPECT_FALSE(child<QLabel>(section, "allUsersFailure")->isVisible());
        child<QPushButton>(section, "installForAllUsers")->click();
        settle(section);
        ASSERT_TRUE(waitUntil([&] { return section.cliInstallStatus().kind != Kind::unknown; }));
        EXPECT_EQ(section.cliInstallStatus().kind, c.shown);
        EXPECT_EQ(statusText(section), QLatin1String(c.text));
        auto* failure = child<QLabel>(section, "allUsersFailure");
        EXPECT_TRUE(failure->isVisible());
        EXPECT_EQ(failure->text(), QStringLiteral("Installing for all users failed: Request dismissed. Run the command "
                                                  "below in a terminal instead."));
        // Plain text keeps the error message from being read as markup.
        EXPECT_EQ(failure->textFormat(), Qt::PlainText);
        EXPECT_TRUE(child<QLabel>(section, "terminalCommand")->isVisible());
        if (c.userCopy)
            render(&section, QStringLiteral("companion-all-users-failed"));

        // A later install starts afresh.
        child<QPushButton>(section, "installCLI")->click();
        settle(section);
        EXPECT_EQ(section.cliInstallStatus().kind, Kind::installed);
        EXPECT_FALSE(failure->isVisible());
        EXPECT_FALSE(child<QLabel>(section, "terminalCommand")->isVisible());
    }
}

TEST_F(CompanionInstall, TheCommandNameStandsOutInTheIntroduction) {
    CompanionInstallSection section(source());
    open(section);
    auto* intro = child<QLabel>(section, "intro");
    // Loading the label's rich text into a QTextDocument separates the visible words from their
    // formatting.
    QTextDocument shown;
    shown.setHtml(intro->text());
    EXPECT_EQ(intro->textFormat(), Qt::RichText);
    EXPECT_EQ(shown.toPlainText(),
              QStringLiteral("Install the zuv command-line tool to use the HTTP API from your terminal."));
    // The first "zuv" in the text must be bold.
    const QTextCursor word = shown.find(QStringLiteral("zuv"));
    EXPECT_EQ(word.charFormat().fontWeight(), QFont::Bold);
    render(&section, QStringLiteral("companion-installed"));
}

TEST_F(CompanionInstall, SaysWhenTheFolderIsNotOnPath) {
    for (const bool onPath : {false, true}) {
        // The folder on PATH carries a trailing slash, and the note must still stay hidden.
        qputenv("PATH", onPath ? QFile::encodeName(home.filePath(QStringLiteral(".local/bin/"))) + ":/usr/bin"
                               : QByteArray("/usr/bin:/bin"));
        QFile::remove(target());
        CompanionInstallSection section(source());
        open(section);
        EXPECT_FALSE(child<QLabel>(section, "pathNote")->isVisible());
        child<QPushButton>(section, "installCLI")->click();
        settle(section);
        // The note appears only after an install into a folder that PATH lacks.
        EXPECT_EQ(child<QLabel>(section, "pathNote")->isVisible(), !onPath) << onPath;
        if (!onPath)
            render(&section, QStringLiteral("companion-installed-off-path"));
    }
}

TEST_F(CompanionInstall, WithoutTheCompanionNothingCanBeInstalled) {
    // An empty source path gives an error status and a disabled install button.
    CompanionInstallSection section{QString()};
    open(section);
    EXPECT_EQ(section.cliInstallStatus().kind, Kind::error);
    EXPECT_EQ(statusText(section), "CLI not found in the app's resources");
    EXPECT_FALSE(child<QPushButton>(section, "installCLI")->isEnabled());
}

}  // namespace
