/*
 * Declares the screen that shows one port's board at a time and remembers which. The services, the
 * API and the view stay unset until the first show; from then on the chosen uid, the version and
 * the last list of ports together decide which tab is on screen.
 */
#pragma once

#include "core/observable.h"
#include "core/widgets/controls/select_button.h"
#include "features/tasks/data/port_ref.h"
#include "features/tasks/data/tasks_api.h"
#include "features/tasks/presentation/port_tasks_tab.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace velmora {

class AppServices;
template <typename T> class AsyncView;

// The board of one port the user runs, with a switcher among all of them; the last pick is
// remembered.
class BoardScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *portKey = "velmora.board.port";
    explicit BoardScreen(QWidget *parent = nullptr);
    ~BoardScreen() override;

    AsyncView<QList<PortRef>> *asyncView() const { return m_view; }
    PortTasksTab *tab() const { return m_tab; }
    SelectButton *switcher() const { return m_switcher; }
    std::optional<QString> chosenUid() const { return m_chosen; }
    qint64 version() const { return m_version; }
    QCoro::Task<void> _pick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *_body(QWidget *current, const QList<PortRef> &ports);
    std::optional<PortRef> _shown(const QList<PortRef> &ports) const;

    AppServices *m_services = nullptr;
    std::optional<TasksApi> m_api;
    // The wanted port, which may be absent from m_ports; _shown then falls back to the first one.
    std::optional<QString> m_chosen;
    // Grows when data changes elsewhere; as a part of m_tabKey it forces a new tab for the same
    // port.
    qint64 m_version = 0;
    QList<PortRef> m_ports;
    AsyncView<QList<PortRef>> *m_view = nullptr;
    QPointer<QWidget> m_holder;
    // Guarded, as the container owns the tab and can delete it.
    QPointer<PortTasksTab> m_tab;
    QString m_tabKey;
    QPointer<SelectButton> m_switcher;
    Subscription m_portsVersion;
};

} // namespace velmora
