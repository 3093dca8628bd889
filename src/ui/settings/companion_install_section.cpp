/*
 * Installs the companion command-line tool through CompanionInstaller and shows where it stands.
 * Every state change goes through setStatus, which stores a CLIInstallStatus and derives all
 * visible parts from it: icon and text from look(), the terminal-command box, the PATH note, the
 * example line and the buttons' text and enabled state. checkCLIInstallStatus runs each time the
 * widget is shown; installCLI asks first when another copy is found and otherwise calls replace,
 * while installForAllUsers keeps any failure and then checks again. Each coroutine holds a
 * QPointer and stops if the widget was destroyed during an await.
 */
#include "ui/settings/companion_install_section.h"

#include "ui/kit/form_parts.h"
#include "ui/kit/palette.h"
#include "ui/kit/rounded_panel.h"
#include "ui/kit/text_kit.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shortens paths under home only when a slash follows: with home "/home/a",
// "/home/a/.local/bin/zuv" becomes "~/.local/bin/zuv", while "/home/ab/x" stays as it is.
QString shownPath(const QString& path) {
    const QString home = QDir::homePath();
    return path.startsWith(home + QLatin1Char('/')) ? QStringLiteral("~") + path.mid(home.size()) : path;
}

}  // namespace

// An empty source leaves installer_ empty; then the status check reports an error, install actions
// return at once and the buttons stay disabled.
CompanionInstallSection::CompanionInstallSection(const QString& source, QWidget* parent) : QWidget(parent) {
    if (!source.isEmpty())
        installer_.emplace(source);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // Our own fixed text, so it may carry markup.
    QLabel* intro =
        TextKit::label(tr("Install the <b>zuv</b> command-line tool to use the HTTP API from your terminal."),
                       TextKit::font(13), TextKit::Tone::secondary);
    intro->setObjectName(QStringLiteral("intro"));
    intro->setTextFormat(Qt::RichText);
    column->addWidget(intro);

    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    icon_ = new QLabel;
    statusText_ = TextKit::label(QString(), TextKit::font(12), TextKit::Tone::secondary);
    statusText_->setObjectName(QStringLiteral("cliStatus"));
    statusRow->addWidget(icon_);
    statusRow->addWidget(statusText_, 1);
    column->addLayout(statusRow);

    pathNote_ =
        TextKit::helpLabel(tr("~/.local/bin is not on your PATH: add it in your shell's profile to run "
                              "zuv by name."));
    pathNote_->setObjectName(QStringLiteral("pathNote"));
    column->addWidget(pathNote_);

    commandBox_ = new QWidget;
    auto* commandColumn = new QVBoxLayout(commandBox_);
    commandColumn->setContentsMargins(0, 0, 0, 0);
    commandColumn->setSpacing(10);
    allUsersFailureText_ = TextKit::label(QString(), TextKit::font(12), TextKit::Tone::secondary);
    allUsersFailureText_->setObjectName(QStringLiteral("allUsersFailure"));
    commandColumn->addWidget(allUsersFailureText_);
    auto* commandPanel = new RoundedPanel(TextKit::toned(this, TextKit::Tone::faint), 6);
    auto* commandRow = new QHBoxLayout(commandPanel);
    commandRow->setContentsMargins(10, 8, 10, 8);
    commandRow->setSpacing(6);
    command_ = TextKit::selectableLabel(QString(), TextKit::monospaceFont(11));
    command_->setObjectName(QStringLiteral("terminalCommand"));
    command_->setWordWrap(true);
    auto* copy = new QToolButton;
    copy->setObjectName(QStringLiteral("copyCommand"));
    copy->setAutoRaise(true);
    copy->setIcon(FormParts::icon("edit-copy", QStyle::SP_FileIcon));
    copy->setToolTip(tr("Copy to clipboard"));
    // Copies the label's text, which setStatus keeps equal to the installer's terminal command.
    connect(copy, &QToolButton::clicked, this, [this] { QApplication::clipboard()->setText(command_->text()); });
    commandRow->addWidget(command_, 1);
    commandRow->addWidget(copy);
    commandColumn->addWidget(commandPanel);
    commandColumn->addWidget(TextKit::helpLabel(tr("Paste this into a terminal, then enter your password.")));
    column->addWidget(commandBox_);

    confirmation_ = new QWidget;
    auto* confirmRow = new QHBoxLayout(confirmation_);
    confirmRow->setContentsMargins(0, 0, 0, 0);
    confirmationText_ = TextKit::label(QString(), TextKit::font(12, QFont::Medium));
    auto* replaceButton = new QPushButton(tr("Replace"));
    replaceButton->setObjectName(QStringLiteral("replace"));
    auto* keepButton = new QPushButton(tr("Cancel"));
    keepButton->setObjectName(QStringLiteral("keep"));
    // The question is hidden before replacing so it does not linger while the install runs.
    connect(replaceButton, &QPushButton::clicked, this, [this] {
        confirmation_->hide();
        replace();
    });
    connect(keepButton, &QPushButton::clicked, confirmation_, &QWidget::hide);
    confirmRow->addWidget(confirmationText_, 1);
    confirmRow->addWidget(replaceButton);
    confirmRow->addWidget(keepButton);
    confirmation_->hide();
    column->addWidget(confirmation_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    install_ = new QPushButton(FormParts::icon("utilities-terminal", QStyle::SP_ComputerIcon), QString());
    install_->setObjectName(QStringLiteral("installCLI"));
    install_->setFont(TextKit::font(13, QFont::Medium));
    // The coroutine's task is dropped here; it keeps running on its own and reports through
    // setStatus.
    connect(install_, &QPushButton::clicked, this, [this] { installCLI(); });
    installForAll_ = new QPushButton(tr("Install for all users"));
    installForAll_->setObjectName(QStringLiteral("installForAllUsers"));
    installForAll_->setFont(TextKit::font(13, QFont::Medium));
    connect(installForAll_, &QPushButton::clicked, this, [this] { installForAllUsers(); });
    buttons->addWidget(install_);
    buttons->addWidget(installForAll_);
    buttons->addStretch();
    column->addLayout(buttons);

    auto* example = new RoundedPanel(TextKit::textColor(this, 0.05), 4);
    auto* exampleRow = new QHBoxLayout(example);
    exampleRow->setContentsMargins(8, 4, 8, 4);
    QLabel* exampleText = TextKit::label(QStringLiteral("zuv notify \"Hello from terminal!\""),
                                         TextKit::monospaceFont(11), TextKit::Tone::tertiary);
    exampleText->setWordWrap(false);
    exampleRow->addWidget(exampleText);
    example_ = new QWidget;
    auto* exampleLine = new QHBoxLayout(example_);
    exampleLine->setContentsMargins(0, 0, 0, 0);
    exampleLine->addWidget(example);
    exampleLine->addStretch();
    column->addWidget(example_);

    // Runs setStatus once on a default status so every dependent widget starts with consistent
    // text and visibility before the first check.
    setStatus({});
}

// Checks again on every show, after the base class has handled the event.
void CompanionInstallSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    checkCLIInstallStatus();
}

QCoro::Task<> CompanionInstallSection::checkCLIInstallStatus() {
    if (!installer_) {
        setStatus({Kind::error, tr("CLI not found in the app's resources")});
        co_return;
    }
    QPointer<CompanionInstallSection> self(this);
    const CompanionInstaller::Status found = co_await installer_->check();
    // A check that finishes during an install is dropped, so it cannot overwrite the "Installing…"
    // state with a stale result.
    if (!self || status_.kind == Kind::installing)
        co_return;
    switch (found.state) {
        case CompanionInstaller::State::installed:
            setStatus({Kind::installed, found.path});
            break;
        case CompanionInstaller::State::another:
            setStatus({Kind::another, found.path});
            break;
        case CompanionInstaller::State::notInstalled:
            setStatus({Kind::notInstalled, QString()});
            break;
    }
}

// When another copy is installed the user must confirm through the Replace button first; in every
// other state this installs at once.
QCoro::Task<> CompanionInstallSection::installCLI() {
    if (status_.kind == Kind::another) {
        askBeforeReplacing();
        co_return;
    }
    co_await replace();
}

void CompanionInstallSection::askBeforeReplacing() {
    confirmationText_->setText(tr("Replace the other zuv at %1?").arg(shownPath(status_.text)));
    confirmation_->show();
}

// Clears any earlier all-users failure so the command box reflects only this attempt. A failure
// message leads to needsTerminal, which shows the command to run; success records the user target
// as the installed path.
QCoro::Task<> CompanionInstallSection::replace() {
    if (!installer_)
        co_return;
    allUsersFailure_.reset();
    setStatus({Kind::installing, QString()});
    QPointer<CompanionInstallSection> self(this);
    const std::optional<QString> failure = co_await installer_->install();
    if (!self)
        co_return;
    if (failure) {
        setStatus({Kind::needsTerminal, *failure});
        co_return;
    }
    setStatus({Kind::installed, installer_->userTarget()});
}

// Stores the failure (empty on success) and shows "Checking…", then checks again to learn where
// the tool ended up. Because allUsersFailure_ is set, the command box stays visible whatever the
// check finds.
QCoro::Task<> CompanionInstallSection::installForAllUsers() {
    if (!installer_)
        co_return;
    allUsersFailure_.reset();
    setStatus({Kind::installing, QString()});
    QPointer<CompanionInstallSection> self(this);
    const std::optional<QString> failure = co_await installer_->installForAllUsers();
    if (!self)
        co_return;
    allUsersFailure_ = failure;
    setStatus({Kind::unknown, QString()});
    co_await checkCLIInstallStatus();
}

// Installing has no case of its own and falls through to the final return. With needsTerminal and
// a text such as "Permission denied", the status reads "Permission denied. Run the command below
// in a terminal."
CompanionInstallSection::StatusLook CompanionInstallSection::look() const {
    switch (status_.kind) {
        case Kind::needsTerminal:
            return {"utilities-terminal", QStyle::SP_ComputerIcon,
                    tr("%1. Run the command below in a terminal.").arg(status_.text)};
        case Kind::error:
            return {"dialog-error", QStyle::SP_MessageBoxCritical, status_.text};
        case Kind::unknown:
            return {"view-refresh", QStyle::SP_BrowserReload, tr("Checking…")};
        case Kind::installed:
            return {"emblem-ok", QStyle::SP_DialogApplyButton, tr("CLI installed at %1").arg(shownPath(status_.text))};
        case Kind::another:
            return {"dialog-warning", QStyle::SP_MessageBoxWarning,
                    tr("Another zuv is installed at %1").arg(shownPath(status_.text))};
        case Kind::notInstalled:
            return {"dialog-cancel", QStyle::SP_DialogCancelButton, tr("CLI not installed")};
        case Kind::installing:
            break;
    }
    return {"view-refresh", QStyle::SP_BrowserReload, tr("Installing…")};
}

void CompanionInstallSection::setStatus(CLIInstallStatus status) {
    status_ = std::move(status);
    const StatusLook shown = look();
    icon_->setPixmap(FormParts::icon(shown.icon, shown.fallback).pixmap(13, 13));
    statusText_->setText(shown.text);
    TextKit::setTextColor(
        statusText_, status_.kind == Kind::error ? Palette::alertRed : TextKit::toned(this, TextKit::Tone::secondary));
    // The command is offered after a failed user install or a failed all-users install, and the
    // example line is shown only when it is not.
    const bool showsCommand = status_.kind == Kind::needsTerminal || allUsersFailure_;
    allUsersFailureText_->setText(
        allUsersFailure_ ? tr("Installing for all users failed: %1. Run the command below in a terminal instead.")
                               .arg(*allUsersFailure_)
                         : QString());
    allUsersFailureText_->setVisible(allUsersFailure_.has_value());
    commandBox_->setVisible(showsCommand);
    command_->setText(installer_ ? installer_->terminalCommand() : QString());
    example_->setVisible(!showsCommand);
    // The PATH note appears only when the tool is installed exactly at the user target and that
    // folder is not on PATH, so an install found elsewhere never shows it.
    pathNote_->setVisible(status_.kind == Kind::installed && installer_ && status_.text == installer_->userTarget() &&
                          !installer_->isUserFolderOnPath());
    install_->setText(status_.kind == Kind::installed ? tr("Reinstall CLI") : tr("Install CLI"));
    // Both install buttons stay disabled while an install runs and whenever there is no installer.
    install_->setEnabled(status_.kind != Kind::installing && installer_);
    installForAll_->setEnabled(status_.kind != Kind::installing && installer_);
    // The replace question survives only while the status is another; any other state hides it.
    if (status_.kind != Kind::another)
        confirmation_->hide();
    emit statusChanged();
}

#include "moc_companion_install_section.cpp"
