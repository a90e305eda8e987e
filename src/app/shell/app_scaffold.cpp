/*
 * Frames a page with a top bar above its body and decides what that bar shows.
 * AppScaffold::rebuild() works out the back action from the page's own one or the navigator,
 * combines it with the window size and the shell around the page, and hands the result to
 * AppTopBar::configure(), which shows, hides and spaces controls that were built once. It runs at
 * construction, when the page is shown or gets another parent, and when the screen size watcher
 * reports a change. The back labels are read from the catalogue in scope on each show and language
 * change.
 */
#include "app/shell/app_scaffold.h"

#include "app/shell/shell_scope.h"
#include "app/shell/top_bar_tools.h"
#include "app/shell/window_caption.h"
#include "core/icons/app_icon.h"
#include "core/layout/screen_size.h"
#include "core/layout/widget_scope.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/paint/control_paint.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/overlays/navigator.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr double compactBackSize = 40;
constexpr double compactBackIconSize = 19;
constexpr double cornerGap = 12;
constexpr double compactBackGap = 8;
constexpr int actionGap = 4;
constexpr int toolsGap = 4;

const AppLocalizations *catalogueOf(const QWidget *view)
{
    // Can be null; the callers then leave their label as it is.
    return WidgetScope<const AppLocalizations>::find(view);
}

} // namespace

// CornerBack

CornerBack::CornerBack(Action back, QWidget *parent)
    : Pressable(parent), m_hover(this, AppMotion::state), m_press(this, AppMotion::state)
{
    setAction(std::move(back));
}

QSize CornerBack::sizeHint() const
{
    return QSize(qRound(areaWidth), qRound(areaHeight));
}

void CornerBack::pressStateChanged(const PressState &state)
{
    m_hover.animateTo(state.highlighted() ? 1 : 0);
    // A disabled control does not show the pressed shade, even while it is held down.
    m_press.animateTo(state.enabled && state.pressed ? 1 : 0);
    update();
}

void CornerBack::paintEvent(QPaintEvent *)
{
    const AppColors &colors = AppThemeContext::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double hover = m_hover.value();
    if (hover > 0) {
        // The hover sets how opaque the fill is and the press which shade it has, so both can
        // animate at once.
        const QColor fill = paint::mix(colors.surfaceAlt, colors.surfaceMuted, m_press.value());
        p.fillRect(rect(), paint::withAlpha(fill, fill.alphaF() * hover));
    }
    // Centred in the area: at 56 x 52 the icon of 22 starts at 17, 15.
    const QRectF icon(QPointF((width() - iconSize) / 2, (height() - iconSize) / 2), QSizeF(iconSize, iconSize));
    AppIcon::paint(p, icon, AppIcons::chevronLeft, iconStroke, paint::mix(colors.textSecondary, colors.text, hover),
                   layoutDirection());
}

void CornerBack::changeEvent(QEvent *event)
{
    Pressable::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        relabel();
}

void CornerBack::showEvent(QShowEvent *event)
{
    Pressable::showEvent(event);
    // The control may have been built before it stood below the catalogue's scope, so the label is
    // looked up on each show.
    relabel();
}

void CornerBack::relabel()
{
    if (const AppLocalizations *l10n = catalogueOf(this))
        setAccessibleLabel(l10n->back());
}

// AppTopBar

AppTopBar::AppTopBar(const QString &title, const QList<QWidget *> &actions, QWidget *parent)
    : QWidget(parent), m_actions(actions)
{
    auto *content = new QWidget;
    m_row = new QHBoxLayout(content);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);

    // Both back controls look at m_back when pressed, so configure() can exchange the action
    // without touching them.
    m_corner = new CornerBack([this] {
        if (m_back)
            m_back();
    });
    m_backButton = new AppIconButton(AppIcons::chevronLeft, QString(), [this] {
        if (m_back)
            m_back();
    });
    m_backButton->setBoxSize(compactBackSize);
    m_backButton->setIconSize(compactBackIconSize);
    m_afterBack = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_title = new DisplayText(title, AppTextStyles::titleLarge, &AppColors::textStrong);
    m_title->setMaxLines(1);
    // An ignored width hint keeps a long title from pushing the actions and tools out; the stretch
    // below gives it the space that is left.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Presses on the title reach the caption beneath.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_beforeTools = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_tools = new TopBarTools(false);

    m_row->addWidget(m_corner);
    m_row->addWidget(m_backButton);
    m_row->addSpacerItem(m_afterBack);
    m_row->addWidget(m_title, 1, Qt::AlignVCenter);
    for (QWidget *action : m_actions) {
        // Each action brings the gap before it, so three actions add 12 and a bar without actions
        // adds nothing.
        m_row->addSpacing(actionGap);
        m_row->addWidget(action, 0, Qt::AlignVCenter);
    }
    m_row->addSpacerItem(m_beforeTools);
    m_row->addWidget(m_tools, 0, Qt::AlignVCenter);

    m_caption = new WindowCaption(barHeight, sidePadding, std::nullopt, content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_caption);
    // Comes last because it touches all the controls and the caption. AppScaffold configures the
    // bar again from its own constructor.
    configure(false, {}, true);
}

void AppTopBar::configure(bool compact, Pressable::Action back, bool showTools)
{
    m_compact = compact;
    m_back = std::move(back);
    m_showTools = showTools;
    const bool hasBack = bool(m_back);
    // At most one back control shows: the corner on a wide bar, the icon button on a compact one,
    // and neither when the action is empty.
    const bool corner = hasBack && !compact;
    m_corner->setVisible(corner);
    m_backButton->setVisible(hasBack && compact);
    // Leaves 12 after the corner, 8 after the icon button and nothing without a back control, so
    // the title then starts at the padding.
    m_afterBack->changeSize(corner ? qRound(cornerGap) : hasBack ? qRound(compactBackGap) : 0, 0, QSizePolicy::Fixed,
                            QSizePolicy::Minimum);
    m_title->setStyle(hasBack ? AppTextStyles::heading.withWeight(600) : AppTextStyles::titleLarge);
    m_title->setColorRole(hasBack ? &AppColors::text : &AppColors::textStrong);
    m_tools->setCompact(compact);
    m_tools->setVisible(showTools);
    m_beforeTools->changeSize(showTools ? toolsGap : 0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    // QSpacerItem::changeSize() does not tell the layout, which would keep the old gaps until it
    // is invalidated.
    m_row->invalidate();

    // A bar with a back control is 52 high, as high as the corner's area, and one without is 60.
    m_caption->setCaptionHeight(hasBack ? backBarHeight : barHeight);
    m_caption->setSidePadding(compact ? compactSidePadding : sidePadding);
    // The corner control sits flush against the start edge.
    m_caption->setStartInset(corner ? std::optional<double>(0) : std::nullopt);
    // paintEvent() depends on whether there is a back action, so the background may have to
    // change.
    update();
}

void AppTopBar::setTitle(const QString &title)
{
    m_title->setText(title);
}

CornerBack *AppTopBar::cornerBack() const
{
    // isVisibleTo() tells whether the control would show along with the bar, so the answer also
    // holds before the page is on screen.
    return m_corner->isVisibleTo(this) ? m_corner : nullptr;
}

AppIconButton *AppTopBar::backButton() const
{
    return m_backButton->isVisibleTo(this) ? m_backButton : nullptr;
}

TopBarTools *AppTopBar::tools() const
{
    return m_tools->isVisibleTo(this) ? m_tools : nullptr;
}

void AppTopBar::paintEvent(QPaintEvent *)
{
    // Without a back action the bar paints no background of its own, and what lies behind it shows
    // through.
    if (!m_back)
        return;
    QPainter p(this);
    p.fillRect(rect(), AppThemeContext::colors(this).surface);
}

void AppTopBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        relabel();
}

void AppTopBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    relabel();
}

void AppTopBar::relabel()
{
    // Covers only the icon button; the corner control looks up its own label.
    if (const AppLocalizations *l10n = catalogueOf(this))
        m_backButton->setTooltipText(l10n->back());
}

// AppScaffold

AppScaffold::AppScaffold(const QString &title, const QList<QWidget *> &actions, QWidget *body, Pressable::Action onBack,
                         bool showTools, QWidget *parent)
    : QWidget(parent), m_titleText(title), m_body(body), m_onBack(std::move(onBack)), m_showTools(showTools),
      m_hasActions(!actions.isEmpty())
{
    m_topBar = new AppTopBar(title, actions);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_topBar);
    // Without a body the stretch takes the remaining height, so the bar stays at the top.
    if (m_body)
        layout->addWidget(m_body, 1);
    else
        layout->addStretch(1);
    m_screen = new ScreenSizeWatcher(this);
    connect(m_screen, &ScreenSizeWatcher::changed, this, [this] { rebuild(); });
    // Needs the top bar, so it comes after the layout is set up. The page may not have its final
    // parent yet; event() decides again once it does.
    rebuild();
}

void AppScaffold::setTitle(const QString &title)
{
    // title() answers from this copy, so it has to change together with the bar.
    m_titleText = title;
    m_topBar->setTitle(title);
}

// The page's own action wins over the navigator. An empty result means that the bar shows no back
// control.
Pressable::Action AppScaffold::effectiveBack()
{
    if (m_onBack)
        return m_onBack;
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return {};
    // A full page opened directly has nothing below it: its back leads to the start page.
    const bool fullPage = !ShellScope::contains(this);
    // Only a page inside the shell with nothing to pop goes without a back control here; a full
    // page gets one even when it cannot pop.
    if (!navigator->canPop(this) && !fullPage)
        return {};
    // The top bar keeps the action, so it holds a guarded pointer that turns null when the page is
    // destroyed.
    QPointer<AppScaffold> self(this);
    return [self] {
        if (!self)
            return;
        // Asked again when pressed, because the page stack may have changed since the bar was
        // configured.
        if (Navigator *n = Navigator::of(self)) {
            if (n->canPop(self))
                n->pop(self);
            else
                n->go(QStringLiteral("/tasks"));
        }
    };
}

void AppScaffold::rebuild()
{
    const bool compact = ScreenSizeContext::screenSize(this) == ScreenSize::compact;
    Pressable::Action back = effectiveBack();
    // Read before the action is moved into configure() below, as a moved-from std::function has no
    // defined content.
    m_hasBack = bool(back);
    // The shell's top navigation already shows the tools on a wide window.
    m_covered = !compact && (!m_hasBack || ShellScope::contains(this));
    // On a wide window a shell page without actions shows no bar, and one with an action gets a
    // bar without tools. A full page with a back action is not covered and shows both, as a
    // compact page does, unless showTools was false.
    m_showsTopBar = !m_covered || m_hasActions;
    m_showsTools = m_showTools && !m_covered;
    m_topBar->configure(compact, std::move(back), m_showsTools);
    m_topBar->setVisible(m_showsTopBar);
}

bool AppScaffold::event(QEvent *event)
{
    // The base class handles the event first. A ParentChange arrives after the new parent is set,
    // so rebuild() already sees the new surroundings.
    const bool done = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::ParentChange:
        rebuild();
        break;
    default:
        break;
    }
    return done;
}

} // namespace velmora
