#pragma once

#include "core/widgets/controls/pressable.h"
#include "core/widgets/paint/animation.h"
#include "features/ports/data/port_models.h"
#include "features/ports/data/ports_api.h"
#include "features/ports/presentation/widgets/port_blocks.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>

#include <functional>

class QLabel;

namespace velmora {

class AppButton;
class StatusBadge;

// One public task: type, title and an expanding description, then key, marks and group.
class _PublicTaskRow : public Pressable {
    Q_OBJECT
public:
    _PublicTaskRow(const AppLocalizations &l10n, const PublicTask &task, bool expanded, Action toggle,
                   QWidget *parent = nullptr);
    bool isExpandable() const { return m_expandable; }
    bool isExpanded() const { return m_expanded; }
    QString key() const { return m_key; }
    // The description; null while collapsed.
    QLabel *description() const { return m_desc; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The description in the theme's body colour.
    void _recolor();

    QString m_key;
    bool m_expandable;
    bool m_expanded;
    QLabel *m_desc = nullptr;
};

// The visitors' task list: one row at a time expanded.
class _PublicTasksCard : public _CatalogueView {
    Q_OBJECT
public:
    explicit _PublicTasksCard(QList<PublicTask> tasks, QWidget *parent = nullptr);
    std::optional<QString> expanded() const { return m_expanded; }
    const QList<_PublicTaskRow *> &rows() const { return m_rows; }
    PortCard *card() const { return m_card; }
    void toggle(const QString &key);

protected:
    void build(const AppLocalizations &l10n, QVBoxLayout *layout) override;

private:
    QList<PublicTask> m_tasks;
    std::optional<QString> m_expanded;
    QList<_PublicTaskRow *> m_rows;
    PortCard *m_card = nullptr;
};

// What a visitor sees of a port: status, about, public tasks, open roles and the joining controls.
class _VisitorView : public _CatalogueView {
    Q_OBJECT
public:
    using Reload = std::function<QCoro::Task<void>()>;
    _VisitorView(Port port, QList<PublicTask> publicTasks, PortsApi api, Reload reload, QWidget *parent = nullptr);

    PortColumns *columns() const { return m_columns; }
    _PublicTasksCard *tasksCard() const { return m_tasks; }
    StatusBadge *stateBadge() const { return m_state; }
    AppButton *joinButton() const { return m_join; }
    AppButton *acceptButton() const { return m_accept; }
    AppButton *declineButton() const { return m_decline; }
    AppButton *offerButton() const { return m_offer; }
    // The fact rows as label and shown value.
    QList<QPair<QString, QString>> facts() const { return m_facts; }

    QCoro::Task<void> _join();
    QCoro::Task<void> _answer(bool accept);
    QCoro::Task<void> _viewOffer();

protected:
    void build(const AppLocalizations &l10n, QVBoxLayout *layout) override;

private:
    void _start(QCoro::Task<void> task);

    Port m_port;
    QList<PublicTask> m_publicTasks;
    PortsApi m_api;
    Reload m_reload;
    PortColumns *m_columns = nullptr;
    _PublicTasksCard *m_tasks = nullptr;
    StatusBadge *m_state = nullptr;
    AppButton *m_join = nullptr;
    AppButton *m_accept = nullptr;
    AppButton *m_decline = nullptr;
    AppButton *m_offer = nullptr;
    QList<QPair<QString, QString>> m_facts;
};

} // namespace velmora
