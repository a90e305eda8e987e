#pragma once

#include "core/widgets/side_pane/pane_width.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

namespace velmora {

class PrefsKeyValueStore;

// The master and detail layout: the main content, and at the end edge a pane column whose width
// the user drags (a double click resets it) and which is remembered across runs. While a pane (not
// the empty pane) is shown, Escape closes it and Up and Down step through the list, also from any
// control inside that leaves the key unhandled; a new selection takes the keyboard focus to the
// host so the arrows work at once. The host draws nothing of its own.
class SidePaneHost : public QWidget {
    Q_OBJECT
public:
    using Close = std::function<void()>;
    using Step = std::function<void(int)>;

    SidePaneHost(PrefsKeyValueStore &store, QWidget *main, QWidget *pane = nullptr, QVariant selectionKey = {},
                 QWidget *emptyPane = nullptr, Close onClose = {}, Step onStep = {}, QWidget *parent = nullptr);

    // Another pane (or none) for another selection; the old pane is deleted later. The width and
    // the host's focus survive.
    void setPane(QWidget *pane, const QVariant &selectionKey);
    void setEmptyPane(QWidget *emptyPane);
    void setActions(Close onClose, Step onStep);

    QWidget *main() const { return m_main; }
    QWidget *pane() const { return m_pane; }
    QWidget *emptyPane() const { return m_emptyPane; }
    const QVariant &selectionKey() const { return m_key; }
    PaneResizeHandle *resizeHandle() const { return m_handle; }
    // The pane column's width now; 0 without a pane and an empty pane.
    double paneWidth();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *_shownPane() const;
    void _swap(QPointer<QWidget> &slot, QWidget *replacement);
    void _layOut();
    void _requestFocus();

    PaneWidth m_width;
    QPointer<QWidget> m_main;
    QPointer<QWidget> m_pane;
    QPointer<QWidget> m_emptyPane;
    QVariant m_key;
    Close m_onClose;
    Step m_onStep;
    PaneResizeHandle *m_handle = nullptr;
    bool m_focusWanted = false;
};

} // namespace velmora
