#pragma once

#include <QScrollArea>

namespace velmora {

// A row that scrolls sideways, with the ordinary (vertical) wheel too.
class SidewaysScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    void wheelEvent(QWheelEvent *event) override;
};

} // namespace velmora
