#pragma once

#include "ui/kit/scrolling_tab.h"

#include <QList>
#include <QPair>

class AppSettings;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The reference of the local HTTP API for people who script the notch: one
// card per endpoint, usage tips, and a Copy button for a Markdown version.
// Every address names the port the server listens on.
class APIDocsView : public ScrollingTab {
    Q_OBJECT
public:
    explicit APIDocsView(AppSettings* settings, QWidget* parent = nullptr);

    static QString apiDocsMarkdown(quint16 port);

    // The server's port; before it listens, the one it will be asked for.
    quint16 port() const;
    bool copied() const { return copied_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* header();
    QWidget* apiEndpoint(const QString& method, const QString& path, const QString& description,
                         const QString& requestBody, const QString& responseExample, const QString& notes = {});
    QWidget* tipRow(const QIcon& icon, const QString& text);
    QWidget* usageTips();
    QWidget* codeBlock(const QString& text);
    // Text holding "%1" for the port, filled in now and whenever the tab shows.
    QLabel* portText(QLabel* label, const QString& pattern);
    void showPort();
    void copy();
    void setCopied(bool copied);

    AppSettings* settings_;
    bool copied_ = false;
    QPushButton* copyButton_ = nullptr;
    QList<QPair<QLabel*, QString>> portTexts_;
};
