/*
 * Runs loads as coroutines and puts one of three pages in front: the spinner, the error
 * placeholder or the pull-to-refresh content. The first load, stream events, a new key, a pull and
 * a retry all go through reload(), which awaits the subclass's _loadOnce(), records the outcome
 * and lets _show() choose the page. A subclass calls start() once its members exist, as loading
 * needs its overrides; the shared m_alive flag tells a load that outlives the view to drop its
 * answer.
 */
#include "core/widgets/views/async_view.h"

#include "core/widgets/views/error_state.h"
#include "core/widgets/views/loading_spinner.h"
#include "core/widgets/views/pull_to_refresh.h"

#include <QCoreApplication>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace velmora {

AsyncViewBase::AsyncViewBase(QWidget *parent, QVariant reloadKey)
    : QWidget(parent), m_key(std::move(reloadKey)), m_stack(new QStackedLayout(this)),
      m_spinner(new LoadingSpinner(24, 2.4, this)), m_pull(new PullToRefresh(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_spinner);
    m_stack->addWidget(m_pull);
    m_pull->setOnRefresh([this] { return reload(); });
}

AsyncViewBase::~AsyncViewBase()
{
    _retire();
}

void AsyncViewBase::start(std::optional<RefreshStream> stream)
{
    m_stream = std::move(stream);
    _follow();
    m_started = true;
    _show();
    auto first = reload();
    Q_UNUSED(first); // runs on by itself
}

void AsyncViewBase::_follow()
{
    // Dropped first, so passing no stream simply ends the following.
    m_subscription.reset();
    if (!m_stream)
        return;
    m_subscription = m_stream->follow([this] {
        // Events before the first answer would only repeat the first load.
        if (!m_loaded)
            return;
        auto load = reload();
        Q_UNUSED(load);
    });
}

void AsyncViewBase::setRefreshStream(std::optional<RefreshStream> stream)
{
    if (stream == m_stream)
        return;
    m_stream = std::move(stream);
    _follow();
}

void AsyncViewBase::setReloadKey(const QVariant &key)
{
    if (key == m_key)
        return;
    m_key = key;
    if (!m_started)
        return;
    auto load = reload();
    Q_UNUSED(load);
}

QCoro::Task<void> AsyncViewBase::reload()
{
    // The coroutine holds its own reference to the flag: after the await the view may be gone, and
    // no member may be touched until the flag is checked.
    auto alive = m_alive;
    auto once = _loadOnce();
    const std::exception_ptr error = (co_await std::move(once)).error;
    if (!*alive)
        co_return; // the view is gone: the answer is dropped
    m_loaded = true;
    // Kept even when the content stays in front, so error() still tells of a failed reload.
    m_error = error;
    // A failed reload keeps the content as it is, without a word.
    if (!error || !_hasData())
        _show();
}

AsyncViewBase::Reload AsyncViewBase::_reloadFunction()
{
    // Only the inner lambda is a coroutine, and it captures nothing, so its temporary closure may
    // vanish at once.
    return [guard = QPointer<AsyncViewBase>(this)]() -> QCoro::Task<void> {
        // A builder may keep the function beyond the view's life.
        if (!guard)
            return []() -> QCoro::Task<void> { co_return; }();
        return guard->reload();
    };
}

void AsyncViewBase::retry()
{
    // Makes _show() pick the spinner, and mutes stream events until a load answers.
    m_loaded = false;
    _show();
    auto load = reload();
    Q_UNUSED(load);
}

void AsyncViewBase::_show()
{
    if (!m_loaded) {
        m_stack->setCurrentWidget(m_spinner);
        return;
    }
    if (m_error && !_hasData()) {
        if (!m_errorState) {
            m_errorState = new ErrorState(m_error, [this] { retry(); });
            // The stack's page is this frame, not the ErrorState, so the page is reached through
            // parentWidget().
            auto *centred = new QWidget;
            auto *layout = new QVBoxLayout(centred);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addStretch(1);
            layout->addWidget(m_errorState, 0, Qt::AlignHCenter);
            layout->addStretch(1);
            m_stack->addWidget(centred);
        } else {
            m_errorState->setError(m_error);
        }
        m_stack->setCurrentWidget(m_errorState->parentWidget());
        emit settled();
        return;
    }
    _place(_build(m_content));
    m_stack->setCurrentWidget(m_pull);
    // What the content set as it was shown (texts, sizes) is laid out before the frame that shows it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (m_errorState) {
        // Nothing to retry any more.
        QWidget *frame = m_errorState->parentWidget();
        m_stack->removeWidget(frame);
        // Deferred, as a load that finishes at once can get here from within the ErrorState's own
        // retry call. The page is not needed again, since AsyncView never clears its data.
        frame->deleteLater();
    }
    emit settled();
}

void AsyncViewBase::_place(QWidget *content)
{
    m_content = content;
    m_pull->setContent(content);
}

bool AsyncViewBase::showsSpinner() const
{
    return m_stack->currentWidget() == m_spinner;
}

ErrorState *AsyncViewBase::errorState() const
{
    return m_errorState && m_stack->currentWidget() == m_errorState->parentWidget() ? m_errorState.data() : nullptr;
}

bool AsyncViewBase::isRefreshing() const
{
    return m_pull->isRefreshing();
}

QSize AsyncViewBase::sizeHint() const
{
    // The stacked layout's own hint would be the largest of its pages; this one follows the page
    // in front.
    if (QWidget *current = m_stack->currentWidget())
        return current->sizeHint();
    return QWidget::sizeHint();
}

} // namespace velmora
