/*
 * Builds the block that shows a port's facts and team, and the row of tiles that picks a port's
 * visibility. Both widgets keep what the constructor gave them, call ensureBuilt, and turn the
 * kept data into child widgets in build. Each build empties the list it fills before adding to it,
 * so a further build does not pile entries up. Wording and icons come from port_labels, amounts
 * from moneyText, and taps leave through the callbacks handed in by the owner of the widget.
 */
#include "features/ports/presentation/widgets/port_info.h"

#include "core/format/date_formatting.h"
#include "core/theme/app_text_styles.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/select_tile.h"
#include "core/widgets/side_pane/side_pane.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/status_badge.h"
#include "core/widgets/views/user_avatar.h"
#include "features/ports/data/money_text.h"
#include "features/ports/presentation/widgets/port_labels.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velmora {

namespace {

// The order here is the order of the tiles. The strings are compared with m_current and handed to
// the callback, so they are values and not display text.
const QStringList visibilities{QStringLiteral("public"), QStringLiteral("link"), QStringLiteral("private")};

// A fact's value with a badge after it.
QWidget *withBadge(QWidget *value, QWidget *badge)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The stretch takes the spare width, which keeps value and badge together at the end of the
    // row.
    row->addStretch(1);
    row->addWidget(value);
    row->addWidget(badge);
    return box;
}

// One member of the team: avatar, name and role.
QWidget *teamRow(const AppLocalizations &l10n, const PortTeamEntry &entry)
{
    auto *box = new QWidget;
    box->setMinimumHeight(44);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const PortUser user = entry.user();
    row->addWidget(new UserAvatar(user.name(), user.photo(), 28), 0, Qt::AlignVCenter);
    row->addSpacing(10);
    auto *name = new DisplayText(user.name(), AppTextStyles::small.withWeight(600), &AppColors::textStrong);
    name->setMaxLines(1);
    // The name alone has a stretch factor, so it gets the width that the avatar and the role leave
    // over.
    row->addWidget(name, 1, Qt::AlignVCenter);
    row->addSpacing(8);
    QString role;
    // The order decides what is shown: an owner reads as owner even with a title, and for others a
    // title beats the role. An "admin" titled "Designer" shows "Designer", and without a title the
    // admin label.
    if (entry.role() == u"owner")
        role = l10n.commonOwner();
    else if (!entry.title().isEmpty())
        role = entry.title();
    else
        role = portRoleLabel(l10n, entry.role());
    auto *roleText = new DisplayText(role, AppTextStyles::caption, &AppColors::textMuted);
    roleText->setMaxLines(1);
    row->addWidget(roleText, 0, Qt::AlignVCenter);
    return box;
}

} // namespace

PortInfo::PortInfo(Port port, std::function<void()> onTeam, QWidget *parent)
    : _CatalogueView(parent), m_port(std::move(port)), m_onTeam(std::move(onTeam))
{
    // Called in the body, once m_port and m_onTeam are set, because build reads both.
    ensureBuilt();
}

void PortInfo::build(const AppLocalizations &l10n, QVBoxLayout *layout)
{
    const Port &port = m_port;
    // Without this a second build would append its labels after the old ones, and factLabels would
    // no longer match the rows.
    m_factLabels.clear();
    // A description of white space alone counts as empty; any other is shown untrimmed.
    const bool empty = port.desc().trimmed().isEmpty();
    auto *about = new DisplayText(empty ? l10n.commonNoDescriptionYet() : port.desc(), TextStyle{13, 400, 1.55},
                                  empty ? &AppColors::textSubtle : &AppColors::textBody);
    layout->addWidget(new PaneSection(l10n.portAbout(), {about}, nullptr, 10));

    std::vector<QWidget *> facts;
    // Adds the label and its row in one step, so m_factLabels keeps the order of the rows.
    auto fact = [&](const QString &label, QWidget *value) {
        m_factLabels << label;
        facts.push_back(new PaneFact(label, value));
    };
    const std::optional<QString> budget = port.budget();
    QWidget *price = PaneFact::valueText(budget ? isolatedText(moneyText(budget, port.currency())) : l10n.commonNotSet());
    // The badge wraps whatever value was made above, the "not set" text included.
    if (port.paymentVerified())
        price = withBadge(price, new StatusBadge(l10n.commonPaymentVerified(), BadgeTone::success));
    fact(l10n.portPrice(), price);
    // The paid line names both amounts, so it needs a budget; a missing paid amount counts as "0".
    if (port.role() == u"owner" && budget) {
        const QString paid = moneyText(port.paidAmount().value_or(QStringLiteral("0")), port.currency());
        fact(l10n.portPaid(),
             PaneFact::valueText(l10n.portPaidOf(isolatedText(paid), isolatedText(moneyText(budget, port.currency())))));
    }
    const std::optional<PortUser> owner = port.owner();
    fact(l10n.commonOwner(), PaneFact::valueText(owner ? owner->name() : QStringLiteral("—")));
    fact(l10n.portVisibility(), PaneFact::valueText(portVisibilityLabel(l10n, port.visibility())));
    // A port without an update time gets no such row, so the number of facts varies.
    if (const std::optional<QDateTime> updated = port.updatedAt())
        fact(l10n.portUpdated(), PaneFact::valueText(DateFormatting(this).timeAgo(l10n, updated)));
    layout->addWidget(new PaneSection(std::nullopt, facts));

    const QList<PortTeamEntry> team = port.team();
    // The owner of a closed port gets the view label too. Only the label depends on this; the
    // callback is the same.
    const bool manage = port.role() == u"owner" && !port.isClosed();
    m_teamButton = new AppButton(manage ? l10n.commonManage() : l10n.portView(), m_onTeam, AppButtonVariant::ghost,
                                 AppButtonSize::sm);
    std::vector<QWidget *> rows;
    for (const PortTeamEntry &entry : team)
        rows.push_back(teamRow(l10n, entry));
    // Three entries give a title ending in " · 3"; an empty team ends in 0 and has no rows.
    const QString title = l10n.commonTeam() + QStringLiteral(" · ") + QString::number(team.size());
    layout->addWidget(new PaneSection(title, rows, m_teamButton, 6));
}

// The callback is moved into a shared pointer so that the tiles made in build can each hold a
// share of it.
VisibilityPicker::VisibilityPicker(QString current, std::function<void(QString)> onChanged, bool enabled,
                                   QWidget *parent)
    : _CatalogueView(parent), m_current(std::move(current)),
      m_onChanged(std::make_shared<std::function<void(QString)>>(std::move(onChanged))), m_enabled(enabled)
{
    ensureBuilt();
}

void VisibilityPicker::build(const AppLocalizations &l10n, QVBoxLayout *layout)
{
    layout->setSpacing(8);
    m_tiles.clear();
    for (const QString &value : visibilities) {
        // Holds the shared callback and its own copy of the value, because the loop's reference is
        // gone by the time of a tap. An empty callback is passed over.
        auto *tile = new SelectTile(portVisibilityLabel(l10n, value), [changed = m_onChanged, value] {
            if (*changed)
                (*changed)(value);
        });
        tile->setSubtitle(portVisibilityHint(l10n, value));
        tile->setIcon(portVisibilityIcon(value));
        // An exact match: a current value outside the three marks no tile, although
        // portVisibilityLabel would name it private. A tap does not change m_current here, it is
        // only reported.
        tile->setChosen(value == m_current);
        tile->setTileEnabled(m_enabled);
        layout->addWidget(tile);
        m_tiles.append(tile);
    }
}

} // namespace velmora
