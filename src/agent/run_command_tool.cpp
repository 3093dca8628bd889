/*
 * Runs a shell command the model asked for, under /bin/zsh -l -c, after three gates. CLI execution
 * must be enabled in settings, the working directory must resolve, and the command must either
 * match a trusted prefix or be approved on a chat card. The trust checks split the command into
 * words on spaces and tabs and reject any word that holds a character outside letters, digits and
 * a short punctuation set. That keeps chains, redirects, quotes and expansions from ever matching
 * a prefix. Only a command whose first word is on a fixed read-only program list is offered "Yes,
 * always", which stores its first two words as a prefix. The output is decoded, capped by grapheme
 * count and returned to the model; the logs get only its lengths.
 */
#include "agent/run_command_tool.h"

#include "agent/agent_brain.h"
#include "agent/agent_panel.h"
#include "agent/brain_log.h"
#include "agent/character_cards.h"
#include "agent/tool_arguments.h"
#include "characters/character.h"
#include "characters/history_store.h"
#include "core/text.h"
#include "overlay/notch_overlay_view_model.h"
#include "state/app_settings.h"

#include <QDir>
#include <QLoggingCategory>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>

// execute compares the card's answer to these strings by exact equality, so these texts are the
// approval tokens themselves.
const QString RunCommandTool::approveOnce = QStringLiteral("Yes, just this time");
const QString RunCommandTool::approveAlways = QStringLiteral("Yes, always");
const QString RunCommandTool::deny = QStringLiteral("No");

namespace {

const QString shell = QStringLiteral("/bin/zsh");
// Used only when the inherited PATH is empty, so the login shell can still find the standard
// programs.
const QString fallbackPath = QStringLiteral("/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin");
// Only spaces and tabs separate words. Any other whitespace, such as a line break, stays inside a
// word and then fails isPlainWord.
const QString wordSeparators = QStringLiteral("[ \\t]+");

// The schema the model sees. Only command is required; execute applies the defaults for the
// directory and the timeout.
LLMToolParameters commandParameters() {
    LLMToolParameters parameters;
    parameters.properties.emplace(
        QStringLiteral("command"),
        LLMPropertySchema{
            QStringLiteral("string"), QStringLiteral("The shell command to execute (via /bin/zsh -c)."), {}});
    parameters.properties.emplace(
        QStringLiteral("working_directory"),
        LLMPropertySchema{QStringLiteral("string"),
                          QStringLiteral("Optional working directory for the command. Defaults to the user's home "
                                         "directory."),
                          {}});
    parameters.properties.emplace(
        QStringLiteral("timeout_seconds"),
        LLMPropertySchema{QStringLiteral("integer"),
                          QStringLiteral("Optional timeout in seconds (default 30, max 120). The command is killed if "
                                         "it exceeds this."),
                          {}});
    parameters.required = {QStringLiteral("command")};
    return parameters;
}

QString home() {
    // $HOME takes precedence over QDir::homePath, so "~" resolves to the same HOME that the child
    // inherits through childEnvironment.
    const QString fromEnvironment = qEnvironmentVariable("HOME");
    return fromEnvironment.isEmpty() ? QDir::homePath() : fromEnvironment;
}

QString trimmedOfBlanks(const QString& text) {
    // Strips only spaces and tabs at the ends. Unlike QString::trimmed, a trailing line break
    // survives and ends up in the last word, which makes the command not plain.
    static const QRegularExpression ends(QStringLiteral("^[ \\t]+|[ \\t]+$"));
    return QString(text).remove(ends);
}

QStringList wordsOf(const QString& text) {
    static const QRegularExpression separators(wordSeparators);
    return trimmedOfBlanks(text).split(separators, Qt::SkipEmptyParts);
}

// Letters, digits and "-_./=:,@+%": nothing the shell expands, chains,
// redirects or quotes.
bool isPlainWord(const QString& word) {
    static const QString punctuation = QStringLiteral("-_./=:,@+%");
    // Checks code points, so a surrogate pair counts as one character. Letters and digits of any
    // script pass, but punctuation passes only from the ASCII set. Example: "ls -la" gives two
    // plain words, while "ls;rm" fails on ';'.
    for (const char32_t codePoint : word.toUcs4()) {
        const bool plain =
            QChar::isLetterOrNumber(codePoint) || (codePoint < 0x80 && punctuation.contains(QChar(codePoint)));
        if (!plain)
            return false;
    }
    // An empty word is not plain.
    return !word.isEmpty();
}

// Whether the command is plain words between spaces and tabs: anything
// else (line breaks included) sits inside a word and makes it not plain.
bool isPlainCommand(const QString& command, QStringList* words) {
    *words = wordsOf(command);
    // An empty or all-blank command yields no words, so it is never trusted and never offered a
    // prefix.
    return !words->isEmpty() && std::all_of(words->begin(), words->end(), isPlainWord);
}

// The one list of programs that "Yes, always" may trust, each named as the
// shell finds it on the PATH. Through every option they have, they only read
// and show: they run no other program and write no file. A list of programs
// not to trust could never be complete, so everything else is approved one
// command at a time.
bool isReadOnlyProgram(const QString& word) {
    // Built once, on the first call, by splitting each group on single spaces. Matching is exact
    // and case-sensitive, so "/bin/ls" or "LS" is not on the list.
    static const QSet<QString> programs = [] {
        const char* const kinds[] = {
            // Listing and reading.
            "ls dir vdir cat tac head tail nl wc cut paste column tr fold fmt expand unexpand rev comm join cmp od "
            "hexdump base32 base64 md5sum sha1sum sha224sum sha256sum sha384sum sha512sum b2sum cksum sum",
            // Searching and finding out where things are.
            "grep which whereis type basename dirname realpath readlink pwd",
            // The system and its users.
            "date cal uname arch nproc uptime free df du stat lscpu lsblk ps locale whoami id groups logname tty "
            "who w",
            // Saying something.
            "echo printf",
        };
        QSet<QString> names;
        for (const char* kind : kinds)
            for (const QString& name : QString::fromLatin1(kind).split(QLatin1Char(' ')))
                names.insert(name);
        return names;
    }();
    return programs.contains(word);
}

bool isHiddenCharacter(char32_t codePoint) {
    // Counts as hidden: control characters (including \n, \t and \r), format characters such as
    // bidi marks and zero-width joiners, and the line and paragraph separators.
    switch (QChar::category(codePoint)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        default:
            // Hangul fillers and the Mongolian vowel separator draw nothing either.
            return codePoint == 0x115F || codePoint == 0x1160 || codePoint == 0x3164 || codePoint == 0xFFA0 ||
                   codePoint == 0x180E;
    }
}

// What was kept of a stream, as text: invalid UTF-8 replaced, and a
// sequence cut by the end of what was kept left out.
QString decodeOutput(QByteArray bytes, qint64 dropped) {
    // Only when bytes were dropped can the kept part end in the middle of a sequence. Otherwise
    // fromUtf8 replaces any invalid bytes itself.
    if (dropped > 0) {
        qsizetype start = bytes.size();
        // Walks back over at most three trailing continuation bytes (10xxxxxx). If the byte before
        // them is a lead byte (11xxxxxx), the lead byte and everything after it are removed.
        // Example: kept bytes ending in E2 82 stop the walk at 82, find E2 as the lead byte, and
        // truncate both.
        while (start > 0 && start > bytes.size() - 4 && (quint8(bytes[start - 1]) & 0xC0) == 0x80)
            --start;
        if (start > 0 && quint8(bytes[start - 1]) >= 0xC0)
            bytes.truncate(start - 1);
    }
    return QString::fromUtf8(bytes);
}

// A stream's length in characters; "+" when the runner dropped some of it,
// whose characters were never counted.
QString lengthText(const QString& text, qint64 dropped) {
    // Counts graphemes through graphemeCount. Example: 120 kept characters with some dropped gives
    // "120+".
    return QString::number(graphemeCount(text)) + (dropped > 0 ? QStringLiteral("+") : QString());
}

QString cutOutput(const QString& text) {
    // The cut is made at maxOutputCharacters graphemes, so a combined character is never split,
    // and the truncation marker is appended after the cut.
    if (graphemeCount(text) <= RunCommandTool::maxOutputCharacters)
        return text;
    return leftGraphemes(text, RunCommandTool::maxOutputCharacters) + QStringLiteral("\n…(truncated)");
}

QStringList childEnvironment() {
    // The child inherits the app's whole environment; only an empty PATH is replaced.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (environment.value(QStringLiteral("PATH")).isEmpty())
        environment.insert(QStringLiteral("PATH"), fallbackPath);
    return environment.toStringList();
}

// The working directory to run in, or nothing when the argument is neither
// absolute nor under the home folder.
std::optional<QString> resolvedDirectory(const std::optional<QString>& argument) {
    // No argument and "~" both mean home, and "~/x" is joined under home. A relative path or a
    // "~user" form gives no value, and execute reports that as an error.
    if (!argument)
        return home();
    if (*argument == QStringLiteral("~"))
        return home();
    if (argument->startsWith(QStringLiteral("~/")))
        return QDir(home()).filePath(argument->mid(2));
    if (QDir::isAbsolutePath(*argument))
        return *argument;
    return std::nullopt;
}

}  // namespace

RunCommandTool::RunCommandTool(NotchOverlayViewModel* viewModel, AgentPanel* panel, AppSettings* settings,
                               std::shared_ptr<Character> character, std::shared_ptr<ChildProcessRunner> runner)
    : AgentTool(QStringLiteral("run_command"),
                QStringLiteral("Execute a shell command on the user's machine. The command will be shown to the user "
                               "for explicit approval before execution. Use this to help the user with system tasks, "
                               "file operations, development workflows, etc. The command runs in /bin/zsh."),
                commandParameters(), ToolExecutionMode::sequential),
      viewModel_(viewModel),
      panel_(panel),
      settings_(settings),
      character_(std::move(character)),
      runner_(std::move(runner)) {
}

// Prefixes match by whole words: "git status" trusts "git status -s" but not "git statusx". A
// blank prefix is ignored, and a command that is not plain is refused whatever the list holds.
// Example: the command "ls  -la" splits to ["ls", "-la"], so extra blanks do not change the match.
bool RunCommandTool::isCommandTrusted(const QString& command, const QStringList& trustedPrefixes) {
    QStringList words;
    if (!isPlainCommand(command, &words))
        return false;
    for (const QString& prefix : trustedPrefixes) {
        const QStringList prefixWords = wordsOf(prefix);
        if (!prefixWords.isEmpty() && words.size() >= prefixWords.size() &&
            words.mid(0, prefixWords.size()) == prefixWords)
            return true;
    }
    return false;
}

std::optional<QString> RunCommandTool::trustablePrefix(const QString& command) {
    QStringList words;
    // isPlainCommand fails when there are no words, so front() is reached only when there is at
    // least one word.
    if (!isPlainCommand(command, &words) || !isReadOnlyProgram(words.front()))
        return std::nullopt;
    // Yields one word for a one-word command: "ls" stays "ls", while "cat notes.txt" gives "cat
    // notes.txt". So the stored prefix includes the first argument when there is one.
    return words.mid(0, 2).join(QLatin1Char(' '));
}

QString RunCommandTool::escapedForDisplay(const QString& text, bool* escaped) {
    QString shown;
    bool any = false;
    for (const char32_t codePoint : text.toUcs4()) {
        if (!isHiddenCharacter(codePoint)) {
            shown += QString::fromUcs4(&codePoint, 1);
            continue;
        }
        any = true;
        if (codePoint == U'\n')
            shown += QStringLiteral("\\n");
        else if (codePoint == U'\t')
            shown += QStringLiteral("\\t");
        else if (codePoint == U'\r')
            shown += QStringLiteral("\\r");
        else
            shown += QStringLiteral("\\u{") + QString::number(uint(codePoint), 16).toUpper() + QLatin1Char('}');
    }
    // The pointer is optional; the logging call in execute passes none.
    if (escaped)
        *escaped = any;
    return shown;
}

QString RunCommandTool::approvalText(const QString& command, const QString& workingDirectory,
                                     const std::optional<QString>& trustedPrefix) {
    bool commandEscaped = false;
    bool directoryEscaped = false;
    QString text = QStringLiteral("Run this command?\n\n> ") + escapedForDisplay(command, &commandEscaped) +
                   QStringLiteral("\n\nWorking directory: ") + escapedForDisplay(workingDirectory, &directoryEscaped);
    if (commandEscaped || directoryEscaped)
        text += QStringLiteral("\n\nIt holds control or invisible characters, shown as \\n, \\t, \\r or \\u{…}.");
    // The prefix note appears only when the card offers "Yes, always".
    if (trustedPrefix)
        text += QStringLiteral("\n\n\"Yes, always\" also runs later commands that start with \"") + *trustedPrefix +
                QStringLiteral("\" without asking.");
    return text;
}

QCoro::Task<AgentToolResult> RunCommandTool::execute(JSONObject arguments) {
    // The setting is checked before any argument is read, so a disabled setting refuses even a
    // malformed call.
    if (!settings_->allowCLIExecution())
        co_return AgentToolResult{QStringLiteral("Error: CLI execution is disabled in settings."), true};
    const std::optional<QString> command = stringArgument(arguments, QStringLiteral("command"));
    if (!command)
        co_return AgentToolResult{QStringLiteral("Error: missing required parameter 'command'."), true};
    const std::optional<QString> directoryArgument = stringArgument(arguments, QStringLiteral("working_directory"));
    const std::optional<QString> directory = resolvedDirectory(directoryArgument);
    if (!directory)
        co_return AgentToolResult{
            QStringLiteral("Error: working_directory must be an absolute path or start with \"~/\"."), true};
    // Timeout rules: absent or below 1 means 30 seconds, and anything above 120 is capped at 120.
    // Examples: 0 becomes 30, 500 becomes 120.
    std::int64_t timeoutSeconds =
        integerArgument(arguments, QStringLiteral("timeout_seconds")).value_or(defaultTimeoutSeconds);
    if (timeoutSeconds < 1)
        timeoutSeconds = defaultTimeoutSeconds;
    timeoutSeconds = std::min<std::int64_t>(timeoutSeconds, maxTimeoutSeconds);

    // Logged escaped: a line break or a bidi control in a command must not
    // forge log lines.
    const QString logged = escapedForDisplay(*command);
    qCInfo(lcAgentBrain, "run_command requested: %s", qPrintable(logged));
    brainLog(LogEntry::Level::info, QStringLiteral("🖥 Command requested: ") + logged);

    // The trusted list is read afresh on each call, so a prefix added by an earlier "Yes, always"
    // applies right away.
    if (isCommandTrusted(*command, settings_->cliTrustedPrefixes())) {
        qCInfo(lcAgentBrain, "Command auto-allowed by trusted prefix.");
        brainLog(LogEntry::Level::info, QStringLiteral("🖥 Auto-allowed (trusted prefix): ") + logged);
    } else {
        const std::optional<QString> prefix = trustablePrefix(*command);
        // The card shows the directory as the model gave it, or "~" when none was given, not the
        // resolved path that the command actually runs in.
        const QString cardText = approvalText(*command, directoryArgument.value_or(QStringLiteral("~")), prefix);
        const QString codingFace = character_->resolvedCodingFace();
        // Answer order on the card: once, then always (only when there is a prefix), then No.
        QStringList answers{approveOnce};
        if (prefix)
            answers.append(approveAlways);
        answers.append(deny);
        const ChatCardRequest request{CardContent::spokenBy(character_->withFace(codingFace), cardText), answers};
        // Suspends until the user answers. The card text is then recorded in history, and the
        // answer too when it is not empty.
        const QString answer = co_await askOnChatCard(viewModel_, panel_, settings_, request);
        HistoryStore::shared()->recordCharacterMessage(character_->name(), character_->accentHex(), cardText,
                                                       codingFace);
        if (!answer.isEmpty())
            HistoryStore::shared()->recordUserMessage(answer);

        // Only the card's own answers approve; typed text, even "yes", denies.
        const bool always = prefix && answer == approveAlways;
        if (answer != approveOnce && !always) {
            qCInfo(lcAgentBrain, "User denied command execution.");
            brainLog(LogEntry::Level::info, QStringLiteral("🖥 Command denied by user"));
            // A denial is returned without the error flag.
            co_return AgentToolResult{QStringLiteral("User denied command execution.")};
        }
        // The contains check keeps duplicates out of the stored list of prefixes.
        if (always && !settings_->cliTrustedPrefixes().contains(*prefix)) {
            settings_->setCliTrustedPrefixes(settings_->cliTrustedPrefixes() << *prefix);
            qCInfo(lcAgentBrain, "Auto-trusted prefix: %s", qPrintable(*prefix));
            brainLog(LogEntry::Level::info, QStringLiteral("🖥 Auto-trusted prefix: ") + *prefix);
        }
    }

    qCInfo(lcAgentBrain, "Executing command: %s", qPrintable(logged));
    brainLog(LogEntry::Level::info, QStringLiteral("🖥 Executing: ") + logged);
    ChildProcessRequest request;
    request.program = shell;
    // -l makes zsh a login shell, so it reads the user's login startup files before running the
    // command.
    request.arguments = {QStringLiteral("-l"), QStringLiteral("-c"), *command};
    request.workingDirectory = *directory;
    request.environment = childEnvironment();
    request.timeout = std::chrono::seconds(timeoutSeconds);
    const ChildProcessResult result = co_await runner_->run(std::move(request));
    // A launch failure produces no exit code; it returns as an error result.
    if (result.launchError) {
        const QString text = QStringLiteral("Failed to launch command: ") + *result.launchError;
        qCCritical(lcAgentBrain, "%s", qPrintable(text));
        brainLog(LogEntry::Level::error, QStringLiteral("🖥 ") + text);
        co_return AgentToolResult{text, true};
    }

    const ChildProcessOutcome& outcome = result.outcome;
    const QString output = decodeOutput(outcome.standardOutput, outcome.droppedOutput);
    const QString errors = decodeOutput(outcome.standardError, outcome.droppedError);
    QString text = QStringLiteral("Exit code: ") + QString::number(outcome.exitCode);
    if (outcome.timedOut)
        text += QStringLiteral(" (killed — exceeded %1s timeout)").arg(timeoutSeconds);
    if (!output.isEmpty())
        text += QStringLiteral("\n\nSTDOUT:\n") + cutOutput(output);
    if (!errors.isEmpty())
        text += QStringLiteral("\n\nSTDERR:\n") + cutOutput(errors);

    // Lengths only: the output itself never reaches the system log.
    const QString outputLength = lengthText(output, outcome.droppedOutput);
    const QString errorLength = lengthText(errors, outcome.droppedError);
    qCInfo(lcAgentBrain, "Command finished — exit %d, stdout %s bytes, stderr %s bytes", outcome.exitCode,
           qPrintable(outputLength), qPrintable(errorLength));
    brainLog(LogEntry::Level::info, QStringLiteral("🖥 Exit %1 — stdout %2B, stderr %3B")
                                        .arg(QString::number(outcome.exitCode), outputLength, errorLength));
    co_return AgentToolResult{text};
}
