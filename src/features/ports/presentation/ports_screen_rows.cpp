/*
 * Builds the widgets of the ports list: the banner of an invitation and the board row of a port.
 * _portRow chooses between a compact row, whose first cell stacks name, facts and progress, and a
 * row with separate cells for team, progress, deadline and, in a wide table, price and open tasks.
 * The status cell is made before that choice and goes into whichever row results. The banner and
 * the avatar stack arrange their own children and do it again when resized. Texts and values are
 * taken once, while a widget is built, so a changed port needs a new row.
 */
#include "features/ports/presentation/ports_screen_rows.h"

#include "core/format/bidi.h"
#include "core/format/date_formatting.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/board/board_row.h"
#include "core/widgets/board/board_text.h"
#include "core/widgets/board/status_cell.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/user_avatar.h"
#include "features/ports/data/money_text.h"
#include "features/ports/presentation/widgets/port_blocks.h"
#include "features/ports/presentation/widgets/port_labels.h"
#include "features/ports/presentation/widgets/port_forms.h"
#include "l10n/app_localizations.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>

#include <cmath>

namespace velmora {

namespace {

// Stands in for a missing price or deadline and for zero open tasks. It is a narrow string, hence
// the QString::fromUtf8 at each use.
constexpr char dash[] = "\u2013";

// A ring in the surface colour over the edge of the avatar below it, so stacked avatars stay apart.
class AvatarRing : public QWidget {
public:
    // The ring covers its avatar completely, so it has to let the mouse through; otherwise the
    // avatar's tooltip with the member's name would not appear.
    explicit AvatarRing(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(AppThemeContext::colors(this).surface, 2);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on the ellipse, so an inset of 1 keeps the stroke inside
        // the widget: in a box of 30 the ellipse runs from 1 to 29 and the stroke reaches 0 and
        // 30.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

} // namespace

// --- _InvitationBanner

_InvitationBanner::_InvitationBanner(const AppLocalizations &l10n, const PortMember &invitation,
                                     std::function<void(bool)> onAnswer, QWidget *parent)
    : QWidget(parent)
{
    m_texts = new QWidget(this);
    auto *texts = new QVBoxLayout(m_texts);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(portText(l10n.portInvitedTo(isolated(invitation.portName())),
                          AppTextStyles::body.withWeight(600), &AppColors::textStrong, 2));
    // Without a title no label is added, so the layout leaves no blank line or spacing under the
    // name.
    if (!invitation.title().isEmpty())
        texts->addWidget(portText(invitation.title(), AppTextStyles::small, &AppColors::textSecondary, 2));

    m_buttons = new QWidget(this);
    auto *buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    // Both buttons hold their own copy of onAnswer and call it without a check, so the banner has
    // to be given a real function. False means declined, true accepted.
    m_decline = new AppButton(l10n.commonDecline(), [onAnswer] { onAnswer(false); }, AppButtonVariant::secondary,
                              AppButtonSize::sm);
    m_accept = new AppButton(l10n.commonAccept(), [onAnswer] { onAnswer(true); }, AppButtonVariant::primary,
                             AppButtonSize::sm);
    buttons->addWidget(m_decline);
    buttons->addWidget(m_accept);
    setAttribute(Qt::WA_StyledBackground, false);
    _arrange();
}

// Picks the layout by the width of the whole window, not of the banner: 639 gives two rows, 640
// gives one. The constructor calls it once, and resizeEvent calls it again when the real width is
// known.
void _InvitationBanner::_arrange()
{
    const bool oneRow = window() && window()->width() >= oneRowFrom;
    // m_oneRow starts as false, so comparing it alone would skip the first call in a narrow window
    // and leave the banner with no layout. m_arranged lets that first call through.
    if (m_arranged && oneRow == m_oneRow)
        return;
    m_arranged = true;
    m_oneRow = oneRow;
    // A widget can have just one layout, so the old one must go before the next is made. Deleting
    // a layout leaves its widgets alive: m_texts and m_buttons stay children of the banner and are
    // added again below. On the first call layout() is null and nothing is deleted.
    delete layout();
    QBoxLayout *box = oneRow ? static_cast<QBoxLayout *>(new QHBoxLayout(this)) : new QVBoxLayout(this);
    // Room for the stripe at the start edge.
    box->setContentsMargins(18, 12, 14, 12);
    box->setSpacing(oneRow ? 12 : 10);
    box->addWidget(m_texts, 1);
    box->addWidget(m_buttons, 0, oneRow ? Qt::AlignVCenter : Qt::AlignTrailing);
}

void _InvitationBanner::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _arrange();
}

void _InvitationBanner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors &colors = AppThemeContext::colors(this);
    // Half a pixel of inset puts the middle of the 1 wide border on pixel centres, which keeps the
    // line sharp and inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 14, 14);
    p.fillPath(path, colors.accentSoft);
    p.setPen(QPen(colors.accentRing, 1));
    p.drawPath(path);
    // The clip is set after the border is drawn, so it cuts the stripe to the rounded corners
    // without cutting the outer half of the border.
    p.setClipPath(path);
    // The stripe sits at the start edge: x is 0 from left to right, and 396 for a banner 400 wide
    // from right to left.
    const double x = layoutDirection() == Qt::RightToLeft ? width() - 4 : 0;
    p.fillRect(QRectF(x, 0, 4, height()), colors.accent);
}

// --- _CompactName

_CompactName::_CompactName(const AppLocalizations &l10n, const DateFormatting &dates, const Port &port, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(4);
    layout->addWidget(portText(port.name(), AppTextStyles::body.withWeight(600), &AppColors::textStrong, 2));
    const TaskStats stats = port.stats();
    // Starts with the task count and gains the date if there is a deadline. Joining a list means
    // that a port without one shows no stray separator.
    QStringList facts{stats.open() > 0 ? l10n.portOpenTasks(stats.open()) : l10n.portNoOpenTasks()};
    if (port.deadlineDate())
        facts << dates.formatDate(port.deadlineDate());
    m_facts = portText(facts.join(QStringLiteral(" \u00B7 ")), AppTextStyles::caption, &AppColors::textMuted, 1);
    layout->addWidget(m_facts);
    auto *progress = new QWidget;
    auto *row = new QHBoxLayout(progress);
    row->setContentsMargins(0, 2, 0, 0);
    row->setSpacing(8);
    row->addWidget(new PortProgress(int(stats.percent()), 5), 1);
    row->addWidget(portText(isolated(QString::number(stats.percent()) + u'%'), AppTextStyles::micro, &AppColors::textMuted));
    layout->addWidget(progress);
}

// --- _ProgressCell

_ProgressCell::_ProgressCell(int percent, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(8);
    // The bar has the colour of the track status whatever the status of the port itself.
    m_bar = new PortProgress(percent, 8, portStatusColor(QStringLiteral("track")));
    row->addWidget(m_bar, 1, Qt::AlignVCenter);
    auto *label = portText(isolated(QString::number(percent) + u'%'), AppTextStyles::caption.withWeight(600),
                       &AppColors::textSecondary);
    // Keeps the bars of different rows equally long: without a minimum, a short "5%" would leave
    // its bar more room than "100%" does.
    label->setMinimumWidth(34);
    row->addWidget(label, 0, Qt::AlignVCenter);
}

// --- _AvatarStack

_AvatarStack::_AvatarStack(const QList<PortTeamEntry> &team, QWidget *parent) : QWidget(parent)
{
    // An avatar and its ring are appended together, so the same index in m_avatars and m_rings
    // belongs to one member. _place relies on that.
    for (int i = 0; i < team.size() && i < shown; ++i) {
        const PortUser user = team[i].user();
        auto *avatar = new UserAvatar(user.name(), user.photo(), avatarSize, false, this);
        avatar->setToolTip(user.name());
        m_avatars << avatar;
        auto *ring = new AvatarRing(this);
        m_rings << ring;
    }
    // Five members give three avatars and "+2". Up to three members m_more stays null, which
    // sizeHint and _place check for.
    if (team.size() > shown) {
        m_more = portText(isolated(u'+' + QString::number(team.size() - shown)), AppTextStyles::caption.withWeight(600),
                      &AppColors::textMuted);
        // The stack has no layout that would adopt the label, so its parent is set by hand.
        m_more->setParent(this);
    }
    // The size hint is the exact size of the content, so a layout should neither stretch nor
    // squeeze the stack.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _place();
}

// Neighbours overlap by 9, so two avatars take 30 + 21 = 51 and three take 72.
double _AvatarStack::stackWidth(int count)
{
    return count <= 0 ? 0 : avatarSize + shift * (count - 1);
}

QSize _AvatarStack::sizeHint() const
{
    double width = stackWidth(int(m_avatars.size()));
    if (m_more)
        width += 4 + m_more->sizeHint().width();
    // Rounds up so that a fraction of a pixel does not cut the end of the label. Three avatars and
    // a label 15 wide need 72 + 4 + 15 = 91.
    return QSize(int(std::ceil(width)), int(avatarSize));
}

void _AvatarStack::_place()
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The width matters from right to left, where positions count from the right edge; the size
    // hint serves while the width is still 0.
    const int w = width() > 0 ? width() : sizeHint().width();
    for (int i = 0; i < m_avatars.size(); ++i) {
        const double x = i * shift;
        // From right to left with a width of 72, the three avatars stand at 42, 21 and 0, so the
        // first member is still at the start.
        const QRect box(int(rtl ? w - x - avatarSize : x), 0, int(avatarSize), int(avatarSize));
        m_avatars[i]->setGeometry(box);
        m_rings[i]->setGeometry(box);
        // The order of raising sets the overlap: a later avatar lies over the earlier one, and its
        // ring lies over both. Raising the ring first would hide it under its own avatar.
        m_avatars[i]->raise();
        m_rings[i]->raise();
    }
    if (m_more) {
        const QSize hint = m_more->sizeHint();
        const int x = int(stackWidth(int(m_avatars.size()))) + 4;
        m_more->setGeometry(rtl ? w - x - hint.width() : x, (int(avatarSize) - hint.height()) / 2, hint.width(),
                            hint.height());
    }
}

void _AvatarStack::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _place();
}

void _AvatarStack::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A change of direction leaves the size as it is, so no resize would follow to mirror the
    // avatars.
    if (event->type() == QEvent::LayoutDirectionChange)
        _place();
}

// --- rows

BoardRow *_portRow(const AppLocalizations &l10n, const DateFormatting &dates, const Port &port,
                   const PortRowOptions &options)
{
    const QString status = port.status();
    const QColor color = portStatusColor(status);
    StatusCellOptions cellOptions;
    // An empty onStatus is passed on as it is and stands for a status that cannot be changed.
    cellOptions.onTap = options.onStatus;
    cellOptions.tooltip = l10n.commonStatus();
    cellOptions.compact = !options.columns;
    auto *statusCell = new StatusCell(portStatusLabel(l10n, status), color, cellOptions);
    statusCell->setObjectName(QStringLiteral("portStatusCell"));

    // The compact row has the status as its single extra cell. The options wideTable and today
    // have no effect on it.
    if (!options.columns) {
        auto *row = new BoardRow(color, new _CompactName(l10n, dates, port), {{96.0, statusCell}}, options.onTap,
                                 port.name(), 72, false, options.selected);
        return row;
    }

    auto *first = new QWidget;
    auto *firstRow = new QHBoxLayout(first);
    firstRow->setContentsMargins(12, 8, 12, 8);
    firstRow->setSpacing(10);
    firstRow->addWidget(new PortLogo(port.name(), port.id(), 32), 0, Qt::AlignVCenter);
    firstRow->addWidget(portText(port.name(), AppTextStyles::body.withWeight(600), &AppColors::textStrong, 1), 1,
                        Qt::AlignVCenter);

    // Cells are pushed in column order, each with its width. The widths add up to 570, or to 800
    // with the price and open tasks of a wide table.
    std::vector<BoardCell> cells;
    cells.push_back({150.0, statusCell});
    // The box around the stack fills the cell, so the stack of fixed size can be centred in it.
    auto *team = new QWidget;
    auto *teamRow = new QHBoxLayout(team);
    teamRow->setContentsMargins(0, 0, 0, 0);
    teamRow->addWidget(new _AvatarStack(port.team()), 0, Qt::AlignCenter);
    cells.push_back({120.0, team});
    cells.push_back({170.0, new _ProgressCell(int(port.stats().percent()))});
    // The price depends on isPaid, not on the budget: an unpaid port shows the dash even if a
    // budget is set.
    if (options.wideTable)
        cells.push_back({120.0, new BoardText(port.isPaid() ? moneyText(port.budget(), port.currency())
                                                            : QString::fromUtf8(dash))});
    const std::optional<QDateTime> deadline = port.deadlineDate();
    auto *due = new BoardText(deadline ? dates.formatDate(deadline) : QString::fromUtf8(dash));
    // Lateness is judged against the day in the options, so rows built with the same options agree
    // on what is late.
    if (portIsLate(port, options.today)) {
        due->text()->setColorRole(&AppColors::dangerText);
        due->text()->setWeight(600);
    }
    due->setObjectName(QStringLiteral("portDeadline"));
    cells.push_back({130.0, due});
    if (options.wideTable) {
        const qint64 open = port.stats().open();
        auto *tasks = new BoardText(open != 0 ? isolated(QString::number(open)) : QString::fromUtf8(dash));
        tasks->text()->setWeight(600);
        cells.push_back({110.0, tasks});
    }
    return new BoardRow(color, first, std::move(cells), options.onTap, port.name(), 52, false, options.selected);
}

} // namespace velmora
