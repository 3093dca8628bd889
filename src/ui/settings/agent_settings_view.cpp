/*
 * Builds the agent tab as four sections stacked in a padded column. Each switch, number field and
 * picker is bound both ways to an AppSettings property: the control writes through its setter, and
 * the changed signal writes the stored value back into the control. Rows that matter only while
 * CLI execution or dataset logging is on are kept in members, and showDependentRows shows or hides
 * them whenever either setting changes. The context-file status is read from disk again when the
 * view is shown or its window is activated. The view keeps the settings pointer without owning it
 * and reads through it in its lambdas.
 */
#include "ui/settings/agent_settings_view.h"

#include "core/data_directory.h"
#include "state/app_settings.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/palette.h"
#include "ui/kit/settings_rows.h"
#include "ui/kit/settings_section.h"
#include "ui/kit/text_kit.h"
#include "ui/kit/toggle_switch.h"
#include "ui/settings/segmented_picker.h"
#include "ui/settings/trusted_commands_editor.h"
#include "ui/settings/whole_number_field.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QUrl>
#include <QVBoxLayout>

using TextKit::helpLabel;
using TextKit::titleLabel;

namespace {

// Makes a margin-free vertical column and hands its layout back through the reference. The caller
// fills the layout and places the widget it gets back.
QWidget* column(QVBoxLayout*& layout, int spacing) {
    auto* widget = new QWidget;
    layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

}  // namespace

AgentSettingsView::AgentSettingsView(AppSettings* settings, QWidget* parent) : QWidget(parent), settings_(settings) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(24);
    layout->addWidget(contextSection());
    layout->addWidget(behaviorSection());
    layout->addWidget(sessionSection());
    layout->addWidget(gamesSection());
    layout->addStretch();
    // Both signals drive one handler, which reads both flags, so a change to either recomputes
    // every dependent row.
    connect(settings_, &AppSettings::allowCLIExecutionChanged, this, &AgentSettingsView::showDependentRows);
    connect(settings_, &AppSettings::datasetLoggingChanged, this, &AgentSettingsView::showDependentRows);
    // This runs after behaviorSection has filled cliRows_ and datasetsButton_, so the stored
    // values set visibility before any change signal arrives.
    showDependentRows();
    // The status gets its text now, before the first Show event.
    showContextStatus();
}

// The context file is looked for whenever the tab comes into view or the
// window comes back to the front, as after editing the file elsewhere.
bool AgentSettingsView::event(QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)
        showContextStatus();
    // The event always goes on to QWidget, so showing and activation keep their normal handling.
    return QWidget::event(event);
}

QWidget* AgentSettingsView::contextSection() {
    auto* section = new SettingsSection(QStringLiteral("CONTEXT"));
    QVBoxLayout* rows = section->content();
    rows->setSpacing(10);
    rows->addWidget(titleLabel(QStringLiteral("User Context File")));
    rows->addWidget(helpLabel(
        QStringLiteral("Shared context injected into every character's system prompt. Edit ~/.zuvapp/context.md to "
                       "add personal info like your name, location, interests.")));
    auto* status = new QHBoxLayout;
    status->setSpacing(8);
    // The dot is a plain 8 × 8 widget. Its style sheet in showContextStatus colours it and rounds
    // it with a 4 px radius.
    contextDot_ = new QWidget;
    contextDot_->setFixedSize(8, 8);
    status->addWidget(contextDot_);
    // The text starts empty and is filled by showContextStatus. Its stretch keeps the open button
    // at the right.
    contextText_ = TextKit::label({}, TextKit::font(11), TextKit::Tone::secondary);
    contextText_->setObjectName(QStringLiteral("contextStatus"));
    status->addWidget(contextText_, 1);
    status->addWidget(openButton("user-home", QStringLiteral("Open ~/.zuvapp/"), DataDirectory::path()));
    rows->addLayout(status);
    return section;
}

QWidget* AgentSettingsView::behaviorSection() {
    auto* section = new SettingsSection(QStringLiteral("BEHAVIOR"));
    QVBoxLayout* rows = section->content();
    rows->setSpacing(10);
    // switchRow gets the getter, setter and change signal as member pointers and binds the toggle
    // to them both ways.
    rows->addWidget(switchRow(QStringLiteral("Hard Dismiss"), &AppSettings::hardDismiss, &AppSettings::setHardDismiss,
                              &AppSettings::hardDismissChanged));
    rows->addWidget(
        helpLabel(QStringLiteral("When enabled, pressing DISMISS on a chat kills the interaction immediately. The "
                                 "character won't react or come back with a witty reply.")));
    rows->addWidget(
        helpLabel(QStringLiteral("When disabled (default), the character is told you dismissed — and may follow up.")));
    rows->addWidget(FormParts::divider());
    rows->addWidget(switchRow(QStringLiteral("Allow CLI Execution"), &AppSettings::allowCLIExecution,
                              &AppSettings::setAllowCLIExecution, &AppSettings::allowCLIExecutionChanged));
    rows->addWidget(helpLabel(
        QStringLiteral("When enabled, characters can run shell commands on your behalf. Every command requires your "
                       "explicit approval before execution, unless it matches a trusted command below.")));
    // The warning, its divider and the trusted-commands block are kept together so
    // showDependentRows can hide them as one group. The divider after them stays visible in every
    // case.
    cliRows_ = {cliWarning(), FormParts::divider(), trustedCommands()};
    for (QWidget* row : cliRows_)
        rows->addWidget(row);
    rows->addWidget(FormParts::divider());
    rows->addWidget(switchRow(QStringLiteral("Dataset Logging"), &AppSettings::datasetLogging,
                              &AppSettings::setDatasetLogging, &AppSettings::datasetLoggingChanged));
    rows->addWidget(helpLabel(QStringLiteral(
        "Log agent interactions to ~/.zuvapp/datasets/ as JSONL files for fine-tuning. Images are stripped.")));
    // Kept as a member so showDependentRows can hide it while dataset logging is off.
    datasetsButton_ = openButton("folder", QStringLiteral("Open Datasets Folder"),
                                 DataDirectory::filePath(QStringLiteral("datasets")));
    // Left alignment keeps the button at its natural width instead of stretching it across the
    // card.
    rows->addWidget(datasetsButton_, 0, Qt::AlignLeft);
    return section;
}

QWidget* AgentSettingsView::cliWarning() {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("cliWarning"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* symbol = new QLabel;
    symbol->setPixmap(FormParts::icon("dialog-warning", QStyle::SP_MessageBoxWarning).pixmap(11, 11));
    // Top alignment holds the symbol beside the first line when the warning wraps.
    layout->addWidget(symbol, 0, Qt::AlignTop);
    QLabel* text = TextKit::label(QStringLiteral("Commands run with your user privileges. Only approve commands "
                                                 "you understand, and trust only commands that are safe to run "
                                                 "with any arguments: trusted commands run without asking."),
                                  TextKit::font(11, QFont::Medium));
    // This replaces the primary-tone colour label() gave the text.
    TextKit::setTextColor(text, SystemColor::orangeDark);
    layout->addWidget(text, 1);
    return row;
}

QWidget* AgentSettingsView::trustedCommands() {
    QVBoxLayout* rows = nullptr;
    QWidget* block = column(rows, 6);
    block->setObjectName(QStringLiteral("trustedCommands"));
    rows->addWidget(titleLabel(QStringLiteral("Trusted Commands")));
    rows->addWidget(helpLabel(
        QStringLiteral("Commands starting with these prefixes run without asking for confirmation. One per line.")));
    rows->addWidget(new TrustedCommandsEditor(settings_));
    rows->addWidget(helpLabel(QStringLiteral("Examples: ls, cat, pwd, echo, git status, docker ps")));
    return block;
}

QWidget* AgentSettingsView::sessionSection() {
    auto* section = new SettingsSection(QStringLiteral("SESSION MEMORY"));
    QVBoxLayout* rows = section->content();
    rows->setSpacing(10);
    rows->addWidget(numberRow(QStringLiteral("Max messages per character"), &AppSettings::sessionMaxMessages,
                              &AppSettings::setSessionMaxMessages, &AppSettings::sessionMaxMessagesChanged));
    rows->addWidget(numberRow(QStringLiteral("Max age (days)"), &AppSettings::sessionMaxAgeDays,
                              &AppSettings::setSessionMaxAgeDays, &AppSettings::sessionMaxAgeDaysChanged));
    rows->addWidget(helpLabel(QStringLiteral(
        "Messages exceeding these limits are automatically summarized. Older messages are pruned first.")));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(openButton("folder", QStringLiteral("Open Sessions Folder"),
                                  DataDirectory::filePath(QStringLiteral("sessions"))));
    buttons->addWidget(openButton("user-home", QStringLiteral("Open ~/.zuvapp/"), DataDirectory::path()));
    buttons->addStretch();
    rows->addLayout(buttons);
    return section;
}

QWidget* AgentSettingsView::gamesSection() {
    auto* section = new SettingsSection(QStringLiteral("GAMES"));
    QVBoxLayout* rows = section->content();
    rows->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->addWidget(titleLabel(QStringLiteral("Tic-Tac-Toe Difficulty")));
    row->addStretch();
    auto* picker =
        new SegmentedPicker({QStringLiteral("Easy"), QStringLiteral("Medium"), QStringLiteral("Hard")}, section);
    picker->setFixedWidth(220);
    // Segments match difficulties by position: picker index i stands for element i of this list,
    // so the labels above follow the list's order.
    const QList<TicTacToeDifficulty> difficulties = allTicTacToeDifficulties();
    const auto showDifficulty = [this, picker, difficulties] {
        // A stored difficulty missing from the list gives indexOf −1, which is passed on to the
        // picker as it is.
        picker->setCurrentIndex(int(difficulties.indexOf(settings_->ticTacToeDifficulty())));
    };
    showDifficulty();
    connect(picker, &SegmentedPicker::chosen, this,
            [this, difficulties](int index) { settings_->setTicTacToeDifficulty(difficulties.value(index)); });
    // The picker is the context, so this resync ends when the picker is destroyed.
    connect(settings_, &AppSettings::ticTacToeDifficultyChanged, picker, showDifficulty);
    row->addWidget(picker);
    rows->addLayout(row);
    rows->addWidget(
        helpLabel(QStringLiteral("How well the agent plays tic-tac-toe. Hard is unbeatable (perfect minimax).")));
    return section;
}

// Builds a title with a switch at the right edge, bound to one boolean setting.
QWidget* AgentSettingsView::switchRow(const QString& title, Flag flag, SetFlag setFlag, Changed changed) {
    auto* toggle = new ToggleSwitch;
    toggle->setObjectName(title);
    toggle->setAccessibleName(title);
    // The stored value is set before toggled is connected, so the first fill does not call the
    // setter.
    toggle->setChecked((settings_->*flag)());
    connect(toggle, &ToggleSwitch::toggled, settings_, setFlag);
    connect(settings_, changed, toggle, [this, toggle, flag] {
        // Blocking toggled during the resync keeps the written-back value from calling the setter
        // again.
        const QSignalBlocker quiet(toggle);
        toggle->setChecked((settings_->*flag)());
    });
    return SettingsRows::labelledLine(titleLabel(title), toggle);
}

// Builds a plain 13 px title with a whole-number field at the right, bound to one integer setting.
// The field writes only through committed, and the stored value is set before that signal is
// connected.
QWidget* AgentSettingsView::numberRow(const QString& title, Number number, SetNumber setNumber, Changed changed) {
    auto* field = new WholeNumberField;
    field->setObjectName(title);
    field->setValue((settings_->*number)());
    connect(field, &WholeNumberField::committed, settings_, setNumber);
    connect(settings_, changed, field, [this, field, number] { field->setValue((settings_->*number)()); });
    return SettingsRows::labelledLine(TextKit::label(title, TextKit::font(13)), field);
}

// Opening creates nothing: a folder that does not exist yet stays closed.
QWidget* AgentSettingsView::openButton(const char* themeIcon, const QString& text, const QString& folder) {
    QPushButton* button = FormParts::smallButton(FormParts::icon(themeIcon, QStyle::SP_DirIcon), text,
                                                 [folder] { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); });
    // The text doubles as the object name; the home-folder button appears in two sections, so that
    // name occurs twice.
    button->setObjectName(text);
    return button;
}

// Only the file's existence is checked; an empty context.md still counts as found.
void AgentSettingsView::showContextStatus() {
    const bool found = QFileInfo::exists(DataDirectory::filePath(QStringLiteral("context.md")));
    // name() gives the colour as #rrggbb, which fits the style sheet's background property.
    contextDot_->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;")
                                   .arg((found ? SystemColor::green : SystemColor::orangeDark).name()));
    contextText_->setText(found ? QStringLiteral("context.md found")
                                : QStringLiteral("context.md not found — create it to personalize"));
}

// Every dependent row follows the flag's current value, so calling this again at any time is
// harmless.
void AgentSettingsView::showDependentRows() {
    for (QWidget* row : cliRows_)
        row->setVisible(settings_->allowCLIExecution());
    datasetsButton_->setVisible(settings_->datasetLogging());
}

#include "moc_agent_settings_view.cpp"
