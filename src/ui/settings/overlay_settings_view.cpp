#include "ui/settings/overlay_settings_view.h"

#include "state/app_settings.h"
#include "ui/kit/color_row.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/settings_rows.h"
#include "ui/kit/settings_section.h"
#include "ui/kit/text_kit.h"
#include "ui/kit/toggle_switch.h"
#include "ui/settings/plain_http_warning.h"
#include "ui/settings/whole_number_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kHighestPort = 65535;

// The whole part, cut rather than rounded, as the card's own timing does.
QString whole(double value) {
    return QString::number(qint64(std::trunc(value)));
}

QString seconds(double value) {
    return whole(value) + QStringLiteral("s");
}

QString milliseconds(double value) {
    return whole(value) + QStringLiteral(" ms");
}

QString points(double value) {
    return whole(value) + QStringLiteral(" pt");
}

QString tenthsOfPoints(double value) {
    return QString::asprintf("%.1f pt", value);
}

QVBoxLayout* sectionRows(SettingsSection* section, int spacing) {
    section->content()->setSpacing(spacing);
    return section->content();
}

}  // namespace

OverlaySettingsView::OverlaySettingsView(AppSettings* settings, QWidget* parent)
    : QWidget(parent), settings_(settings) {
    auto* column = new QVBoxLayout(this);
    column->setSpacing(24);
    column->setContentsMargins(24, 24, 24, 24);
    for (QWidget* part :
         {animation(), colors(), layout(), calls(), shape(), startup(), apiServer(), compose(), footer()})
        column->addWidget(part);
    column->addStretch();
}

void OverlaySettingsView::addSlider(QVBoxLayout* rows, const Slider& slider) {
    auto* block = new QWidget;
    block->setObjectName(QLatin1String(slider.name));
    auto* column = new QVBoxLayout(block);
    column->setSpacing(6);
    column->setContentsMargins(0, 0, 0, 0);
    QLabel* value = TextKit::label(QString(), TextKit::monospaceFont(13, QFont::DemiBold), TextKit::Tone::secondary);
    value->setObjectName(QLatin1String("value"));
    value->setWordWrap(false);
    column->addWidget(SettingsRows::labelledLine(TextKit::titleLabel(slider.label), value));
    auto* control = new QSlider(Qt::Horizontal);
    control->setAccessibleName(slider.label);
    // Slider positions count steps, so half-point steps stay whole numbers.
    control->setRange(int(std::lround(slider.minimum / slider.step)), int(std::lround(slider.maximum / slider.step)));
    column->addWidget(control);
    if (!slider.help.isEmpty())
        column->addWidget(TextKit::helpLabel(slider.help));
    rows->addWidget(block);

    AppSettings* settings = settings_;
    const double step = slider.step;
    auto refresh = [settings, get = slider.get, shown = slider.shown, step, value, control] {
        const double stored = (settings->*get)();
        value->setText(shown(stored));
        // A stored value beyond the range only moves the knob to the end.
        const QSignalBlocker blocker(control);
        control->setValue(int(std::lround(stored / step)));
    };
    connect(control, &QSlider::valueChanged, this,
            [settings, set = slider.set, step](int position) { (settings->*set)(position * step); });
    connect(settings_, slider.changed, control, refresh);
    refresh();
}

void OverlaySettingsView::addSwitch(QVBoxLayout* rows, const char* name, const QString& label, const char* iconName,
                                    BoolGetter get, BoolSetter set, Changed changed) {
    auto* toggle = new ToggleSwitch;
    toggle->setObjectName(QLatin1String(name));
    toggle->setAccessibleName(label);
    rows->addWidget(SettingsRows::labelledLine(SettingsRows::symbolTitle(iconName, label), toggle));
    AppSettings* settings = settings_;
    auto refresh = [settings, toggle, get] {
        const QSignalBlocker blocker(toggle);
        toggle->setChecked((settings->*get)());
    };
    connect(toggle, &ToggleSwitch::toggled, this, [settings, set](bool on) { (settings->*set)(on); });
    connect(settings_, changed, toggle, refresh);
    refresh();
}

void OverlaySettingsView::addColor(QVBoxLayout* rows, const QString& label, StringGetter get, StringSetter set,
                                   Changed changed) {
    auto* row = new ColorRow(
        label, [settings = settings_, get] { return (settings->*get)(); },
        [settings = settings_, set](const QString& hex) { (settings->*set)(hex); });
    row->setObjectName(label);
    connect(settings_, changed, row, &ColorRow::refresh);
    rows->addWidget(row);
}

QWidget* OverlaySettingsView::animation() {
    auto* section = new SettingsSection(QStringLiteral("ANIMATION"));
    QVBoxLayout* rows = sectionRows(section, 14);
    addSlider(rows, {"appearanceDuration", tr("Display Duration"), 1, 20, 1, seconds, &AppSettings::appearanceDuration,
                     &AppSettings::setAppearanceDuration, &AppSettings::appearanceDurationChanged,
                     tr("How long the card stays visible after the text finishes.")});
    addSlider(rows, {"textSpeed", tr("Text Speed"), 10, 80, 1, milliseconds, &AppSettings::textSpeed,
                     &AppSettings::setTextSpeed, &AppSettings::textSpeedChanged,
                     tr("Delay per character for the typewriter effect.")});
    return section;
}

QWidget* OverlaySettingsView::colors() {
    auto* section = new SettingsSection(QStringLiteral("COLORS"));
    QVBoxLayout* rows = sectionRows(section, 12);
    addColor(rows, tr("Background"), &AppSettings::bgColorHex, &AppSettings::setBgColorHex,
             &AppSettings::bgColorHexChanged);
    addColor(rows, tr("Border"), &AppSettings::borderColorHex, &AppSettings::setBorderColorHex,
             &AppSettings::borderColorHexChanged);
    addColor(rows, tr("Text"), &AppSettings::textColorHex, &AppSettings::setTextColorHex,
             &AppSettings::textColorHexChanged);
    return section;
}

QWidget* OverlaySettingsView::layout() {
    auto* section = new SettingsSection(QStringLiteral("LAYOUT"));
    QVBoxLayout* rows = sectionRows(section, 14);
    auto* small = new QWidget;
    auto* smallColumn = new QVBoxLayout(small);
    smallColumn->setContentsMargins(0, 0, 0, 0);
    smallColumn->setSpacing(6);
    addSwitch(smallColumn, "smallMode", tr("Small Mode"), nullptr, &AppSettings::smallMode, &AppSettings::setSmallMode,
              &AppSettings::smallModeChanged);
    smallColumn->addWidget(TextKit::helpLabel(tr("Scale the card to ~50 % so it fits snugly under the notch.")));
    rows->addWidget(small);
    rows->addWidget(FormParts::divider());
    addSlider(rows, {"notchOffset", tr("Zeviv Clearance"), 10, 80, 1, points, &AppSettings::notchOffset,
                     &AppSettings::setNotchOffset, &AppSettings::notchOffsetChanged,
                     tr("Top padding to clear the camera notch.")});
    addSlider(rows, {"horizontalOffset", tr("Horizontal Offset"), -80, 80, 1, points, &AppSettings::horizontalOffset,
                     &AppSettings::setHorizontalOffset, &AppSettings::horizontalOffsetChanged,
                     tr("Shift the card left or right.")});
    return section;
}

QWidget* OverlaySettingsView::calls() {
    auto* section = new SettingsSection(QStringLiteral("CALLS"));
    QVBoxLayout* rows = sectionRows(section, 10);
    rows->addWidget(TextKit::helpLabel(tr("Suppress triggers when it looks like you're on a call.")));
    addSwitch(rows, "suppressOnMicActive", tr("Microphone in use"), "audio-input-microphone",
              &AppSettings::suppressOnMicActive, &AppSettings::setSuppressOnMicActive,
              &AppSettings::suppressOnMicActiveChanged);
    addSwitch(rows, "suppressOnCameraActive", tr("Camera in use"), "camera-web", &AppSettings::suppressOnCameraActive,
              &AppSettings::setSuppressOnCameraActive, &AppSettings::suppressOnCameraActiveChanged);
    rows->addWidget(TextKit::helpLabel(
        tr("Either signal is enough to silence triggers. Catches any video-call app without an app list.")));
    return section;
}

QWidget* OverlaySettingsView::shape() {
    auto* section = new SettingsSection(QStringLiteral("SHAPE"));
    QVBoxLayout* rows = sectionRows(section, 14);
    addSlider(rows, {"cornerRadius", tr("Corner Radius"), 0, 40, 1, points, &AppSettings::cornerRadius,
                     &AppSettings::setCornerRadius, &AppSettings::cornerRadiusChanged, QString()});
    addSlider(rows, {"borderWidth", tr("Border Width"), 0, 4, 0.5, tenthsOfPoints, &AppSettings::borderWidth,
                     &AppSettings::setBorderWidth, &AppSettings::borderWidthChanged, QString()});
    addSlider(rows, {"notchVisualWidth", tr("Zeviv Width"), 100, 300, 1, points, &AppSettings::notchVisualWidth,
                     &AppSettings::setNotchVisualWidth, &AppSettings::notchVisualWidthChanged,
                     tr("Initial card width for the drop animation. Tune to match your notch.")});
    return section;
}

QWidget* OverlaySettingsView::startup() {
    auto* section = new SettingsSection(QStringLiteral("STARTUP"));
    QVBoxLayout* rows = sectionRows(section, 10);
    addSwitch(rows, "startupEnabled", tr("Show on launch"), nullptr, &AppSettings::startupEnabled,
              &AppSettings::setStartupEnabled, &AppSettings::startupEnabledChanged);
    rows->addWidget(TextKit::helpLabel(
        tr("Static startup card. If any character has \"Startup greeting\" enabled, that character's LLM-generated "
           "greeting will be shown instead.")));

    auto* name = new QLineEdit;
    name->setObjectName(QStringLiteral("startupName"));
    name->setPlaceholderText(tr("Speaker name"));
    name->setFont(TextKit::monospaceFont(12));
    auto* nameLine = new QWidget;
    auto* nameRow = new QHBoxLayout(nameLine);
    nameRow->setContentsMargins(0, 0, 0, 0);
    QLabel* nameLabel = TextKit::titleLabel(tr("Name"));
    nameLabel->setFixedWidth(50);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(name, 1);
    rows->addWidget(nameLine);
    auto showName = [this, name] {
        if (name->text() != settings_->startupName())
            name->setText(settings_->startupName());
    };
    connect(name, &QLineEdit::textEdited, settings_, &AppSettings::setStartupName);
    connect(settings_, &AppSettings::startupNameChanged, name, showName);
    showName();

    addColor(rows, tr("Name Color"), &AppSettings::startupNameColorHex, &AppSettings::setStartupNameColorHex,
             &AppSettings::startupNameColorHexChanged);

    auto* message = new QPlainTextEdit;
    message->setObjectName(QStringLiteral("startupMessage"));
    message->setFont(TextKit::monospaceFont(12));
    message->setMinimumHeight(60);
    message->setMaximumHeight(120);
    message->document()->setDocumentMargin(6);
    message->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: rgba(0,0,0,38); border-radius: 6px;"
                       " border: 1px solid palette(mid); }"));
    auto* messageBlock = new QWidget;
    auto* messageColumn = new QVBoxLayout(messageBlock);
    messageColumn->setContentsMargins(0, 0, 0, 0);
    messageColumn->setSpacing(6);
    messageColumn->addWidget(TextKit::titleLabel(tr("Message")));
    messageColumn->addWidget(message);
    messageColumn->addWidget(TextKit::helpLabel(tr("Press Return for a new line. Shown at app launch.")));
    rows->addWidget(messageBlock);
    auto showMessage = [this, message] {
        if (message->toPlainText() != settings_->startupMessage())
            message->setPlainText(settings_->startupMessage());
    };
    // Programmatic text changes signal too; only a real difference is stored.
    connect(message, &QPlainTextEdit::textChanged, this, [this, message] {
        if (message->toPlainText() != settings_->startupMessage())
            settings_->setStartupMessage(message->toPlainText());
    });
    connect(settings_, &AppSettings::startupMessageChanged, message, showMessage);
    showMessage();
    return section;
}

QWidget* OverlaySettingsView::apiServer() {
    auto* section = new SettingsSection(QStringLiteral("API SERVER"));
    QVBoxLayout* rows = sectionRows(section, 8);
    auto* port = new WholeNumberField;
    port->setMaximum(kHighestPort);
    port->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    port->setObjectName(QStringLiteral("apiPort"));
    port->setPlaceholderText(QString::number(AppSettings::defaultApiPort));
    port->setFont(TextKit::monospaceFont(12));
    port->setFixedWidth(80);
    rows->addWidget(SettingsRows::labelledLine(TextKit::titleLabel(tr("Port")), port));
    rows->addWidget(TextKit::helpLabel(tr("Restart the app after changing the port.")));
    connect(port, &WholeNumberField::committed, settings_, &AppSettings::setApiPort);
    auto showPort = [this, port] { port->setValue(settings_->apiPort()); };
    connect(settings_, &AppSettings::apiPortChanged, port, showPort);
    showPort();
    return section;
}

QWidget* OverlaySettingsView::compose() {
    auto* section = new SettingsSection(QStringLiteral("COMPOSE"));
    QVBoxLayout* rows = sectionRows(section, 8);
    rows->addWidget(TextKit::titleLabel(tr("Talk Endpoint")));
    auto* endpoint = new QLineEdit;
    endpoint->setObjectName(QStringLiteral("talkEndpointURL"));
    endpoint->setPlaceholderText(QStringLiteral("http://127.0.0.1:8787/talk"));
    endpoint->setFont(TextKit::monospaceFont(12));
    rows->addWidget(endpoint);
    auto* warning = new PlainHttpWarning;
    warning->setObjectName(QStringLiteral("talkEndpointWarning"));
    rows->addWidget(warning);
    rows->addWidget(TextKit::helpLabel(tr("Composed messages are forwarded as POST to this URL.")));
    auto showEndpoint = [this, endpoint, warning] {
        if (endpoint->text() != settings_->talkEndpointURL())
            endpoint->setText(settings_->talkEndpointURL());
        warning->check(settings_->talkEndpointURL());
    };
    connect(endpoint, &QLineEdit::textEdited, settings_, &AppSettings::setTalkEndpointURL);
    connect(settings_, &AppSettings::talkEndpointURLChanged, endpoint, showEndpoint);
    showEndpoint();
    return section;
}

QWidget* OverlaySettingsView::footer() {
    auto* footer = new QWidget;
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* reset = new QPushButton(tr("Reset Overlay to Defaults"));
    reset->setObjectName(QStringLiteral("resetOverlay"));
    reset->setFont(TextKit::font(13, QFont::Medium));
    connect(reset, &QPushButton::clicked, settings_, &AppSettings::resetToDefaults);
    column->addWidget(reset);
    QLabel* endpoint = TextKit::label(QString(), TextKit::monospaceFont(11, QFont::Medium), TextKit::Tone::tertiary);
    endpoint->setObjectName(QStringLiteral("apiEndpoint"));
    endpoint->setAlignment(Qt::AlignCenter);
    column->addWidget(endpoint);
    auto showEndpoint = [this, endpoint] {
        endpoint->setText(QStringLiteral("API endpoint:  http://127.0.0.1:") + QString::number(settings_->apiPort()));
    };
    connect(settings_, &AppSettings::apiPortChanged, endpoint, showEndpoint);
    showEndpoint();
    return footer;
}

#include "moc_overlay_settings_view.cpp"
