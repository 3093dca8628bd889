/*
 * A warning label that starts hidden; check() shows it only while the given address, trimmed, is
 * plain http to a host other than this machine.
 */
#include "ui/settings/plain_http_warning.h"

#include "llm/llm_http.h"
#include "ui/kit/palette.h"
#include "ui/kit/text_kit.h"

#include <QUrl>

PlainHttpWarning::PlainHttpWarning(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(TextKit::font(11, QFont::Medium));
    TextKit::setTextColor(this, Palette::warningOrange);
    setText(tr("⚠ Plain http to another machine: what is sent here can be read on the network."));
    hide();
}

// Trimming first means surrounding spaces in a typed address never hide or show the warning
// wrongly.
void PlainHttpWarning::check(const QString& address) {
    setVisible(LLMHttp::isPlainHttpToRemoteHost(QUrl(address.trimmed())));
}

#include "moc_plain_http_warning.cpp"
