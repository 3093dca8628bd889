#pragma once

#include <QWidget>

class QVBoxLayout;

// A titled card grouping rows of a settings tab. The caller gives the title
// in capitals and fills `content()`.
class SettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSection(const QString& title, QWidget* parent = nullptr);

    QVBoxLayout* content() const { return content_; }

private:
    QVBoxLayout* content_ = nullptr;
};
