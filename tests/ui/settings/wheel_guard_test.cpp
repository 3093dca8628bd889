/*
 * Checks that a control inside a scrolling page takes the mouse wheel only while it has focus, and
 * that otherwise the wheel scrolls the page. FormTab builds a ScrollingTab holding a slider, a
 * spin box, a combo box and a tall block. It also holds a second slider that is inserted only
 * after the page is shown. One table-driven test runs each control through a wheel turn without
 * focus and then one with focus. A second test repeats the check on the overlay tab of the full
 * settings view.
 */
#include "ui/settings/wheel_guard.h"

#include "characters/character_store.h"
#include "llm/provider_store.h"
#include "state/overlay_settings.h"
#include "support/temp_home.h"
#include "support/wheel.h"
#include "ui/settings/scrolling_tab.h"
#include "ui/settings/settings_view.h"

#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Returns the vertical bar of the nearest enclosing scroll area, or records a failure and returns
// null.
QScrollBar* pageScrollBar(QWidget* control) {
    for (QWidget* above = control->parentWidget(); above; above = above->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(above))
            return area->verticalScrollBar();
    }
    ADD_FAILURE() << "not inside a scrolling page";
    return nullptr;
}

// hasFocus is true only in the active window, so the window is activated before setFocus and the
// wait polls hasFocus.
void focus(QWidget* control) {
    QApplication::setActiveWindow(control->window());
    control->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([control] { return control->hasFocus(); }));
}

// A page with one control of each kind that changes with the wheel, one of
// them added only after the page was shown, and a tall block that makes the
// page scroll.
class FormTab : public ScrollingTab {
public:
    // The slider and the spin box start at 50 of 0 to 100, and the combo box starts at its middle
    // item, so one wheel step in either direction changes the value.
    FormTab() {
        slider->setRange(0, 100);
        slider->setValue(50);
        spinBox->setRange(0, 100);
        spinBox->setValue(50);
        comboBox->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        comboBox->setCurrentIndex(1);
        column()->addWidget(slider);
        column()->addWidget(spinBox);
        column()->addWidget(comboBox);
        auto* tall = new QWidget;
        // The 3000-pixel block makes the content far taller than the 300-pixel page, so the page
        // has room to scroll.
        tall->setMinimumHeight(3000);
        column()->addWidget(tall);
        resize(400, 300);
        // The later slider is added only after show, to check that the guard also covers controls
        // put on a page already on screen. Inserting it at index 0 keeps it at the top, inside the
        // visible area.
        show();
        auto* block = new QWidget;
        auto* row = new QVBoxLayout(block);
        row->addWidget(laterSlider);
        laterSlider->setRange(0, 100);
        laterSlider->setValue(50);
        column()->insertWidget(0, block);
        block->show();
    }

    QSlider* slider = new QSlider(Qt::Horizontal);
    QSpinBox* spinBox = new QSpinBox;
    QComboBox* comboBox = new QComboBox;
    QSlider* laterSlider = new QSlider(Qt::Horizontal);
};

TEST(WheelGuard, ControlsInAScrollingPageTakeTheWheelOnlyWithFocus) {
    FormTab tab;
    ASSERT_TRUE(QTest::qWaitFor([&tab] { return tab.verticalScrollBar()->maximum() > 0; }));
    const struct {
        const char* name;
        QWidget* control;
        std::function<int()> value;
    } cases[] = {
        {"slider", tab.slider, [&tab] { return tab.slider->value(); }},
        {"spin box", tab.spinBox, [&tab] { return tab.spinBox->value(); }},
        {"menu", tab.comboBox, [&tab] { return tab.comboBox->currentIndex(); }},
        {"slider added later", tab.laterSlider, [&tab] { return tab.laterSlider->value(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Putting focus on the page clears any focus left on the previous case's control.
        // Resetting the bar means any movement is measured from 0.
        tab.setFocus();
        tab.verticalScrollBar()->setValue(0);
        const int before = c.value();
        turnWheel(c.control);
        EXPECT_EQ(c.value(), before) << "the control stays as it was";
        EXPECT_GT(tab.verticalScrollBar()->value(), 0) << "the page scrolls";
        EXPECT_FALSE(c.control->hasFocus()) << "the wheel gives no focus";

        focus(c.control);
        // With focus, the page must stay exactly where the first turn left it.
        const int scrolled = tab.verticalScrollBar()->value();
        turnWheel(c.control);
        EXPECT_NE(c.value(), before) << "a control with focus takes the wheel";
        EXPECT_EQ(tab.verticalScrollBar()->value(), scrolled);
    }
}

TEST(WheelGuard, TheWheelScrollsTheOverlayTabPastItsSliders) {
    TempHome home;
    OverlaySettings settings;
    CharacterStore characters;
    ProviderStore providers;
    SettingsView view(&settings, &characters, &providers, nullptr, [] {});
    view.setSelectedTab(int(SettingsView::tabTitles.indexOf(QStringLiteral("Overlay"))));
    view.resize(760, 500);
    view.show();
    auto* slider = view.findChild<QWidget*>(QStringLiteral("horizontalOffset"))->findChild<QSlider*>();
    ASSERT_NE(slider, nullptr);
    QScrollBar* page = pageScrollBar(slider);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->maximum() > 0; }));

    turnWheel(slider);
    // The offset starts at 0, so a 0 here means the unfocused slider ignored the wheel.
    EXPECT_EQ(settings.horizontalOffset(), 0);
    EXPECT_GT(page->value(), 0);

    focus(slider);
    turnWheel(slider);
    EXPECT_NE(settings.horizontalOffset(), 0);
}

}  // namespace
