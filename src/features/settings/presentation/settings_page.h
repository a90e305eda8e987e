#pragma once

class QScrollArea;
class QWidget;

namespace velmora {

// The scrolling body of a settings page: the content centred at most 760 wide, inset by the gutter plus 16.
QScrollArea *settingsPageScroll(QWidget *content);

} // namespace velmora
