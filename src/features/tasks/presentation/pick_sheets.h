#pragma once

#include "features/tasks/data/port_ref.h"
#include "features/tasks/data/task_enums.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace velmora {

class AppButton;
class SelectTile;

// One option of a pick sheet; the value is answered when it is chosen. The picture (a colour
// square, an icon, an avatar) is made afresh for every sheet that shows it.
template <typename T> struct PickOption {
    T value;
    QString label;
    std::optional<QString> subtitle = std::nullopt;
    std::function<QWidget *()> picture = nullptr;
};

// What a sheet shows of one option, whatever its value.
struct PickTile {
    QString label;
    std::optional<QString> subtitle;
    std::function<QWidget *()> picture;
};

namespace detail {

// The tapped option's index, none when dismissed; `selected` is marked.
QCoro::Task<std::optional<int>> pickIndex(QWidget *context, QList<PickTile> tiles, QString title,
                                          std::optional<int> selected);
// The chosen indices in option order once confirmed, none when cancelled or dismissed.
QCoro::Task<std::optional<QList<int>>> pickIndices(QWidget *context, QList<PickTile> tiles, QString title,
                                                   QList<int> chosen);

template <typename T> QList<PickTile> tilesOf(const QList<PickOption<T>> &options)
{
    QList<PickTile> tiles;
    for (const PickOption<T> &option : options)
        tiles.append({option.label, option.subtitle, option.picture});
    return tiles;
}

template <typename T> std::optional<int> indexOf(const QList<PickOption<T>> &options, const std::optional<T> &value)
{
    if (!value)
        return std::nullopt;
    for (int i = 0; i < options.size(); ++i)
        if (options[i].value == *value)
            return i;
    return std::nullopt;
}

} // namespace detail

// A small modal of one tile per option, the one whose value is `selected` marked (none when no
// option has it); answers the tapped option's value, none when dismissed.
template <typename T>
QCoro::Task<std::optional<T>> pickOne(QWidget *context, QList<PickOption<T>> options, QString title,
                                      std::optional<T> selected = std::nullopt)
{
    const std::optional<int> marked = detail::indexOf(options, selected);
    auto picking = detail::pickIndex(context, detail::tilesOf(options), std::move(title), marked);
    const std::optional<int> index = co_await std::move(picking);
    if (!index || *index < 0 || *index >= options.size())
        co_return std::nullopt;
    co_return options[*index].value;
}

// The state of the multi-pick sheet: the chosen options, in the order they were chosen.
struct _PickManyState {
    QList<int> _chosen;

    void toggle(int index);
    bool has(int index) const { return _chosen.contains(index); }
    // The chosen indices in option order.
    QList<int> answer() const;
};

// The multi-pick sheet: one tile per option, a chosen one showing a check mark in place of its
// picture; a tap toggles it. "Cancel" closes without an answer, "Done" with the chosen ones.
class _PickMany : public QWidget {
    Q_OBJECT
public:
    _PickMany(QString title, QList<PickTile> tiles, QList<int> chosen, QWidget *parent);

    const _PickManyState &state() const { return m_state; }
    const QList<SelectTile *> &tiles() const { return m_tiles; }
    AppButton *cancelButton() const { return m_cancel; }
    AppButton *doneButton() const { return m_done; }

private:
    void toggle(int index);
    void restyle(int index);

    QList<PickTile> m_options;
    _PickManyState m_state;
    QList<SelectTile *> m_tiles;
    AppButton *m_cancel;
    AppButton *m_done;
};

// The values chosen in the multi-pick sheet, in option order, only values among the options;
// none when cancelled or dismissed.
template <typename T>
QCoro::Task<std::optional<QList<T>>> pickMany(QWidget *context, QList<PickOption<T>> options, QList<T> chosen,
                                              QString title)
{
    QList<int> indices;
    for (const T &value : chosen)
        if (const auto index = detail::indexOf(options, std::optional<T>(value)))
            indices.append(*index);
    auto picking = detail::pickIndices(context, detail::tilesOf(options), std::move(title), std::move(indices));
    const std::optional<QList<int>> answer = co_await std::move(picking);
    if (!answer)
        co_return std::nullopt;
    QList<T> values;
    for (const int index : *answer)
        values.append(options[index].value);
    co_return values;
}

// The groups a task can move to, its own left out and done only with `canFinish`, each with its
// label and status icon; answers the chosen group.
QList<PickOption<TaskGroup>> taskGroupOptions(const QWidget *context, TaskGroup current, bool canFinish);
QCoro::Task<std::optional<TaskGroup>> pickTaskGroup(QWidget *context, TaskGroup current, bool canFinish);

// One option a port: its id and name.
QList<PickOption<qint64>> portOptions(const QList<PortRef> &ports);
// One option a member of the port's team, in team order: the user id, the display name, the
// member's title (none when empty) and the avatar.
QList<PickOption<qint64>> teamOptions(const PortRef &port);

} // namespace velmora
