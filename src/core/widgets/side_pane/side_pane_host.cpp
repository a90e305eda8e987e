/*
 * Splits the host's width between the main content and a column at the end edge, which holds the
 * pane or, without one, the empty pane. Changes of pane, size, direction or dragged width end in
 * _layOut(), which sets the geometry by hand from the width that PaneWidth answers. A new
 * selection brings the keyboard focus to the host itself, put off while the host is hidden.
 */
#include "core/widgets/side_pane/side_pane_host.h"

#include <QEvent>
#include <QKeyEvent>

namespace velmora {

SidePaneHost::SidePaneHost(PrefsKeyValueStore &store, QWidget *main, QWidget *pane, QVariant selectionKey,
                           QWidget *emptyPane, Close onClose, Step onStep, QWidget *parent)
    : QWidget(parent), m_width(store), m_main(main), m_key(std::move(selectionKey)), m_onClose(std::move(onClose)),
      m_onStep(std::move(onStep))
{
    // Reached by code, not by Tab.
    setFocusPolicy(Qt::NoFocus);
    if (main)
        main->setParent(this);
    // m_handle is still null during both swaps, which _swap() allows for; the handle made next is
    // the newer child and so lies above the panes.
    _swap(m_pane, pane);
    _swap(m_emptyPane, emptyPane);
    m_handle = new PaneResizeHandle(
        {[this](bool active) {
             m_width.setActive(active);
             m_handle->setLineShown(active);
         },
         [this](double delta) {
             m_width.drag(delta, layoutDirection(), width());
             _layOut();
         },
         [this] {
             m_width.save(width());
             m_handle->setLineShown(false);
         },
         [this] {
             m_width.reset(width());
             m_handle->setLineShown(false);
             _layOut();
         }},
        this);
    // Focus for a first pane is only noted here; showEvent() takes it up.
    m_focusWanted = m_pane != nullptr;
    _layOut();
}

void SidePaneHost::_swap(QPointer<QWidget> &slot, QWidget *replacement)
{
    // Handing in the widget already in the slot must not delete it.
    if (slot == replacement)
        return;
    if (slot) {
        slot->hide();
        // Deferred, since a swap can be reached from a handler still running inside the old pane.
        slot->deleteLater();
    }
    slot = replacement;
    if (replacement) {
        replacement->setParent(this);
        if (m_handle)
            m_handle->raise();
    }
}

void SidePaneHost::setPane(QWidget *pane, const QVariant &selectionKey)
{
    // Compared before m_key is overwritten. The same key with another pane refreshes the column
    // without asking for the focus.
    const bool newSelection = selectionKey != m_key;
    _swap(m_pane, pane);
    m_key = selectionKey;
    _layOut();
    if (m_pane && newSelection)
        _requestFocus();
}

void SidePaneHost::setEmptyPane(QWidget *emptyPane)
{
    _swap(m_emptyPane, emptyPane);
    _layOut();
}

void SidePaneHost::setActions(Close onClose, Step onStep)
{
    m_onClose = std::move(onClose);
    m_onStep = std::move(onStep);
}

QWidget *SidePaneHost::_shownPane() const
{
    return m_pane ? m_pane.data() : m_emptyPane.data();
}

double SidePaneHost::paneWidth()
{
    return _shownPane() ? m_width.shown(width()) : 0;
}

void SidePaneHost::_layOut()
{
    QWidget *pane = _shownPane();
    if (m_emptyPane)
        m_emptyPane->setVisible(pane == m_emptyPane && isVisible());
    const int total = width();
    // A total of 1000 and a side of 360 give main 0 to 640 and the pane 640 to 1000; right to left
    // the pane takes 0 to 360.
    const int side = pane ? int(std::lround(m_width.shown(total))) : 0;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRect mainRect(rtl ? side : 0, 0, std::max(0, total - side), height());
    const QRect paneRect(rtl ? 0 : total - side, 0, side, height());
    if (m_main)
        m_main->setGeometry(mainRect);
    if (pane) {
        pane->setGeometry(paneRect);
        if (isVisible())
            pane->show();
        const int strip = int(PaneResizeHandle::stripWidth);
        // QRect::right() is left + width - 1, hence the + 1: right to left, a side of 360 and a
        // strip of 8 put the handle at 352, just inside the pane.
        m_handle->setGeometry(rtl ? paneRect.right() + 1 - strip : paneRect.left(), 0, strip, height());
        m_handle->show();
        m_handle->raise();
    } else {
        m_handle->hide();
    }
}

void SidePaneHost::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _layOut();
}

void SidePaneHost::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        _layOut();
}

void SidePaneHost::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    _layOut();
    if (m_focusWanted)
        _requestFocus();
}

void SidePaneHost::_requestFocus()
{
    if (!isVisible()) {
        m_focusWanted = true;
        return;
    }
    m_focusWanted = false;
    setFocus(Qt::OtherFocusReason);
}

void SidePaneHost::keyPressEvent(QKeyEvent *event)
{
    // Keys that the focused control left unhandled arrive here too.
    if (!m_pane)
        return QWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Escape:
        if (m_onClose)
            m_onClose();
        break;
    case Qt::Key_Up:
        if (m_onStep)
            m_onStep(-1);
        break;
    case Qt::Key_Down:
        if (m_onStep)
            m_onStep(1);
        break;
    default:
        return QWidget::keyPressEvent(event);
    }
    // Escape, Up and Down are consumed even when no action is set for them.
    event->accept();
}

} // namespace velmora
