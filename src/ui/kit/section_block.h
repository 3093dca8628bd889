#pragma once

#include <initializer_list>

class QWidget;

// A titled group of controls inside an editor section.
namespace SectionBlock {

// The widgets stacked at the leading edge, 6 px apart.
QWidget* column(std::initializer_list<QWidget*> rows);

}  // namespace SectionBlock
