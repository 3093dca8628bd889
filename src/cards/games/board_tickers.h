#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// The agent's "thinking" dots: ".", "..", "..." in turn every 0.45 s while
// running; each start begins again at one dot.
class ThinkingDots : public QObject {
    Q_OBJECT
public:
    explicit ThinkingDots(QObject* parent = nullptr);

    void setRunning(bool running);
    bool isRunning() const { return timer_.isActive(); }
    QString text() const { return QString(dotCount_ + 1, QLatin1Char('.')); }

signals:
    void ticked();

private:
    QTimer timer_;
    int dotCount_ = 0;
};

// A prompt that shows for 0.6 s and hides for 0.6 s in turn, starting shown.
class BlinkingText : public QObject {
    Q_OBJECT
public:
    explicit BlinkingText(QObject* parent = nullptr);

    void setRunning(bool running);
    bool isVisible() const { return visible_; }

signals:
    void ticked();

private:
    QTimer timer_;
    bool visible_ = true;
};
