#pragma once

#include <QStringList>
#include <QWidget>

class QButtonGroup;

// A row of joined segments of which exactly one is chosen.
class SegmentedPicker : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedPicker(const QStringList& segments, QWidget* parent = nullptr);

    int currentIndex() const;
    // Chooses a segment without signalling the choice.
    void setCurrentIndex(int index);

signals:
    // The user chose another segment than the current one.
    void chosen(int index);

private:
    QButtonGroup* group_;
};
