#include "ui/settings/plain_http_warning.h"

#include "llm/llm_http.h"
#include "ui/kit/palette.h"
#include "ui/settings/settings_form.h"

#include <QUrl>

PlainHttpWarning::PlainHttpWarning(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(SettingsForm::font(11, QFont::Medium));
    SettingsForm::setTextColor(this, Palette::warningOrange);
    setText(tr("⚠ Plain http to another machine: what is sent here can be read on the network."));
    hide();
}

void PlainHttpWarning::check(const QString& address) {
    setVisible(LLMHttp::isPlainHttpToRemoteHost(QUrl(address.trimmed())));
}
