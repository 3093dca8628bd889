/*
 * Stacks the given widgets in a margin-free vertical layout on a new parentless widget. The caller
 * places the block, which becomes the parent of every row.
 */
#include "ui/kit/section_block.h"

#include <QVBoxLayout>
#include <QWidget>

namespace SectionBlock {

QWidget* column(std::initializer_list<QWidget*> rows) {
    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // An empty list gives an empty block.
    for (QWidget* row : rows)
        layout->addWidget(row);
    return block;
}

}  // namespace SectionBlock
