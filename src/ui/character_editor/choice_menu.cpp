/*
 * A combo box whose items each carry a string value as item data. Only a user's activation is
 * reported, as that value through chosen, so filling or setting it from code stays silent.
 */
#include "ui/character_editor/choice_menu.h"
#include "ui/kit/text_kit.h"

#include <QSignalBlocker>

ChoiceMenu::ChoiceMenu(QWidget* parent) : QComboBox(parent) {
    setFont(TextKit::font(13));
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setMinimumContentsLength(24);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // activated fires only on user interaction, unlike currentIndexChanged, so setCurrentValue and
    // setChoices never emit chosen.
    connect(this, &QComboBox::activated, this, [this](int index) { emit chosen(itemData(index).toString()); });
}

void ChoiceMenu::setChoices(const QList<Choice>& choices, const QString& current) {
    // The blocker silences the index changes that clear and addItem cause while the list is
    // rebuilt.
    const QSignalBlocker blocker(this);
    clear();
    for (const Choice& choice : choices)
        addItem(choice.text, choice.value);
    setCurrentValue(current);
}

void ChoiceMenu::setCurrentValue(const QString& value) {
    // findData gives -1 for an unknown value, and index -1 clears the selection, so nothing is
    // shown.
    setCurrentIndex(findData(value));
}

QString ChoiceMenu::currentValue() const {
    return currentIndex() < 0 ? QString() : currentData().toString();
}

#include "moc_choice_menu.cpp"
