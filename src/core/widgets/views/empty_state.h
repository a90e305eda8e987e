#pragma once

#include "core/widgets/views/state_placeholder.h"

#include <QString>

namespace velmora {

// The placeholder of an empty list: the icon on a muted circle, the title, and the message when
// there is one.
class EmptyState : public StatePlaceholder {
    Q_OBJECT
public:
    EmptyState(AppIcons icon, const QString &title, const QString &message = {},
               const QMargins &padding = defaultPadding(), QWidget *parent = nullptr);

    // Null when there is no message (also for an empty one).
    DisplayText *message() const { return m_message; }

private:
    DisplayText *m_message = nullptr;
};

} // namespace velmora
