/*
 * Edits the trusted command prefixes as plain text and keeps them in step with AppSettings in both
 * directions. Each edit is parsed and written to the settings. A settings change is shown by
 * rewriting the text when the field is unfocused, or by appending the missing prefixes when it is
 * focused. The storing_ and showing_ flags stop textChanged and cliTrustedPrefixesChanged from
 * feeding each other. fitHeight resizes the box to between 3 and 8 lines as lines come and go.
 */
#include "ui/settings/trusted_commands_editor.h"

#include "state/app_settings.h"
#include "ui/kit/text_kit.h"

#include <QTextBlock>

namespace {

constexpr int kMinimumLines = 3;
constexpr int kMaximumLines = 8;

}  // namespace

TrustedCommandsEditor::TrustedCommandsEditor(AppSettings* settings, QWidget* parent)
    : QPlainTextEdit(parent), settings_(settings) {
    setPlaceholderText(QStringLiteral("One prefix per line"));
    setFont(TextKit::monospaceFont(12));
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // The stored text is shown before textChanged is connected, so filling the field does not
    // write back.
    showStored();
    fitHeight();
    connect(this, &QPlainTextEdit::textChanged, this, &TrustedCommandsEditor::store);
    connect(this, &QPlainTextEdit::blockCountChanged, this, &TrustedCommandsEditor::fitHeight);
    connect(settings_, &AppSettings::cliTrustedPrefixesChanged, this, &TrustedCommandsEditor::follow);
}

QStringList TrustedCommandsEditor::parse(const QString& text) {
    QStringList prefixes;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString prefix = line.trimmed();
        if (!prefix.isEmpty())
            prefixes.append(prefix);
    }
    return prefixes;
}

void TrustedCommandsEditor::store() {
    if (showing_)
        return;
    // storing_ marks the change as ours, so follow leaves the text being typed alone if
    // cliTrustedPrefixesChanged arrives during the setter.
    storing_ = true;
    settings_->setCliTrustedPrefixes(parse(toPlainText()));
    storing_ = false;
}

void TrustedCommandsEditor::follow() {
    if (storing_)
        return;
    // Without focus the field simply mirrors the store.
    if (!hasFocus()) {
        showStored();
        return;
    }
    const QStringList stored = settings_->cliTrustedPrefixes();
    const QStringList typed = parse(toPlainText());
    QStringList added;
    // Only prefixes missing from the typed text are added; e.g. typed "git\nls" with stored git,
    // ls, make appends "make", while a prefix removed from the store stays in the text until focus
    // leaves.
    for (const QString& prefix : stored)
        if (!typed.contains(prefix))
            added.append(prefix);
    if (!added.isEmpty())
        append(added);
}

// Added on lines of their own after the text, leaving the user's cursor and
// selection where they were.
void TrustedCommandsEditor::append(const QStringList& prefixes) {
    QTextCursor user = textCursor();
    const int anchor = user.anchor();
    const int position = user.position();
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    // The insert fires textChanged, so store writes the merged list straight back.
    end.insertText(QLatin1Char('\n') + prefixes.join(QLatin1Char('\n')));
    // Setting the anchor first and then the position with KeepAnchor restores a selection made in
    // either direction; both lie before the end, so the insert does not shift them.
    user.setPosition(anchor);
    user.setPosition(position, QTextCursor::KeepAnchor);
    setTextCursor(user);
}

void TrustedCommandsEditor::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    // Leaving the field replaces the typed text with the stored, parsed form, so blank lines and
    // surrounding spaces disappear.
    showStored();
}

void TrustedCommandsEditor::showStored() {
    const QString stored = settings_->cliTrustedPrefixes().join(QLatin1Char('\n'));
    // Skipping identical text leaves the cursor and undo history untouched.
    if (toPlainText() == stored)
        return;
    showing_ = true;
    setPlainText(stored);
    showing_ = false;
}

void TrustedCommandsEditor::fitHeight() {
    // E.g. 1 line gives a 3-line box, 5 gives 5, and 12 gives 8; further lines scroll.
    const int lines = qBound(kMinimumLines, blockCount(), kMaximumLines);
    const int margins =
        int(2 * document()->documentMargin()) + 2 * frameWidth() + contentsMargins().top() + contentsMargins().bottom();
    setFixedHeight(lines * fontMetrics().lineSpacing() + margins);
}

#include "moc_trusted_commands_editor.cpp"
