/*
 * Builds two modal sheets, one for a document mentioned in the chat and one for the chat's port,
 * and navigates according to how they were closed. Each sheet is a widget wrapping an AppModal,
 * and its buttons close it either with true or with no result. The coroutines at the end show a
 * sheet, wait for that result and push a route only on true. Navigation thus happens after the
 * sheet has closed, never from within it.
 */
#include "features/messages/presentation/chat_info.h"

#include "app/router.h"
#include "core/format/date_formatting.h"
#include "core/icons/app_icon.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/overlays/navigator.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/section_label.h"
#include "core/widgets/views/status_badge.h"
#include "core/widgets/views/user_avatar.h"
#include "features/messages/presentation/chat_format.h"
#include "features/messages/presentation/chat_image.h"
#include "features/messages/presentation/message_tile.h"
#include "features/tasks/data/task_dates.h"
#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velmora {

namespace {

// A path without scheme or host; ChatImage puts it behind the API origin before anything is
// fetched.
QString inlinePath(qint64 id)
{
    return QStringLiteral("/ports/documents/%1/download/?inline=1").arg(id);
}

// One member of the port: avatar, name (with "(you)"), title or role, and the handle.
QWidget *memberLine(const TeamMember &member, qint64 me, const AppLocalizations &l10n, QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setMinimumHeight(52);
    const QString name = member.user.displayName();
    // The plain name, without the "(you)" that the visible title adds for the reader's own line.
    line->setAccessibleName(name);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(12);
    row->addWidget(new UserAvatar(name, member.user.photo, 36, false, line));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new DisplayText(member.user.id == me ? l10n.chatMemberYou(name) : name,
                                  AppTextStyles::body.withWeight(600), &AppColors::text, line);
    title->setMaxLines(1);
    // A title of the member's own wins over the role. Without one, exactly "owner" gives the owner
    // label and any other role, known or not, reads as member.
    const QString role = !member.title.isEmpty() ? member.title
        : member.role == QLatin1String("owner")   ? l10n.commonOwner()
                                                  : l10n.commonMember();
    auto *subtitle = new DisplayText(role, AppTextStyles::small, &AppColors::textMuted, line);
    subtitle->setMaxLines(1);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    // The texts take all the spare width, which pushes the handle to the trailing edge and lets
    // long names be cut to one line.
    row->addLayout(texts, 1);
    // The handle is Latin text; isolated, it keeps its "@" in front in right-to-left.
    auto *handle = new DisplayText(QChar(0x2068) + QLatin1Char('@') + member.user.username + QChar(0x2069),
                                   AppTextStyles::small, &AppColors::textFaint, line);
    handle->setMaxLines(1);
    row->addWidget(handle, 0, Qt::AlignVCenter);
    return line;
}

// An image gets a clickable preview and any other kind an icon with the name; the line with type
// and size follows in both cases.
class DocumentSheet : public QWidget {
public:
    DocumentSheet(const MentionedDocument &doc, QWidget *parent) : QWidget(parent)
    {
        const AppLocalizations &l10n = L10nContext::l10n(this);
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        if (doc.isImage()) {
            // The document brings no pixel size, so the box takes the default ratio: 480 wide
            // gives 480 × 360. A click opens the full viewer above this sheet.
            auto *preview = new ChatImage(inlinePath(doc.id), doc.name, std::nullopt, std::nullopt, 480, body);
            preview->setObjectName(QStringLiteral("documentPreview"));
            column->addWidget(preview, 0, Qt::AlignHCenter);
        } else {
            auto *row = new QHBoxLayout;
            row->setSpacing(12);
            row->addWidget(new AppIcon(documentIcon(doc.kind), 36, 1.8, AppThemeContext::colors(parent).accentText, body));
            auto *name = new DisplayText(doc.name, AppTextStyles::bodyLarge.withWeight(600), &AppColors::text, body);
            row->addWidget(name, 1);
            column->addLayout(row);
        }
        // The extension is shown in capitals, so a pdf of 1536 bytes gives "PDF" and a size of 1.5
        // KB.
        auto *detail = new DisplayText(doc.extension.toUpper() + QStringLiteral(" · ") + fileSizeLabel(l10n, doc.size),
                                       AppTextStyles::small, &AppColors::textMuted, body);
        detail->setObjectName(QStringLiteral("documentDetail"));
        column->addWidget(detail);

        // Closes without a result, which showDocumentInfo treats like a dismissed sheet: nothing
        // navigates.
        auto *close = new AppButton(l10n.close(), [this] { closeModal(this); }, AppButtonVariant::ghost);
        // The true passed here is the result that showDocumentInfo waits for. The sheet itself
        // knows nothing of routes.
        auto *open = new AppButton(l10n.chatOpenInPort(), [this] { closeModal(this, true); });
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new AppModal({doc.name, QLatin1Char('#') + doc.key, body, new ModalActions({close, open}), true}, this));
    }
};

// Optional parts are left out rather than shown blank: the badge appears only for a closed port
// and the due line only for a readable deadline. A missing description is replaced by a note.
class PortSheet : public QWidget {
public:
    PortSheet(const PortRef &port, qint64 me, QWidget *parent) : QWidget(parent)
    {
        const AppLocalizations &l10n = L10nContext::l10n(this);
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        if (port.isClosed()) {
            auto *badge = new StatusBadge(l10n.commonCompleted(), BadgeTone::neutral, AppIcons::lock, body);
            column->addWidget(badge, 0, Qt::AlignLeading);
        }
        auto *desc = new DisplayText(port.desc.isEmpty() ? l10n.commonNoDescriptionYet() : port.desc, AppTextStyles::body,
                                     &AppColors::textBody, body);
        desc->setObjectName(QStringLiteral("portDescription"));
        column->addWidget(desc);
        if (const auto due = dateOfIso(port.deadline)) {
            // Noon keeps the date on its own calendar day. Midnight would be a poor choice,
            // because in some time zones it does not exist on the day the clocks go forward.
            auto *line = new DisplayText(l10n.chatPortDue(DateFormatting(parent).formatDate(QDateTime(*due, QTime(12, 0)))),
                                         AppTextStyles::small, &AppColors::textMuted, body);
            line->setObjectName(QStringLiteral("portDue"));
            column->addWidget(line);
        }
        column->addWidget(new SectionLabel(l10n.commonMembers(), body));
        auto *members = new QVBoxLayout;
        members->setSpacing(0);
        // Members keep the order of the port's team; the reader's id goes along so that memberLine
        // can mark their own line.
        for (const TeamMember &member : port.team)
            members->addWidget(memberLine(member, me, l10n, body));
        column->addLayout(members);

        auto *close = new AppButton(l10n.close(), [this] { closeModal(this); }, AppButtonVariant::ghost);
        auto *open = new AppButton(l10n.commonOpenPort(), [this] { closeModal(this, true); });
        open->setTrailingIcon(AppIcons::arrowRight);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The count comes from the same list as the lines above, so the two always agree.
        layout->addWidget(new AppModal({port.name, l10n.commonMembersCount(port.team.size()), body,
                                        new ModalActions({close, open}), true},
                                       this));
    }
};

} // namespace

QCoro::Task<void> showDocumentInfo(QWidget *context, MentionedDocument doc, PortRef port)
{
    // Looked up before the await, because the context may be gone by the time the sheet closes.
    Navigator *navigator = Navigator::of(context);
    // The document is captured by value, so the builder does not depend on this coroutine's
    // parameters.
    const auto builder = [doc](QWidget *parent) -> QWidget * { return new DocumentSheet(doc, parent); };
    // None also when the opener is gone: then nothing navigates.
    const auto open = co_await showAppModal<bool>(context, builder, ModalSize::md);
    // Three cases end here without navigating: no result, a result of false, and no navigator
    // around the context. The query selects the documents tab of the port's page.
    if (open && *open && navigator)
        navigator->push(AppRoutes::port(port.uid) + QStringLiteral("?tab=documents"));
}

QCoro::Task<void> showPortInfo(QWidget *context, PortRef port, qint64 me)
{
    Navigator *navigator = Navigator::of(context);
    // Port and reader id are copied into the builder, while the port's uid is still needed here
    // after the sheet has closed.
    const auto builder = [port, me](QWidget *parent) -> QWidget * { return new PortSheet(port, me, parent); };
    const auto open = co_await showAppModal<bool>(context, builder, ModalSize::md);
    // The same rule as for a document, but the port opens without a tab in the query.
    if (open && *open && navigator)
        navigator->push(AppRoutes::port(port.uid));
}

} // namespace velmora
