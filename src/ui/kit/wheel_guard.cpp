#include "ui/kit/wheel_guard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QChildEvent>
#include <QComboBox>
#include <QScrollBar>
#include <QWidget>

WheelGuard::WheelGuard(QWidget* page) : QObject(page), page_(page) {
    watch(page);
}

// A widget's children may come at any time, so each one is watched for its
// own children too.
void WheelGuard::watch(QObject* object) {
    if (!object->isWidgetType())
        return;
    object->installEventFilter(this);
    if (static_cast<QWidget*>(object)->testAttribute(Qt::WA_WState_Polished))
        keepFocusFromTheWheel(object);
    for (QObject* child : object->children())
        watch(child);
}

// Scroll bars belong to the scrolling they show, and a dialog opened from the
// page does not scroll with it, so both keep the wheel.
bool WheelGuard::guards(const QObject* object) const {
    const bool control = (qobject_cast<const QAbstractSlider*>(object) && !qobject_cast<const QScrollBar*>(object)) ||
                         qobject_cast<const QAbstractSpinBox*>(object) || qobject_cast<const QComboBox*>(object);
    return control && static_cast<const QWidget*>(object)->window() == page_->window();
}

void WheelGuard::keepFocusFromTheWheel(QObject* object) const {
    auto* control = static_cast<QWidget*>(object);
    if (guards(object) && control->focusPolicy() == Qt::WheelFocus)
        control->setFocusPolicy(Qt::StrongFocus);
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ChildAdded:
            watch(static_cast<QChildEvent*>(event)->child());
            break;
        // A control's own constructor sets its focus policy after it was
        // added, so the policy is changed once the control is whole.
        case QEvent::Polish:
            keepFocusFromTheWheel(watched);
            break;
        // Ignored, the wheel goes on to the parents and scrolls the page.
        case QEvent::Wheel:
            if (guards(watched) && !static_cast<QWidget*>(watched)->hasFocus()) {
                event->ignore();
                return true;
            }
            break;
        default:
            break;
    }
    return false;
}
