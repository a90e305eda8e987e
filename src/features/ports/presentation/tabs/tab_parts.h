#pragma once

class QVBoxLayout;
class QWidget;

namespace velmora {

// A column on the widget without margins, the children `spacing` apart.
QVBoxLayout *tabColumn(QWidget *widget, int spacing = 0);

} // namespace velmora
