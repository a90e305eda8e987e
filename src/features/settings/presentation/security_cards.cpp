/*
 * Builds and paints the blocks of the security page: a bordered card, a row with buttons, a line
 * with an icon and a tinted notice. Constructors lay out the child widgets, and the text getters
 * read back from those children instead of keeping copies. Icons and backgrounds are not widgets
 * but are drawn in paintEvent, so the layouts reserve room that must match the painted sizes.
 */
#include "features/settings/presentation/security_cards.h"

#include "core/icons/app_icon.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/paint/control_paint.h"
#include "core/widgets/side_pane/side_pane.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/wrap_row.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr double circleSize = 36;
constexpr double lineIconSize = 18;
constexpr int padding = 16;

// Returns a layout without a parent, so the caller must add it to one of its own. The badge may be
// null.
QHBoxLayout *headLine(DisplayText *title, StatusBadge *badge)
{
    auto *head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(8);
    // Alone, the title takes the whole line; with a badge, the badge sits right after it.
    head->addWidget(title, badge ? 0 : 1, Qt::AlignVCenter);
    if (badge) {
        head->addWidget(badge, 0, Qt::AlignVCenter);
        // Takes up the spare width, which would otherwise be shared out and pull the badge away
        // from the title.
        head->addStretch(1);
    }
    return head;
}

} // namespace

// SecurityCard

SecurityCard::SecurityCard(const QString &title, const std::optional<QString> &subtitle, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(4);
    m_title = new DisplayText(title, AppTextStyles::heading, &AppColors::textStrong);
    column->addWidget(m_title);
    // Without a subtitle no widget is created and m_subtitle stays null, which subtitle() checks
    // for.
    if (subtitle) {
        m_subtitle = new DisplayText(*subtitle, AppTextStyles::small, &AppColors::textMuted);
        column->addWidget(m_subtitle);
    }
    column->addSpacing(8);
    m_children = new QVBoxLayout;
    m_children->setSpacing(14);
    column->addLayout(m_children);
}

// Children are stacked in the order they are added, below the header. The layout belongs to the
// card, so the card becomes the child's parent.
void SecurityCard::add(QWidget *child)
{
    m_children->addWidget(child);
}

QString SecurityCard::title() const
{
    return m_title->text();
}

QString SecurityCard::subtitle() const
{
    return m_subtitle ? m_subtitle->text() : QString();
}

void SecurityCard::paintEvent(QPaintEvent *)
{
    const AppColors &colors = AppThemeContext::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint::box(p, QRectF(rect()), PaneCard::cornerRadius, colors.surface, colors.border, 1);
}

// SettingRow

SettingRow::SettingRow(const QString &title, const std::optional<QString> &status, const QString &subtitle,
                       const QList<AppButton *> &buttons, QWidget *parent)
    : QWidget(parent), m_buttons(buttons)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_title = new DisplayText(title, AppTextStyles::body.withWeight(600), &AppColors::text);
    if (status)
        m_badge = new StatusBadge(*status, BadgeTone::success);
    column->addLayout(headLine(m_title, m_badge));
    m_subtitle = new DisplayText(subtitle, AppTextStyles::small, &AppColors::textMuted);
    column->addWidget(m_subtitle);
    // With no buttons, neither the row nor the gap above it is added, so the row ends at its
    // subtitle.
    if (!buttons.isEmpty()) {
        auto *row = new WrapRow(8, 8);
        for (AppButton *button : buttons)
            row->addWidget(button);
        column->addSpacing(6);
        column->addWidget(row);
    }
}

QString SettingRow::title() const
{
    return m_title->text();
}

QString SettingRow::subtitle() const
{
    return m_subtitle->text();
}

QString SettingRow::status() const
{
    return m_badge ? m_badge->label() : QString();
}

// SecurityLine

SecurityLine::SecurityLine(AppIcons icon, const QString &title, const std::optional<BadgeText> &badge,
                           const QString &subtitle, AppButton *trailing, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_button(trailing)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Reserves the start of the line for the circle that paintEvent draws; without it the text
    // would run over the icon.
    row->addSpacing(int(circleSize));
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    m_title = new DisplayText(title, AppTextStyles::body.withWeight(600), &AppColors::text);
    m_title->setMaxLines(2);
    if (badge)
        m_badge = new StatusBadge(badge->text, badge->tone);
    lines->addLayout(headLine(m_title, m_badge));
    m_subtitle = new DisplayText(subtitle, AppTextStyles::caption, &AppColors::textMuted);
    lines->addWidget(m_subtitle);
    row->addLayout(lines, 1);
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    // One short line of text can be lower than the circle, which would then be cut off at the
    // bottom.
    setMinimumHeight(int(circleSize));
}

QString SecurityLine::title() const
{
    return m_title->text();
}

QString SecurityLine::subtitle() const
{
    return m_subtitle->text();
}

void SecurityLine::paintEvent(QPaintEvent *)
{
    const AppColors &colors = AppThemeContext::colors(this);
    const Qt::LayoutDirection direction = layoutDirection();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The circle is centred in a low line but stays near the top of a tall one: at height 40 it
    // starts at (40 - 36) / 2 = 2, and at height 60 the centred 12 is capped to 4, level with the
    // title.
    const QRectF circle(0, std::min(4.0, (height() - circleSize) / 2), circleSize, circleSize);
    // Qt mirrors the layout by itself in right-to-left languages, but painted shapes have to be
    // moved by hand to stay over the reserved space.
    const QRectF shown = paint::visual(direction, QRectF(rect()), circle);
    p.setPen(Qt::NoPen);
    p.setBrush(colors.surfaceMuted);
    p.drawEllipse(shown);
    // Centres the icon in the circle: a circle from (0, 4) has its centre at (18, 22), so the icon
    // starts at (9, 13).
    const QRectF glyph(shown.center() - QPointF(lineIconSize / 2, lineIconSize / 2), QSizeF(lineIconSize, lineIconSize));
    AppIcon::paint(p, glyph, m_icon, 1.8, colors.textSecondary, direction);
}

// SecurityNotice

SecurityNotice::SecurityNotice(AppIcons icon, const QString &text, QWidget *parent) : QWidget(parent), m_icon(icon)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    // Room for the icon painted below, as wide as the icon itself.
    row->addSpacing(int(lineIconSize));
    m_text = new DisplayText(text, AppTextStyles::small, &AppColors::textBody);
    row->addWidget(m_text, 1);
}

QString SecurityNotice::text() const
{
    return m_text->text();
}

void SecurityNotice::paintEvent(QPaintEvent *)
{
    const AppColors &colors = AppThemeContext::colors(this);
    const Qt::LayoutDirection direction = layoutDirection();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint::box(p, QRectF(rect()), 12, colors.infoSoft);
    // The x position repeats the layout's left margin of 12, and y is its top margin of 10 plus 1,
    // which keeps the icon beside the first line when the text wraps. Change the margins and these
    // numbers together.
    const QRectF glyph(12, 10 + 1, lineIconSize, lineIconSize);
    AppIcon::paint(p, paint::visual(direction, QRectF(rect()), glyph), m_icon, 1.8, colors.info, direction);
}

} // namespace velmora
