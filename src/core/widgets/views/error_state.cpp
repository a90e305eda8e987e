/*
 * Shows the text of a failed load above a retry button. The constructor leaves both texts unset,
 * because the catalogue depends on where the view is placed; showing the view fills them in, and a
 * new error or language refreshes them while it is visible.
 */
#include "core/widgets/views/error_state.h"

#include "core/network/error_text.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/l10n_context.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QVBoxLayout>

namespace velmora {

ErrorState::ErrorState(std::exception_ptr error, std::function<void()> retry, const QMargins &padding,
                       QWidget *parent)
    : StatePlaceholder(AppIcons::alertTriangle, 1.8, &AppColors::dangerSoft, &AppColors::dangerText, padding, parent),
      m_error(std::move(error))
{
    title()->setMaximumWidth(320);
    column()->addSpacing(16);
    m_retry = new AppButton(QString(), std::move(retry), AppButtonVariant::secondary, AppButtonSize::md, this);
    m_retry->setLeadingIcon(AppIcons::rotateCcw);
    column()->addWidget(m_retry, 0, Qt::AlignHCenter);
}

void ErrorState::setError(std::exception_ptr error)
{
    m_error = std::move(error);
    // A hidden view just stores the error, since showEvent writes the texts anyway. Writing them
    // before the view is placed could also throw, as l10n needs a catalogue above.
    if (isVisible())
        retext();
}

void ErrorState::retext()
{
    // The catalogue is found through the widgets above, so texts wait until the view is placed.
    const AppLocalizations &l10n = L10nContext::l10n(this);
    title()->setText(errorText(l10n, m_error));
    m_retry->setLabel(l10n.retry());
}

void ErrorState::showEvent(QShowEvent *event)
{
    StatePlaceholder::showEvent(event);
    retext();
}

void ErrorState::changeEvent(QEvent *event)
{
    StatePlaceholder::changeEvent(event);
    // A hidden view takes up the new language the next time it is shown.
    if (event->type() == QEvent::LanguageChange && isVisible())
        retext();
}

} // namespace velmora
