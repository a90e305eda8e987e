/*
 * Shows short messages near the bottom of a window, one at a time. showToast() finds or creates a
 * messenger kept as a child of the overlay host; it holds the toast on screen and at most one
 * successor, which waits until the first has faded out and emitted gone. A toast begins its
 * fade-in and its display timer when its Show event arrives, not when it is constructed. Timeout
 * and replacement both go through leave() and then finish(), which hides the widget, schedules its
 * deletion and lets the messenger present the successor.
 */
#include "core/widgets/overlays/toast.h"

#include "core/icons/app_icon.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/overlays/overlay_host.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace velmora {

namespace {

constexpr double wideWidth = 380;
constexpr double radius = 16;
constexpr int paddingX = 16;
constexpr int paddingY = 14;

QColor mix(const QColor &from, const QColor &to, double t)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t, from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

// One toast per window: the one on screen, and the one waiting for it to leave.
class ToastMessenger : public QObject {
public:
    explicit ToastMessenger(QWidget *window) : QObject(window), m_window(window)
    {
        setObjectName(QStringLiteral("velmoraToastMessenger"));
    }

    static ToastMessenger *of(QWidget *window, bool create)
    {
        // The class has no Q_OBJECT, so the type given to findChild does not narrow the search
        // beyond QObject; the object name is what identifies the messenger and must match the one
        // set in the constructor.
        auto *m = window->findChild<ToastMessenger *>(QStringLiteral("velmoraToastMessenger"), Qt::FindDirectChildrenOnly);
        return m || !create ? m : new ToastMessenger(window);
    }

    // The newest message wins: while one toast fades out, the waiting one already counts as
    // current.
    Toast *current() const { return m_next ? m_next.data() : m_shown.data(); }

    // With A on screen, B waits while A fades; if C arrives meanwhile, it takes B's place and B is
    // never seen.
    void show(const QString &message, ToastTone tone)
    {
        if (m_next)
            m_next->deleteLater(); // replaced before it was ever shown
        auto *toast = new Toast(message, tone, m_window);
        // The explicit hide keeps a waiting toast from appearing by itself when a hidden window is
        // shown later.
        toast->hide();
        if (m_shown && !m_shown->isLeaving())
            m_shown->leave();
        // Tested again because leave() can finish at once, for instance with motion switched off;
        // gone has then already cleared m_shown and the new toast needs no waiting.
        if (m_shown) {
            m_next = toast;
            return;
        }
        present(toast);
    }

private:
    void present(Toast *toast)
    {
        m_shown = toast;
        connect(toast, &Toast::gone, this, [this, toast] {
            if (m_shown == toast)
                m_shown = nullptr;
            if (Toast *next = m_next) {
                // Emptied before presenting, so that the same toast is not both shown and waiting.
                m_next = nullptr;
                present(next);
            }
        });
        toast->show();
        toast->raise();
    }

    QWidget *m_window;
    QPointer<Toast> m_shown;
    QPointer<Toast> m_next;
};

} // namespace

QString enumText(ToastTone tone)
{
    return tone == ToastTone::success ? QStringLiteral("ToastTone.success") : QStringLiteral("ToastTone.error");
}

AppIcons iconOf(ToastTone tone)
{
    return tone == ToastTone::success ? AppIcons::checkCircle : AppIcons::alertTriangle;
}

QColor toastIconColor(ToastTone tone, const AppColors &colors, bool dark)
{
    const QColor base = tone == ToastTone::success ? colors.success : colors.dangerText;
    // A light-theme channel of 0.20 becomes 0.20 + 0.80 * 0.35 = 0.48.
    return dark ? base : mix(base, QColor(0xFF, 0xFF, 0xFF, 0xFF), 0.35);
}

double toastWidth(double windowWidth)
{
    // A window 360 wide gives 360 - 2 * 15 = 330. NaN fails every comparison, so it is tested
    // separately and gets the wide width instead of spreading into the geometry.
    return windowWidth >= wideWindowFrom || std::isnan(windowWidth) ? wideWidth : windowWidth - 2 * Toast::marginX;
}

Toast::Toast(const QString &message, ToastTone tone, QWidget *window)
    : QWidget(window), m_tone(tone), m_opacity(this, AppMotion::transition, 0, QEasingCurve::OutCubic)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(paddingX, paddingY, paddingX, paddingY);
    row->setSpacing(10);
    m_icon = new AppIcon(iconOf(tone), 18, 2, std::nullopt, this);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    m_label = new QLabel(message, this);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setFont(AppTextStyles::body.withWeight(500).font());
    row->addWidget(m_label, 1);
    restyle();

    m_timer.setSingleShot(true);
    m_timer.setInterval(displayMs);
    connect(&m_timer, &QTimer::timeout, this, &Toast::leave);
    m_fade = new QGraphicsOpacityEffect(this);
    m_fade->setOpacity(0);
    setGraphicsEffect(m_fade);
    // The fade-out ends here: the step that reaches 0 while leaving finishes the toast. The
    // m_leaving test keeps a fade-in step that is still at 0 from doing the same.
    m_opacity.setOnStep([this] {
        m_fade->setOpacity(m_opacity.value());
        if (m_leaving && m_opacity.value() <= 0)
            finish();
    });
    // The toast is in no layout of the window, so it has to follow the window's resizes itself.
    window->installEventFilter(this);
}

QString Toast::message() const
{
    return m_label->text();
}

QColor Toast::iconColor() const
{
    return toastIconColor(m_tone, AppThemeContext::colors(this), AppThemeContext::isDark(this));
}

void Toast::restyle()
{
    if (!ThemeScope::of(this))
        return;
    // AppIcon takes its tint at construction; rebuild it with the theme's colour.
    auto *icon = new AppIcon(iconOf(m_tone), 18, 2, iconColor(), this);
    // The layout hands back the item that held the old icon; it is ours to delete.
    delete layout()->replaceWidget(m_icon, icon);
    delete m_icon;
    m_icon = icon;
    QPalette pal = m_label->palette();
    // The colours are inverted against the page: text in the theme's background colour on a box of
    // its strong text colour. Setting the palette on the label alone does not send this toast
    // another PaletteChange.
    pal.setColor(QPalette::WindowText, AppThemeContext::colors(this).background);
    m_label->setPalette(pal);
}

void Toast::leave()
{
    if (m_leaving)
        return;
    m_leaving = true;
    m_timer.stop();
    m_opacity.animateTo(0);
    // Covers a fade that never starts, such as a toast still at opacity 0, where animateTo(0)
    // returns without a step.
    if (!m_opacity.isRunning() || isHidden())
        finish();
}

void Toast::finish()
{
    // A jump to 0 reaches finish() from the step callback and again from leave(); the flag makes
    // gone fire once.
    if (m_gone)
        return;
    m_gone = true;
    hide();
    // Deletion is deferred because callers further up the stack, such as leave() and the animation
    // step, still use this object.
    deleteLater();
    emit gone();
}

QSize Toast::sizeHint() const
{
    const int w = int(toastWidth(parentWidget() ? parentWidget()->width() : wideWindowFrom));
    return {w, heightForWidth(w)};
}

int Toast::heightForWidth(int width) const
{
    return layout()->totalHeightForWidth(width);
}

void Toast::place()
{
    QWidget *window = parentWidget();
    if (!window)
        return;
    const int w = int(toastWidth(window->width()));
    const int h = heightForWidth(w);
    // Centred, with the bottom margin below: in an 800 x 600 window a toast 380 wide and 50 high
    // lands at x = 210, y = 540.
    setGeometry((window->width() - w) / 2, window->height() - Toast::marginBottom - h, w, h);
}

bool Toast::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

bool Toast::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        place();
        if (!m_leaving) {
            m_opacity.animateTo(1);
            // animateTo() makes no step when the target is already 1, so the effect is brought in
            // line by hand.
            m_fade->setOpacity(m_opacity.value());
            m_timer.start();
        }
        break;
    case QEvent::PaletteChange:
        restyle();
        break;
    case QEvent::LayoutRequest:
        // A changed icon or label can alter the height, and the bottom edge must stay where it
        // was.
        place();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void Toast::paintEvent(QPaintEvent *)
{
    if (!ThemeScope::of(this))
        return;
    const AppColors &colors = AppThemeContext::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colors.textStrong);
    p.drawRoundedRect(QRectF(rect()), radius, radius);
}

void showToast(QWidget *context, const QString &message, ToastTone tone)
{
    ToastMessenger::of(overlayHost(context), true)->show(message, tone);
}

Toast *currentToast(const QWidget *context)
{
    ToastMessenger *m = ToastMessenger::of(overlayHost(context), false);
    // Asked from above the view tree (the window): the one messenger inside it.
    if (!m)
        m = context->window()->findChild<ToastMessenger *>(QStringLiteral("velmoraToastMessenger"));
    return m ? m->current() : nullptr;
}

} // namespace velmora
