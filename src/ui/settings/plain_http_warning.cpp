#include "ui/settings/plain_http_warning.h"

#include "ui/settings/settings_form.h"

#include <QHostAddress>
#include <QUrl>

PlainHttpWarning::PlainHttpWarning(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(SettingsForm::font(11, QFont::Medium));
    SettingsForm::setTextColor(this, QColor(0xE5, 0x8A, 0x00));
    setText(tr("⚠ Plain http to another machine: what is sent here can be read on the network."));
    hide();
}

void PlainHttpWarning::check(const QString& address) {
    setVisible(isPlainHttpToAnotherHost(address));
}

bool PlainHttpWarning::isPlainHttpToAnotherHost(const QString& address) {
    const QUrl url(address.trimmed());
    if (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0 || url.host().isEmpty())
        return false;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return false;
    const QHostAddress host(url.host());
    return host.isNull() || !host.isLoopback();
}
