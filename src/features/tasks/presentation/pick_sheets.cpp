/*
 * Builds the sheets for picking one or several options, and the option lists for task groups,
 * ports and team members. Options reach the sheets as plain tiles, and a sheet answers with
 * positions in that list, so the order of the tiles has to match that of the options. The single
 * sheet closes with the index at the first tap. The multiple one collects taps in _PickManyState
 * and answers only when its done button is pressed. Both are opened by the coroutines in detail,
 * which await the modal's result.
 */
#include "features/tasks/presentation/pick_sheets.h"

#include "core/format/bidi.h"
#include "core/icons/app_icon.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/select_tile.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/views/user_avatar.h"
#include "core/widgets/views/l10n_context.h"
#include "features/tasks/presentation/task_groups.h"
#include "features/tasks/presentation/task_marks.h"
#include "l10n/app_localizations.h"

#include <QPainter>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr int tileGap = 8;
constexpr double statusIconSize = 18;
constexpr double statusIconStroke = 1.8;
constexpr double checkStroke = 2.2;

// An icon in a colour role of the theme, read when it paints so that it follows a theme change.
class RoleIcon final : public QWidget {
public:
    RoleIcon(AppIcons icon, QColor AppColors::*role, double stroke)
        : m_icon(icon), m_role(role), m_stroke(stroke)
    {
        setFixedSize(int(statusIconSize), int(statusIconSize));
        // The icon lies on a tile, so clicks have to pass through it to reach the tile's own
        // action.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QSize sizeHint() const override { return {int(statusIconSize), int(statusIconSize)}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        AppIcon::paint(painter, rect(), m_icon, m_stroke, AppThemeContext::colors(this).*m_role, layoutDirection());
    }

private:
    AppIcons m_icon;
    QColor AppColors::*m_role;
    double m_stroke;
};

// A column of tiles with a gap after each, as wide as the sheet.
QWidget *tileColumn(QList<SelectTile *> &tiles, const QList<PickTile> &options, std::function<void(int)> tap)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Tile i stands for option i, and the tap reports that index; both sheets rely on this match.
    for (int i = 0; i < options.size(); ++i) {
        auto *tile = new SelectTile(isolated(options[i].label), [tap, i] { tap(i); });
        if (options[i].subtitle)
            tile->setSubtitle(isolated(*options[i].subtitle));
        tile->setOneLine(true);
        // The picture is a factory and not a widget: each call makes a new one, since a widget can
        // have only one parent.
        if (options[i].picture)
            tile->setTrailing(options[i].picture());
        column->addWidget(tile);
        column->addSpacing(tileGap);
        tiles.append(tile);
    }
    column->addStretch();
    return body;
}

// The single-choice sheet.
class PickOne final : public QWidget {
public:
    PickOne(const QString &title, const QList<PickTile> &options, std::optional<int> selected, QWidget *parent)
        : QWidget(parent)
    {
        QList<SelectTile *> tiles;
        QWidget *body = tileColumn(tiles, options, [this](int index) { closeModal(this, index); });
        // Without a selection the comparison is false for each index, so no tile is marked.
        for (int i = 0; i < tiles.size(); ++i)
            tiles[i]->setChosen(selected == i);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new AppModal({title, std::nullopt, body, nullptr, true}, this));
    }
};

} // namespace

namespace detail {

QCoro::Task<std::optional<int>> pickIndex(QWidget *context, QList<PickTile> tiles, QString title,
                                          std::optional<int> selected)
{
    // The builder holds its own copies of the tiles and the title, so it does not depend on this
    // function's parameters.
    const ModalBuilder builder = [tiles, title, selected](QWidget *parent) -> QWidget * {
        return new PickOne(title, tiles, selected, parent);
    };
    auto modal = showAppModal<int>(context, builder, ModalSize::sm);
    co_return co_await std::move(modal);
}

QCoro::Task<std::optional<QList<int>>> pickIndices(QWidget *context, QList<PickTile> tiles, QString title,
                                                   QList<int> chosen)
{
    const ModalBuilder builder = [tiles, title, chosen](QWidget *parent) -> QWidget * {
        return new _PickMany(title, tiles, chosen, parent);
    };
    auto modal = showAppModal<QList<int>>(context, builder, ModalSize::sm);
    co_return co_await std::move(modal);
}

} // namespace detail

// --- The multi-pick sheet ---------------------------------------------------------------

void _PickManyState::toggle(int index)
{
    if (!_chosen.removeOne(index))
        _chosen.append(index);
}

// Gives the positions in the order of the options, not of the taps: 3, 0, 2 becomes 0, 2, 3.
// unique removes only neighbours that are equal, so the sort has to come first; a start list of 1,
// 1 then answers a single 1. Works on a copy and leaves the state untouched.
QList<int> _PickManyState::answer() const
{
    QList<int> ordered = _chosen;
    std::sort(ordered.begin(), ordered.end());
    ordered.erase(std::unique(ordered.begin(), ordered.end()), ordered.end());
    return ordered;
}

_PickMany::_PickMany(QString title, QList<PickTile> tiles, QList<int> chosen, QWidget *parent)
    : QWidget(parent), m_options(std::move(tiles)), m_state{std::move(chosen)}
{
    const AppLocalizations &l10n = L10nContext::l10n(parent);
    QWidget *body = tileColumn(m_tiles, m_options, [this](int index) { toggle(index); });
    // Shows the options chosen at the start; tileColumn must have filled m_tiles by now.
    for (int i = 0; i < m_tiles.size(); ++i)
        restyle(i);
    // Cancel closes without a value, while the done button always gives a list. An empty list
    // therefore means that nothing is chosen, not that the sheet was dismissed.
    m_cancel = new AppButton(l10n.cancel(), [this] { closeModal(this); }, AppButtonVariant::ghost, AppButtonSize::md);
    m_done = new AppButton(l10n.taskDone(), [this] { closeModal(this, m_state.answer()); }, AppButtonVariant::primary,
                           AppButtonSize::md);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppModal({title, std::nullopt, body, new ModalActions({m_cancel, m_done}), true}, this));
}

// The state changes first, because restyle reads the new choice from it.
void _PickMany::toggle(int index)
{
    m_state.toggle(index);
    restyle(index);
}

// Called for one tile at a time. Taking a choice back asks the option's factory for a fresh
// picture, as the check mark had replaced the earlier one; an option without a picture gets an
// empty end.
void _PickMany::restyle(int index)
{
    SelectTile *tile = m_tiles[index];
    const bool chosen = m_state.has(index);
    tile->setChosen(chosen);
    // A chosen option shows the check mark in place of its own picture.
    if (chosen)
        tile->setTrailing(new RoleIcon(AppIcons::check, &AppColors::accentText, checkStroke));
    else
        tile->setTrailing(m_options[index].picture ? m_options[index].picture() : nullptr);
}

// --- Groups -------------------------------------------------------------------------------

QList<PickOption<TaskGroup>> taskGroupOptions(const QWidget *context, TaskGroup current, bool canFinish)
{
    // The sheet tints the shared group icons with theme roles.
    static constexpr QColor AppColors::*tints[] = {&AppColors::textFaint, &AppColors::accent, &AppColors::warning,
                                                   &AppColors::success};
    const AppLocalizations &l10n = L10nContext::l10n(context);
    QList<PickOption<TaskGroup>> options;
    for (const TaskGroup group : TaskEnum<TaskGroup>::members) {
        // The group the task is already in is no move, and done is offered only to those who may
        // finish the task.
        if (group == current || (group == TaskGroup::done && !canFinish))
            continue;
        const AppIcons icon = groupIcon(group);
        // The table is indexed by the enum's value, so its order has to follow TaskGroup, and a
        // new group needs a tint of its own.
        QColor AppColors::*tint = tints[std::size_t(group)];
        options.append({group, TaskLabels::groupLabel(l10n, group), std::nullopt,
                        [icon, tint] { return new RoleIcon(icon, tint, statusIconStroke); }});
    }
    return options;
}

// Gives the group picked, or no value when the sheet is closed without a choice, so callers have
// to test the result before moving the task.
QCoro::Task<std::optional<TaskGroup>> pickTaskGroup(QWidget *context, TaskGroup current, bool canFinish)
{
    QList<PickOption<TaskGroup>> options = taskGroupOptions(context, current, canFinish);
    const QString title = L10nContext::l10n(context).taskMoveTo();
    auto picking = pickOne<TaskGroup>(context, std::move(options), title);
    co_return co_await std::move(picking);
}

// The value is the numeric id, not the uid that the board's own switcher uses.
QList<PickOption<qint64>> portOptions(const QList<PortRef> &ports)
{
    QList<PickOption<qint64>> options;
    for (const PortRef &port : ports)
        options.append({port.id, port.name});
    return options;
}

QList<PickOption<qint64>> teamOptions(const PortRef &port)
{
    constexpr double avatarSize = 28;
    QList<PickOption<qint64>> options;
    for (const TeamMember &member : port.team) {
        // Copied so that the picture's factory, which runs later when the sheet is built, does not
        // refer to the loop's member.
        const Person user = member.user;
        // An empty title becomes no subtitle at all, so tileColumn does not set a blank one.
        options.append({user.id, user.displayName(),
                        member.title.isEmpty() ? std::nullopt : std::optional<QString>(member.title),
                        [user] { return new UserAvatar(user.displayName(), user.photo, avatarSize); }});
    }
    return options;
}

} // namespace velmora
