/*
 * Fills the shared placeholder with a title and, for a non-empty message, a centred text below it
 * that wraps at 240 pixels.
 */
#include "core/widgets/views/empty_state.h"

#include "core/widgets/views/display_text.h"

#include <QVBoxLayout>

namespace velmora {

EmptyState::EmptyState(AppIcons icon, const QString &title, const QString &message, const QMargins &padding,
                       QWidget *parent)
    : StatePlaceholder(icon, 1.6, &AppColors::surfaceMuted, &AppColors::textFaint, padding, parent)
{
    this->title()->setText(title);
    if (message.isEmpty())
        return;
    column()->addSpacing(6);
    // A copy, so the looser line height stays with this message and the shared small style is
    // unchanged.
    TextStyle style = AppTextStyles::small;
    style.height = 1.55;
    m_message = new DisplayText(message, style, &AppColors::textSubtle, this);
    m_message->setAlignment(Qt::AlignHCenter);
    m_message->setMaximumWidth(240);
    column()->addWidget(m_message, 0, Qt::AlignHCenter);
}

} // namespace velmora
