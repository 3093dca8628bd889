/*
 * Wraps an onboarding view in a fixed-size, margin-free top-level window and reports every close
 * through closed().
 */
#include "app/onboarding_window.h"

#include "ui/settings/onboarding_view.h"

#include <QCloseEvent>
#include <QVBoxLayout>

OnboardingWindow::OnboardingWindow(OnboardingView* view)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
    setWindowTitle(QStringLiteral("Welcome to Zuv Zeviv"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    setFixedSize(480, 400);
}

void OnboardingWindow::closeEvent(QCloseEvent* event) {
    // The close is always accepted; the signal lets the owner decide what closing means.
    event->accept();
    emit closed();
}

#include "moc_onboarding_window.cpp"
