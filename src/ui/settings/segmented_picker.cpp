/*
 * Shows a row of checkable buttons, one per segment name, held in an exclusive QButtonGroup whose
 * ids are the segment positions. currentIndex is therefore the checked id, or -1 before any is
 * checked. User clicks report through chosen, while setCurrentIndex changes the check with the
 * group's signals blocked, so a choice made in code emits nothing.
 */
#include "ui/settings/segmented_picker.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>

SegmentedPicker::SegmentedPicker(const QStringList& segments, QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < segments.size(); ++i) {
        auto* segment = new QPushButton(segments[i], this);
        segment->setObjectName(segments[i]);
        segment->setCheckable(true);
        segment->setCursor(Qt::PointingHandCursor);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Only the outer ends get rounded corners: with three segments the first has 6px on its
        // left, the last 6px on its right and the middle none, so the row reads as one control; a
        // single segment gets both.
        const QString left = i == 0 ? QStringLiteral("6px") : QStringLiteral("0");
        const QString right = i == segments.size() - 1 ? QStringLiteral("6px") : QStringLiteral("0");
        segment->setStyleSheet(
            QStringLiteral("QPushButton { border: 1px solid palette(mid); padding: 3px 8px; background: palette(base);"
                           " border-top-left-radius: %1; border-bottom-left-radius: %1;"
                           " border-top-right-radius: %2; border-bottom-right-radius: %2; }"
                           " QPushButton:checked { background: palette(highlight);"
                           " color: palette(highlighted-text); }")
                .arg(left, right));
        // The id equals the position in segments, which currentIndex and setCurrentIndex rely on.
        group_->addButton(segment, i);
        row->addWidget(segment);
    }
    // A click on the chosen segment changes nothing, so only a segment that
    // becomes checked reports a choice.
    connect(group_, &QButtonGroup::idToggled, this, [this](int index, bool checked) {
        if (checked)
            emit chosen(index);
    });
}

int SegmentedPicker::currentIndex() const {
    return group_->checkedId();
}

void SegmentedPicker::setCurrentIndex(int index) {
    // Blocking the group silences idToggled, so chosen is not emitted; an index with no button
    // leaves the current choice as it was.
    const QSignalBlocker quiet(group_);
    if (QAbstractButton* segment = group_->button(index))
        segment->setChecked(true);
}

#include "moc_segmented_picker.cpp"
