/*
 * Offers a searchable list of time zones in a small modal and answers the id that was tapped. The
 * modal's body is a TimezoneSheet: a search field above a scroll area whose content is rebuilt
 * from scratch whenever the query changes. Which ids appear, and in what order, is decided by the
 * free function timezoneMatches, so the widget mainly keeps the current id, the query and the last
 * result. A tapped tile closes the modal with its id, which becomes the result of the awaited
 * task.
 */
#include "features/settings/presentation/timezone_sheet.h"

#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/controls/select_tile.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/l10n_context.h"
#include "l10n/app_localizations.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

// Split once, at the first call, and shared afterwards. The literals join into a single string, so
// each line but the last ends in a space; without it two ids would merge, and a doubled space
// would yield an empty id.
const QStringList &timezoneIds()
{
    static const QStringList ids = QStringLiteral(
        "UTC Africa/Abidjan Africa/Algiers Africa/Cairo Africa/Casablanca Africa/Johannesburg Africa/Lagos "
        "Africa/Nairobi America/Anchorage America/Argentina/Buenos_Aires America/Bogota America/Caracas "
        "America/Chicago America/Denver America/Halifax America/Lima America/Los_Angeles America/Mexico_City "
        "America/New_York America/Phoenix America/Santiago America/Sao_Paulo America/St_Johns America/Toronto "
        "America/Vancouver Asia/Almaty Asia/Amman Asia/Baghdad Asia/Baku Asia/Bangkok Asia/Beirut Asia/Colombo "
        "Asia/Dhaka Asia/Dubai Asia/Ho_Chi_Minh Asia/Hong_Kong Asia/Jakarta Asia/Jerusalem Asia/Kabul "
        "Asia/Karachi Asia/Kathmandu Asia/Kolkata Asia/Kuala_Lumpur Asia/Manila Asia/Qatar Asia/Riyadh "
        "Asia/Samarkand Asia/Seoul Asia/Shanghai Asia/Singapore Asia/Taipei Asia/Tashkent Asia/Tbilisi "
        "Asia/Tehran Asia/Tokyo Asia/Yekaterinburg Asia/Yerevan Atlantic/Reykjavik Australia/Adelaide "
        "Australia/Brisbane Australia/Melbourne Australia/Perth Australia/Sydney Europe/Amsterdam Europe/Athens "
        "Europe/Belgrade Europe/Berlin Europe/Brussels Europe/Bucharest Europe/Budapest Europe/Chisinau "
        "Europe/Copenhagen Europe/Dublin Europe/Helsinki Europe/Istanbul Europe/Kaliningrad Europe/Kyiv "
        "Europe/Lisbon Europe/London Europe/Madrid Europe/Minsk Europe/Moscow Europe/Oslo Europe/Paris "
        "Europe/Prague Europe/Riga Europe/Rome Europe/Samara Europe/Sofia Europe/Stockholm Europe/Vienna "
        "Europe/Vilnius Europe/Warsaw Europe/Zurich Pacific/Auckland Pacific/Fiji Pacific/Honolulu")
                                       .split(u' ');
    return ids;
}

// The product is cut to an int before clamping: 701 gives 420, 300 gives 180 and is raised to 240,
// 1000 gives 600 and is lowered to 520.
int timezoneSheetHeight(int windowHeight)
{
    return std::clamp(int(windowHeight * 0.6), 240, 520);
}

QStringList timezoneMatches(const QString &current, const QString &search)
{
    // Trimming comes before the replacement, so outer spaces do not turn into underscores: " New
    // York " becomes "new_york" and matches America/New_York.
    const QString query = search.trimmed().toLower().replace(u' ', u'_');
    QStringList candidates = timezoneIds();
    // Exact comparison: an id that differs only in case is not the list's entry.
    if (!current.isEmpty() && !candidates.contains(current))
        candidates.prepend(current);
    if (query.isEmpty())
        return candidates;
    QStringList shown;
    // A current id from outside the list is filtered like the others, so a search can hide it.
    for (const QString &id : std::as_const(candidates))
        if (id.toLower().contains(query))
            shown.append(id);
    return shown;
}

QCoro::Task<std::optional<QString>> showTimezoneSheet(QWidget *context, QString current)
{
    // Measured once at opening; the sheet keeps this fixed height if the window is resized later.
    const int height = timezoneSheetHeight(context->window()->height());
    return showAppModal<QString>(
        context,
        [current, height](QWidget *parent) -> QWidget * {
            AppModalOptions options;
            options.title = L10nContext::l10n(parent).settingsTimezone();
            options.body = new TimezoneSheet(current, height, parent);
            return new AppModal(options, parent);
        },
        ModalSize::sm);
}

TimezoneSheet::TimezoneSheet(QString current, int windowHeight, QWidget *parent)
    : QWidget(parent), m_current(std::move(current))
{
    setFixedHeight(windowHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    AppTextFieldOptions options;
    // Without a parent the sheet itself serves as the context for the texts.
    options.hint = L10nContext::l10n(parent ? parent : this).search();
    options.icon = AppIcons::search;
    options.inputAction = TextInputAction::search;
    options.autofocus = true;
    options.autocorrect = false;
    m_search = new AppTextField(options);
    connect(m_search, &AppTextField::changed, this, &TimezoneSheet::setSearch);
    layout->addWidget(m_search);

    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_scroll, 1);
    rebuild();
}

void TimezoneSheet::setSearch(const QString &text)
{
    // An unchanged text would rebuild all the tiles for the same result.
    if (text == m_query)
        return;
    m_query = text;
    rebuild();
}

void TimezoneSheet::rebuild()
{
    m_shown = timezoneMatches(m_current, m_query);
    // The old tiles are still alive here but go with setWidget below, so the raw pointers to them
    // are dropped first.
    m_tiles.clear();
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(6);
    if (m_shown.isEmpty()) {
        m_empty = new DisplayText(L10nContext::l10n(this).settingsNothingFound(), AppTextStyles::body,
                                  &AppColors::textSecondary);
        m_empty->setAlignment(Qt::AlignCenter);
        list->addStretch(1);
        list->addWidget(m_empty);
        list->addStretch(1);
    } else {
        m_empty = nullptr;
        for (const QString &id : std::as_const(m_shown)) {
            // The underscores are replaced in a copy; id keeps its form for the comparison and the
            // result.
            auto *tile = new SelectTile(QString(id).replace(u'_', u' '));
            tile->setOneLine(true);
            tile->setChosen(id == m_current);
            // id is captured by value because the next rebuild replaces m_shown.
            tile->setAction([this, id] { closeModal(this, id); });
            list->addWidget(tile);
            m_tiles.append(tile);
        }
        // Takes up the spare height so that a few matches stay at the top instead of spreading
        // out.
        list->addStretch(1);
    }
    // Replacing the widget deletes the previous list with its tiles.
    m_scroll->setWidget(content);
    m_list = list;
}

} // namespace velmora
