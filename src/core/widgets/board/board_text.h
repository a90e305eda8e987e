#pragma once

#include "core/widgets/views/display_text.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace velmora {

// A text cell of a board row: centred, at most two lines.
class BoardText : public QWidget {
    Q_OBJECT
public:
    BoardText(const QString &text, std::optional<QColor> color = std::nullopt, std::optional<int> weight = std::nullopt,
              QWidget *parent = nullptr);

    DisplayText *text() const { return m_text; }

private:
    DisplayText *m_text;
};

} // namespace velmora
