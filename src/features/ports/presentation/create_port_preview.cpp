/*
 * Draws the two decorative parts of the form for a new port: a bar of animated step segments and a
 * gradient card that shows the port as typed so far. The bar keeps one animated value per segment
 * and mixes its colours from them at each paint. The card keeps the last data it was given and
 * remakes its labels from it whenever data or language change, while its paint handler draws only
 * the background. Both take their colours from the theme at paint time.
 */
#include "features/ports/presentation/create_port_preview.h"

#include "core/format/date_formatting.h"
#include "core/icons/app_icon.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/wrap_row.h"
#include "features/ports/presentation/widgets/port_labels.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Text and icons on the accent gradient are white in both themes, as on primary buttons.
const QColor onAccent = QColor::fromRgba(0xFFFFFFFF);

QColor faded(double opacity)
{
    QColor c = onAccent;
    c.setAlphaF(float(opacity));
    return c;
}

// The theme colour given to the constructor is replaced at once by a fixed white, which is what
// the gradient needs in either theme. Opacity runs from 0 to 1.
DisplayText *whiteText(const QString &value, const TextStyle &style, double opacity, int maxLines)
{
    auto *label = new DisplayText(value, style, &AppColors::text);
    label->setColor(faded(opacity));
    label->setMaxLines(maxLines);
    return label;
}

// A small white icon.
class FactIcon : public QWidget {
public:
    explicit FactIcon(AppIcons icon) : m_icon(icon) { setFixedSize(14, 14); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        AppIcon::paint(p, QRectF(rect()), m_icon, 1.8, onAccent, layoutDirection());
    }

private:
    AppIcons m_icon;
};

// One fact of the preview: an icon and a text of at most two lines.
QWidget *fact(AppIcons icon, const QString &text)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // Aligned to the top so that the icon stays beside the first line when the text wraps to a
    // second one.
    row->addWidget(new FactIcon(icon), 0, Qt::AlignTop);
    auto *label = whiteText(text, AppTextStyles::caption.withWeight(600), 1, 2);
    label->setMaximumWidth(260);
    row->addWidget(label);
    return box;
}

} // namespace

// --- _StepBar

_StepBar::_StepBar(int step, QWidget *parent) : QWidget(parent), m_step(step)
{
    // The step counts from 0 and its own segment is filled too: step 1 starts with segments 0 and
    // 1 full and segment 2 empty.
    setFixedHeight(5);
    for (int i = 0; i < steps; ++i) {
        m_fills.push_back(std::make_unique<AnimatedValue>(this, AppMotion::transition, i <= step ? 1 : 0));
        m_fills.back()->setOnStep([this] { update(); });
    }
}

// Segments move from wherever they are now, so a change during a running animation does not jump.
// A step below 0 empties the bar and one past the end fills it.
void _StepBar::setStep(int step)
{
    m_step = step;
    for (int i = 0; i < steps; ++i)
        m_fills[size_t(i)]->animateTo(i <= step ? 1 : 0);
    update();
}

double _StepBar::fill(int index) const
{
    return index >= 0 && index < steps ? m_fills[size_t(index)]->value() : 0;
}

void _StepBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors &colors = AppThemeContext::colors(this);
    const double gap = 6;
    // At a width of 120 this is (120 - 12) / 3 = 36, which puts the segments at 0, 42 and 84. From
    // right to left the same places are used in reverse, with segment 0 at 84.
    const double w = (width() - gap * (steps - 1)) / steps;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < steps; ++i) {
        const double x = rtl ? width() - (i + 1) * w - i * gap : i * (w + gap);
        const double t = fill(i);
        QColor c = colors.track;
        // Each channel goes from the track colour at 0 to the accent colour at 1. The mixed colour
        // is opaque, whatever alpha the two have.
        c = QColor::fromRgbF(c.redF() + (colors.accent.redF() - c.redF()) * t,
                             c.greenF() + (colors.accent.greenF() - c.greenF()) * t,
                             c.blueF() + (colors.accent.blueF() - c.blueF()) * t);
        QPainterPath path;
        path.addRoundedRect(QRectF(x, 0, w, height()), height() / 2.0, height() / 2.0);
        p.fillPath(path, c);
    }
}

// --- _PortPreview

_PortPreview::_PortPreview(QWidget *parent) : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(18, 18, 18, 18);
    m_layout->setSpacing(8);
}

void _PortPreview::setData(const PortPreviewData &data)
{
    m_data = data;
    _rebuild();
}

// Empty until a rebuild has succeeded.
QString _PortPreview::nameText() const
{
    return m_name ? m_name->text() : QString();
}

void _PortPreview::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        _rebuild();
}

void _PortPreview::_rebuild()
{
    const AppLocalizations *l10n = nullptr;
    try {
        // The lookup throws while no root view is above this widget. The data is already stored by
        // then, so a later setData or language change builds the card.
        l10n = &L10nContext::l10n(this);
    } catch (const std::logic_error &) {
        return; // not under a root view yet
    }
    // An item taken from a layout belongs to the caller, but its widget does not go with it. The
    // widget is hidden at once because deleteLater leaves it alive until the event loop runs, and
    // it would show under the new labels. Spacing items have no widget.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_layout->addWidget(whiteText(l10n->portPreview(), AppTextStyles::caption.withWeight(600), 0.72, 1));
    m_name = whiteText(m_data.name.isEmpty() ? l10n->commonNewPort() : m_data.name, AppTextStyles::titleLarge, 1, 2);
    m_layout->addWidget(m_name);
    if (!m_data.desc.isEmpty())
        m_layout->addWidget(whiteText(m_data.desc, AppTextStyles::small, 0.82, 3));

    const DateFormatting dates(this);
    QList<QWidget *> items;
    m_facts.clear();
    // Keeps the text list and the widgets in the same order: visibility, price, due date, roles.
    // Only visibility is there for every port.
    const auto add = [&](AppIcons icon, const QString &text) {
        m_facts << text;
        items.push_back(fact(icon, text));
    };
    // Any value other than "public" and "link" gets the lock.
    const AppIcons visibilityIcon = m_data.visibility == u"public" ? AppIcons::globe
                                    : m_data.visibility == u"link" ? AppIcons::link
                                                                   : AppIcons::lock;
    add(visibilityIcon, portVisibilityLabel(*l10n, m_data.visibility));
    if (!m_data.price.isEmpty())
        add(AppIcons::dollar, QStringLiteral("USD ") + isolatedText(m_data.price));
    // The formatter takes a date with a time, so midnight is filled in.
    if (m_data.due)
        add(AppIcons::calendar, dates.formatDate(QDateTime(*m_data.due, QTime(0, 0))));
    if (!m_data.roles.isEmpty())
        add(AppIcons::users, m_data.roles.join(QStringLiteral(", ")));
    auto *row = new WrapRow(14, 8);
    row->setViews(items);
    m_layout->addSpacing(4);
    m_layout->addWidget(row);
}

void _PortPreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors &colors = AppThemeContext::colors(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    // The dark theme's gradient start is white, under which the white texts would vanish.
    gradient.setColorAt(0, AppThemeContext::isDark(this) ? colors.accentHover : colors.gradientStart);
    gradient.setColorAt(1, colors.accent);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 22, 22);
    p.fillPath(path, gradient);
}

} // namespace velmora
