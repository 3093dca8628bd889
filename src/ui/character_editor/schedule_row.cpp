/*
 * One editable schedule entry, keyed by its id. The time and context fields report each user edit
 * together with that id. The time is also checked with TriggerConfigWrite::timeRefusal and gets a
 * red border and a tooltip while it is refused; isMarked reports that state. The row never writes
 * the entry itself.
 */
#include "ui/character_editor/schedule_row.h"

#include "ui/character_editor/editor_card_parts.h"
#include "ui/character_editor/trigger_config_write.h"
#include "ui/kit/palette.h"
#include "ui/kit/text_kit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

ScheduleRow::ScheduleRow(const ScheduleEntry& entry, QWidget* parent) : QWidget(parent), id_(entry.id) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    time_ = new QLineEdit(entry.time);
    time_->setObjectName(QStringLiteral("time"));
    time_->setPlaceholderText(QStringLiteral("HH:mm"));
    time_->setFont(TextKit::monospaceFont(12));
    time_->setFixedWidth(64);
    row->addWidget(time_);
    // textEdited fires only on user edits, not on setText. mark runs before the signal, so a
    // listener that reads isMarked sees the current state.
    connect(time_, &QLineEdit::textEdited, this, [this](const QString& time) {
        mark(time);
        emit timeEdited(id_, time);
    });

    auto* context = new QLineEdit(entry.context);
    context->setObjectName(QStringLiteral("context"));
    context->setPlaceholderText(QStringLiteral("Context (e.g. morning greeting)"));
    context->setFont(TextKit::font(12));
    row->addWidget(context, 1);
    connect(context, &QLineEdit::textEdited, this, [this](const QString& text) { emit contextEdited(id_, text); });

    QPushButton* remove =
        EditorCardParts::removeButton("list-remove", QStyle::SP_DialogCancelButton, 12, QStringLiteral("Remove time"));
    row->addWidget(remove);
    connect(remove, &QPushButton::clicked, this, [this] { emit removeRequested(id_); });

    // Marks the loaded time at once, so a value such as "7:30", which lacks the two-digit hour,
    // shows red before any edit.
    mark(entry.time);
}

void ScheduleRow::mark(const QString& time) {
    const QString reason = TriggerConfigWrite::timeRefusal(time);
    // An empty reason means the time is accepted.
    marked_ = !reason.isEmpty();
    TextKit::setPlainToolTip(time_, reason);
    const QString red = SystemColor::redDark.name();
    // An empty style sheet restores the field's default look once the time is valid.
    time_->setStyleSheet(marked_ ? QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 4px;"
                                                  " padding: 1px 2px; }")
                                       .arg(red)
                                 : QString());
}

#include "moc_schedule_row.cpp"
