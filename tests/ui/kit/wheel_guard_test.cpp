/*
 * Checks that turning the wheel over a control in a scrolling page scrolls the page and leaves the
 * control unchanged until the control has focus. FormTab builds the page, shows it, then inserts
 * one more slider. The test runs the same two turns for each of four controls. Before each case,
 * focus goes back to the page and the scroll to the top.
 */
#include "ui/kit/wheel_guard.h"

#include "support/wait_until.h"
#include "support/wheel.h"
#include "ui/kit/scrolling_tab.h"

#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A page with one control of each kind that changes with the wheel, one of
// them added only after the page was shown, and a tall block that makes the
// page scroll.
class FormTab : public ScrollingTab {
public:
    // Each control starts mid-range (50 of 0..100, index 1 of three items), so one wheel step in
    // either direction changes it, which the EXPECT_NE later detects.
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
        // A 3000-pixel block in a 300-pixel-high window gives the vertical scroll bar a nonzero
        // maximum.
        tall->setMinimumHeight(3000);
        column()->addWidget(tall);
        resize(400, 300);
        // The page is visible before laterSlider is added, so the guard must also catch controls
        // that arrive after showing.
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
    // Layout settles after show; until the scroll bar has a range, the "page scrolls" check would
    // fail for reasons unrelated to the wheel.
    ASSERT_TRUE(waitUntil([&tab] { return tab.verticalScrollBar()->maximum() > 0; }));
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
        // Focus and scroll are reset each round because the previous case left its control focused
        // and the page scrolled.
        tab.setFocus();
        tab.verticalScrollBar()->setValue(0);
        const int before = c.value();
        turnWheel(c.control);
        EXPECT_EQ(c.value(), before) << "the control stays as it was";
        EXPECT_GT(tab.verticalScrollBar()->value(), 0) << "the page scrolls";
        EXPECT_FALSE(c.control->hasFocus()) << "the wheel gives no focus";

        giveFocus(c.control);
        // The position after the first turn is kept so the focused turn can be shown to leave the
        // page where it is.
        const int scrolled = tab.verticalScrollBar()->value();
        turnWheel(c.control);
        EXPECT_NE(c.value(), before) << "a control with focus takes the wheel";
        EXPECT_EQ(tab.verticalScrollBar()->value(), scrolled);
    }
}

}  // namespace
