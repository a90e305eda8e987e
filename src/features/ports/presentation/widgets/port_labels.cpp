/*
 * Maps the text values of a port's status, role and visibility to labels, colours, badge tones and
 * icons, and holds the rules for its deadline. The mappings are plain functions without state that
 * end in a fallback, so a value they do not know still gets an answer. The deadline is first
 * brought to a local day, and lateness is judged on that day. The status sheet reuses the label
 * and colour functions, so its options look the same as a status elsewhere.
 */
#include "features/ports/presentation/widgets/port_labels.h"

#include "core/theme/app_theme.h"
#include "core/widgets/views/l10n_context.h"
#include "features/tasks/presentation/pick_sheets.h"
#include "l10n/app_localizations.h"

#include <QPainter>
#include <QWidget>

namespace velmora {

QString portStatusLabel(const AppLocalizations &l10n, const QString &status)
{
    if (status == u"track")
        return l10n.portStatusTrack();
    if (status == u"risk")
        return l10n.portStatusRisk();
    if (status == u"review")
        return l10n.commonInReview();
    if (status == u"done")
        return l10n.commonCompleted();
    return status;
}

QString portRoleLabel(const AppLocalizations &l10n, const QString &role)
{
    if (role == u"owner")
        return l10n.commonOwner();
    if (role == u"admin")
        return l10n.portRoleAdmin();
    return l10n.commonMember();
}

QString portVisibilityLabel(const AppLocalizations &l10n, const QString &visibility)
{
    if (visibility == u"public")
        return l10n.portVisibilityPublic();
    if (visibility == u"link")
        return l10n.portVisibilityLink();
    return l10n.portVisibilityPrivate();
}

QString portVisibilityHint(const AppLocalizations &l10n, const QString &visibility)
{
    if (visibility == u"public")
        return l10n.portVisibilityPublicHint();
    if (visibility == u"link")
        return l10n.portVisibilityLinkHint();
    return l10n.portVisibilityPrivateHint();
}

AppIcons portVisibilityIcon(const QString &visibility)
{
    if (visibility == u"public")
        return AppIcons::globe;
    if (visibility == u"link")
        return AppIcons::link;
    return AppIcons::lock;
}

QColor portStatusColor(const QString &status)
{
    if (status == u"track")
        return QColor::fromRgba(0xFF15803D);
    if (status == u"risk")
        return QColor::fromRgba(0xFFDC2626);
    if (status == u"review")
        return QColor::fromRgba(0xFFB45309);
    // "done" has no branch of its own and shares this grey with unknown statuses.
    return QColor::fromRgba(0xFF64748B);
}

BadgeTone portStatusTone(const QString &status)
{
    if (status == u"track")
        return BadgeTone::success;
    if (status == u"risk")
        return BadgeTone::danger;
    if (status == u"review")
        return BadgeTone::info;
    // "done" ends here as well, matching the fallback of portStatusColor.
    return BadgeTone::neutral;
}

QString dateText(const QDate &date)
{
    // Each number is padded with zeros to its width in base 10, whatever the locale: 7 March 2025
    // gives "2025-03-07".
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

std::optional<QDate> portDeadlineDay(const Port &port)
{
    const std::optional<QDateTime> deadline = port.deadlineDate();
    if (!deadline)
        return std::nullopt;
    // The shift to local time must come before the date is taken. A deadline at 22:30 UTC on 10
    // May is 11 May for a user at UTC+3.
    return deadline->toLocalTime().date();
}

bool portIsLate(const Port &port, const QDate &today)
{
    const std::optional<QDate> day = portDeadlineDay(port);
    // The day is tested before it is read, so a port without a deadline is not late. With a
    // deadline of 10 May an open port is late from 11 May on.
    return day && !port.isClosed() && *day < today;
}

QString isolatedText(const QString &text)
{
    // U+2068 lets the text take its direction from its own first strong character, and U+2069 ends
    // that, so a right-to-left name does not reorder the words around it.
    return QChar(0x2068) + text + QChar(0x2069);
}

namespace {

// The status's colour as a small rounded square.
class StatusSwatch : public QWidget {
public:
    explicit StatusSwatch(QColor color) : m_color(color) { setFixedSize(14, 14); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without a pen no outline is drawn, and the fill alone makes the 14 by 14 square.
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
    }

private:
    QColor m_color;
};

} // namespace

// The current status is taken by value because the coroutine outlives the call's full expression
// while the sheet is open; context is a bare pointer that the caller keeps alive.
QCoro::Task<std::optional<QString>> pickPortStatus(QWidget *context, QString current)
{
    const AppLocalizations &l10n = L10nContext::l10n(context);
    QList<PickOption<QString>> options;
    // "done" is not offered, so a port that has it opens the sheet with no option equal to its
    // current value.
    for (const QString status : {QStringLiteral("track"), QStringLiteral("risk"), QStringLiteral("review")}) {
        const QColor color = portStatusColor(status);
        // The colour is captured by value, since the swatch may be made after this loop variable
        // is gone.
        options.append({status, portStatusLabel(l10n, status), std::nullopt, [color] { return new StatusSwatch(color); }});
    }
    co_return co_await pickOne<QString>(context, std::move(options), l10n.commonStatus(), std::move(current));
}

} // namespace velmora
