/*
 * Builds a scrolling reference tab for the local overlay HTTP API: the constructor stacks a
 * header, one card per endpoint from apiEndpoint, and a usage-tips section. Any label whose text
 * needs the port is registered through portText with a "%1" pattern, and showPort fills all of
 * them from port(), once at construction and again on each showEvent, so the shown address follows
 * the server once it listens. The Copy button puts apiDocsMarkdown for the current port on the
 * clipboard, and setCopied switches the button to its "Copied!" look until a timer switches it
 * back. port() prefers the running server's port and otherwise uses the port derived from the
 * saved setting.
 */
#include "ui/settings/api_docs_view.h"

#include "api/local_overlay_api_server.h"
#include "state/app_settings.h"
#include "state/color.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/palette.h"
#include "ui/kit/rounded_panel.h"
#include "ui/kit/settings_section.h"
#include "ui/kit/text_kit.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace TextKit;
using namespace FormParts;

namespace {

// How long the Copy button keeps its "Copied!" look, in milliseconds (2000 = two seconds).
constexpr int kCopiedMs = 2000;

// Picks the badge hue by HTTP method: GET, POST and DELETE get fixed system colors, and any other
// method falls back to the widget's primary text tone, which is why a widget is needed.
QColor methodColor(const QString& method, const QWidget* widget) {
    if (method == QLatin1String("GET"))
        return SystemColor::green;
    if (method == QLatin1String("POST"))
        return SystemColor::blueDark;
    if (method == QLatin1String("DELETE"))
        return SystemColor::redDark;
    return toned(widget, Tone::primary);
}

// The label is plain text so a method string is never read as markup; the fill is the badge color
// at 15% opacity, so text and background share one hue.
QLabel* methodBadge(const QString& method) {
    auto* badge = new QLabel(method);
    badge->setTextFormat(Qt::PlainText);
    badge->setFont(monospaceFont(11, QFont::Bold));
    // Called after the label exists because methodColor reads the fallback tone from this widget.
    const QColor color = methodColor(method, badge);
    badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 4px; padding: 3px 8px; }")
                             .arg(Palette::css(color), Palette::css(Color::withOpacity(color, 0.15))));
    return badge;
}

// Stacks a small bold tertiary caption above a body with no margins, so "Request body" and
// "Response" blocks line up with the rest of the card's content.
QWidget* captioned(const QString& caption, QWidget* body) {
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(label(caption, TextKit::font(10, QFont::Bold), Tone::tertiary));
    column->addWidget(body);
    return block;
}

// The reference as copied: the same endpoints as the cards, in Markdown.
const char* const kMarkdown = R"md(# Zuv Zeviv UI — API Reference

Base URL: `http://127.0.0.1:%1`

---

## `GET /health`

Health check endpoint.

**Response**

```json
{ "status": "ok", "port": %1 }
```

---

## `POST /overlay`

Show a one-way notification card. The card appears, plays the typewriter animation, then auto-collapses after the configured duration.

**Request Body**

| Field          | Type     | Required | Description                                                        |
| -------------- | -------- | -------- | ------------------------------------------------------------------ |
| `message`      | `string` | **yes**  | The text to display.                                               |
| `name`         | `string` | no       | Speaker name, displayed as a colored prefix.                       |
| `name_color`   | `string` | no       | Hex color for the name prefix (e.g. `"#7FD6FF"`).                  |
| `image_base64` | `string` | no       | Base-64 encoded image data.                                        |
| `image_url`    | `string` | no       | URL of an image to load. Ignored if `image_base64` is set.         |
| `accent_hex`   | `string` | no       | Accent color hex (default `"#7FD6FF"`).                            |
| `expanded`     | `bool`   | no       | Whether to show the card (default `true`).                         |

**Example**

```bash
curl -X POST http://127.0.0.1:%1/overlay \
  -H "Content-Type: application/json" \
  -d '{"name": "Zuv", "message": "Hello world!"}'
```

**Response**

```json
{ "status": "updated" }
```

---

## `POST /chat`

Show an interactive chat card and wait for the user's response. The HTTP connection stays open until the user answers or dismisses.

**Request Body**

| Field              | Type       | Required | Description                                                     |
| ------------------ | ---------- | -------- | --------------------------------------------------------------- |
| `message`          | `string`   | **yes**  | The question or prompt to display.                              |
| `name`             | `string`   | no       | Speaker name prefix.                                            |
| `name_color`       | `string`   | no       | Hex color for the name prefix.                                  |
| `image_base64`     | `string`   | no       | Base-64 encoded image.                                          |
| `image_url`        | `string`   | no       | URL of an image to load.                                        |
| `accent_hex`       | `string`   | no       | Accent color hex (default `"#7FD6FF"`).                         |
| `proposed_answers` | `[string]` | no       | List of answer choices. If omitted, free-text input is shown.   |

**Example — proposed answers**

```bash
curl -X POST http://127.0.0.1:%1/chat \
  -H "Content-Type: application/json" \
  -d '{"name": "Zuv", "message": "What would you like?", "proposed_answers": ["Explore", "Rest"]}'
```

**Example — free-text input**

```bash
curl -X POST http://127.0.0.1:%1/chat \
  -H "Content-Type: application/json" \
  -d '{"name": "Zuv", "message": "How are you feeling today?"}'
```

**Response** _(sent when the user answers)_

```json
{ "status": "answered", "answer": "Explore" }
```

> If a new `/overlay`, `/chat`, or `/clear` arrives while a `/chat` is pending, the pending chat is cancelled and returns `"answer": ""`.

---

## `GET /listen`

Long-poll for the next user-initiated message from the Compose panel (Super+Shift+K). The connection stays open until the user sends a message.

Multiple `/listen` requests can be queued. When the user composes a message, all pending listeners receive it.

**Example**

```bash
curl http://127.0.0.1:%1/listen
```

**Response**

```json
{ "status": "received", "message": "user's text" }
```

---

## `POST /collapse`

Collapse (hide) the currently visible overlay card.

**Response**

```json
{ "status": "collapsed" }
```

---

## `POST /clear`

Dismiss all UI — overlay, chat, and compose.

**Response**

```json
{ "status": "cleared" }
```

---

## Tips

- Quick test: `curl -X POST http://127.0.0.1:%1/overlay -H 'Content-Type: application/json' -d '{"message": "Hello!"}'`
- `/chat` and `/listen` are long-polling — set an appropriate timeout on your HTTP client.
- The overlay takes keyboard focus only while a card waits for your input.)md";

}  // namespace

// Widgets are added in display order. Endpoints without a request body pass {} for it, which makes
// apiEndpoint leave out the "Request body" block.
APIDocsView::APIDocsView(AppSettings* settings, QWidget* parent) : ScrollingTab(parent), settings_(settings) {
    QVBoxLayout* column = this->column();
    column->addWidget(header());
    column->addWidget(divider());
    // This response example holds "%1", so codeBlock registers it as port text and it shows the
    // live port rather than the placeholder.
    column->addWidget(apiEndpoint(QStringLiteral("GET"), QStringLiteral("/health"),
                                  QStringLiteral("Check if the overlay server is running."), {},
                                  QStringLiteral(R"({"status": "ok", "port": %1})")));
    column->addWidget(apiEndpoint(
        QStringLiteral("POST"), QStringLiteral("/overlay"),
        QStringLiteral("Show a one-way notification card. The card appears, plays the typewriter animation, then "
                       "auto-collapses after the configured duration."),
        QStringLiteral(R"({
  "name": "Zuv",
  "name_color": "#7FD6FF",
  "message": "Hello world!",
  "image_base64": "<base64 PNG>",
  "image_url": "https://...",
  "accent_hex": "#7FD6FF",
  "expanded": true
})"),
        QStringLiteral(R"({"status": "updated"})"),
        QStringLiteral("All fields except `message` are optional. `image_base64` takes precedence over `image_url`. "
                       "Set `expanded` to `false` to skip the expand animation.")));
    column->addWidget(apiEndpoint(
        QStringLiteral("POST"), QStringLiteral("/chat"),
        QStringLiteral("Show an interactive chat card and wait for the user's response. The HTTP connection stays "
                       "open until the user answers or dismisses."),
        QStringLiteral(R"({
  "name": "Zuv",
  "name_color": "#7FD6FF",
  "message": "How are you?",
  "image_base64": "<base64 PNG>",
  "accent_hex": "#7FD6FF",
  "proposed_answers": ["Good", "Meh", "Bad"]
})"),
        QStringLiteral(R"({"status": "answered", "answer": "Good"})"),
        QStringLiteral("`proposed_answers` is optional — if omitted, only the free-text input is shown. If the user "
                       "dismisses without answering, `answer` is an empty string `\"\"`.")));
    column->addWidget(apiEndpoint(
        QStringLiteral("GET"), QStringLiteral("/listen"),
        QStringLiteral("Long-poll for the next user-initiated message from the Compose panel (Super+Shift+K). The "
                       "connection stays open until the user sends a message."),
        {}, QStringLiteral(R"({"status": "received", "message": "Tell me a joke"})"),
        QStringLiteral("Useful for building a \"push-to-talk\" workflow where the user initiates conversation.")));
    column->addWidget(apiEndpoint(QStringLiteral("POST"), QStringLiteral("/collapse"),
                                  QStringLiteral("Collapse (hide) the currently visible overlay card."), {},
                                  QStringLiteral(R"({"status": "collapsed"})")));
    column->addWidget(apiEndpoint(QStringLiteral("POST"), QStringLiteral("/clear"),
                                  QStringLiteral("Dismiss all UI — overlay, chat, and compose."), {},
                                  QStringLiteral(R"({"status": "cleared"})")));
    column->addWidget(divider());
    column->addWidget(usageTips());
    column->addStretch();
    // Must run last: the base URL label and every "%1" code block are only registered by now, and
    // until this call they show empty text.
    showPort();
}

QString APIDocsView::apiDocsMarkdown(quint16 port) {
    return QString::fromUtf8(kMarkdown).arg(port);
}

// While the server listens this is the bound port; before that it is what portFromSetting makes of
// the saved apiPort setting.
quint16 APIDocsView::port() const {
    const LocalOverlayAPIServer& server = LocalOverlayAPIServer::shared();
    if (server.isListening())
        return server.port();
    return LocalOverlayAPIServer::portFromSetting(settings_->apiPort());
}

// Lays out the title and description on the left with the Copy button top-aligned on the right,
// and the base URL row with its network icon below.
QWidget* APIDocsView::header() {
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* top = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(6);
    titles->addWidget(label(QStringLiteral("Local Overlay API"), TextKit::font(18, QFont::Bold)));
    titles->addWidget(label(QStringLiteral("zuv-notch-ui exposes a local HTTP server for external tools, scripts, or "
                                           "backends to drive the notch overlay UI."),
                            TextKit::font(12), Tone::secondary));
    top->addLayout(titles, 1);
    copyButton_ = new QPushButton;
    copyButton_->setObjectName(QStringLiteral("copyReference"));
    copyButton_->setFlat(true);
    copyButton_->setCursor(Qt::PointingHandCursor);
    copyButton_->setFont(TextKit::font(11, QFont::Medium));
    copyButton_->setIconSize(QSize(11, 11));
    connect(copyButton_, &QPushButton::clicked, this, &APIDocsView::copy);
    top->addWidget(copyButton_, 0, Qt::AlignTop);
    column->addLayout(top);

    auto* baseURL = new QHBoxLayout;
    baseURL->setContentsMargins(0, 4, 0, 0);
    baseURL->setSpacing(6);
    auto* network = new QLabel;
    network->setPixmap(icon("network-wired", QStyle::SP_DriveNetIcon).pixmap(11, 11));
    baseURL->addWidget(network);
    // Created with empty text and registered as port text; showPort writes the address into it.
    QLabel* url =
        portText(selectableLabel({}, monospaceFont(12, QFont::DemiBold)), QStringLiteral("http://127.0.0.1:%1"));
    url->setObjectName(QStringLiteral("baseURL"));
    baseURL->addWidget(url);
    baseURL->addStretch();
    column->addLayout(baseURL);
    // Gives the button its initial text, icon and style; it has to come after copyButton_ is
    // created because setCopied uses it.
    setCopied(false);
    return block;
}

// Each card gets an object name from method and path, e.g. "endpoint POST /chat", so cards can be
// found by name. The request block appears only for a non-empty requestBody, and the notes row
// only for non-empty notes.
QWidget* APIDocsView::apiEndpoint(const QString& method, const QString& path, const QString& description,
                                  const QString& requestBody, const QString& responseExample, const QString& notes) {
    auto* card = new RoundedPanel(Color::withOpacity(toned(this, Tone::primary), 0.05), 10);
    card->setObjectName(QStringLiteral("endpoint ") + method + QLatin1Char(' ') + path);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(methodBadge(method));
    title->addWidget(selectableLabel(path, monospaceFont(13, QFont::DemiBold)));
    title->addStretch();
    column->addLayout(title);
    column->addWidget(label(description, TextKit::font(12), Tone::secondary));
    if (!requestBody.isEmpty())
        column->addWidget(captioned(QStringLiteral("Request body"), codeBlock(requestBody)));
    column->addWidget(captioned(QStringLiteral("Response"), codeBlock(responseExample)));
    // Without notes the card is complete here and the info row is skipped.
    if (notes.isEmpty())
        return card;
    auto* note = new QHBoxLayout;
    note->setSpacing(6);
    auto* info = new QLabel;
    info->setPixmap(icon("dialog-information", QStyle::SP_MessageBoxInformation).pixmap(10, 10));
    note->addWidget(info, 0, Qt::AlignTop);
    note->addWidget(label(notes, TextKit::font(11), Tone::secondary), 1);
    column->addLayout(note);
    return card;
}

// Text containing "%1" goes through portText, so it stays empty until showPort fills in the port;
// any other text is set at once.
QWidget* APIDocsView::codeBlock(const QString& text) {
    // Alpha 51 of 255 is a 20% black backdrop behind the code.
    auto* block = new RoundedPanel(QColor(0, 0, 0, 51), 6);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(10, 10, 10, 10);
    QLabel* code = selectableLabel({}, monospaceFont(11));
    if (text.contains(QLatin1String("%1")))
        portText(code, text);
    else
        code->setText(text);
    column->addWidget(code);
    return block;
}

// The icon sits in a fixed 16-pixel column aligned to the top, so tips that wrap onto several
// lines keep their icons lined up with the first line.
QWidget* APIDocsView::tipRow(const QIcon& tipIcon, const QString& text) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* image = new QLabel;
    image->setPixmap(tipIcon.pixmap(11, 11));
    image->setFixedWidth(16);
    image->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(image, 0, Qt::AlignTop);
    layout->addWidget(label(text, TextKit::font(12), Tone::secondary), 1);
    return row;
}

// Builds the tips section: a terminal tip with a curl example that carries the port, then tips on
// the Characters tab and on long-polling timeouts.
QWidget* APIDocsView::usageTips() {
    auto* section = new SettingsSection(QStringLiteral("USAGE TIPS"));
    QVBoxLayout* column = section->content();
    column->setSpacing(10);
    column->addWidget(
        tipRow(icon("utilities-terminal", QStyle::SP_ComputerIcon), QStringLiteral("Quick test from the terminal:")));
    // The curl command contains "%1", so codeBlock registers it and the example always names the
    // current port.
    column->addWidget(
        codeBlock(QStringLiteral("curl -X POST http://127.0.0.1:%1/overlay \\\n"
                                 "  -H 'Content-Type: application/json' \\\n"
                                 "  -d '{\"message\": \"Hello!\"}'")));
    column->addWidget(tipRow(icon("media-playlist-repeat", QStyle::SP_BrowserReload),
                             QStringLiteral("Use the built-in Characters tab for the full agent loop (triggers, "
                                            "memory, tools). Use this API when you want to drive the overlay from "
                                            "your own backend or scripts.")));
    column->addWidget(tipRow(icon("alarm", QStyle::SP_FileDialogInfoView),
                             QStringLiteral("/chat and /listen are long-polling — the connection stays open until "
                                            "there's a response. Set an appropriate timeout on your HTTP client.")));
    return section;
}

// Only records the label and its pattern; the text appears at the next showPort. Returns the label
// so registration can wrap its creation.
QLabel* APIDocsView::portText(QLabel* label, const QString& pattern) {
    portTexts_.append({label, pattern});
    return label;
}

void APIDocsView::showPort() {
    const quint16 current = port();
    for (const auto& [label, pattern] : portTexts_)
        label->setText(pattern.arg(current));
}

// Refreshing on every show makes the tab reflect a server that started, or changed port, after the
// tab was built.
void APIDocsView::showEvent(QShowEvent* event) {
    showPort();
    ScrollingTab::showEvent(event);
}

// Copies the Markdown for the port in use right now, so the copied examples match the addresses
// shown on the cards.
void APIDocsView::copy() {
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(apiDocsMarkdown(port()));
    setCopied(true);
    // Each click resets on its own schedule, so the first click's reset ends
    // the "Copied!" state for all of them.
    QTimer::singleShot(kCopiedMs, this, [this] { setCopied(false); });
}

// Stores the flag read by copied() and swaps text, icon and colors together: green text on a 15%
// green fill when copied, otherwise the secondary tone on a faint white fill (alpha 15 of 255).
void APIDocsView::setCopied(bool copied) {
    copied_ = copied;
    copyButton_->setText(copied ? QStringLiteral("Copied!") : QStringLiteral("Copy"));
    copyButton_->setIcon(copied ? icon("object-select", QStyle::SP_DialogApplyButton)
                                : icon("edit-copy", QStyle::SP_FileDialogDetailedView));
    const QColor text = copied ? SystemColor::green : toned(this, Tone::secondary);
    const QColor fill = copied ? Color::withOpacity(SystemColor::green, 0.15) : QColor(255, 255, 255, 15);
    copyButton_->setStyleSheet(
        QStringLiteral(
            "QPushButton { color: %1; background: %2; border: none; border-radius: 6px; padding: 5px 10px; }")
            .arg(Palette::css(text), Palette::css(fill)));
}

#include "moc_api_docs_view.cpp"
