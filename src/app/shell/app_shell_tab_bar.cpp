#include "app/shell/app_shell_tab_bar.h"

#include "core/theme/app_theme.h"
#include "core/widgets/paint/control_paint.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace velmora::app_shell {

namespace {

constexpr double shadowOpacity = 0.10;
constexpr double shadowBlur = 16;
constexpr QPointF shadowOffset{0, -4};
constexpr int shadowReach = 20; // how far above the bar the shadow shows

// The bar's upward shadow, laid over the bottom of the page above it; it takes no input.
class BarShadow : public QWidget {
public:
    explicit BarShadow(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppColors &c = AppThemeContext::colors(this);
        QPainter p(this);
        const QRectF bar(0, height(), width(), TabBar::barHeight);
        paint::shadow(p, bar, 0, paint::withAlpha(c.shadow, c.shadow.alphaF() * shadowOpacity), shadowOffset, shadowBlur);
    }
};

} // namespace

TabBar::TabBar(std::function<void(int)> open, QWidget *parent)
    : QWidget(parent), m_open(std::move(open)), m_create(new CreateButton(this))
{
    setObjectName(QStringLiteral("AppShellTabBar"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(int(barHeight));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(int(sidePadding), 0, int(sidePadding), 0);
    layout->setSpacing(0);
}

TabBar::~TabBar()
{
    delete m_shadow;
}

void TabBar::setTabs(const QList<ShellTab> &tabs, int current, const QString &createLabel)
{
    m_create->setLabel(createLabel);
    QList<int> had, has;
    for (const ShellTab &t : m_shown)
        had << t.branch;
    for (const ShellTab &t : tabs)
        has << t.branch;
    m_shown = tabs;
    if (had != has)
        build();
    for (int i = 0; i < m_items.size(); ++i) {
        m_items[i]->setTab(tabs[i]);
        m_items[i]->setCurrent(tabs[i].branch == current);
    }
}

void TabBar::build()
{
    auto *layout = static_cast<QHBoxLayout *>(this->layout());
    layout->removeWidget(m_create);
    qDeleteAll(m_items);
    m_items.clear();
    while (QLayoutItem *item = layout->takeAt(0))
        delete item;
    const qsizetype middle = (m_shown.size() + 1) / 2;
    for (qsizetype i = 0; i < m_shown.size(); ++i) {
        if (i == middle) {
            layout->addSpacing(int(createPadding));
            layout->addWidget(m_create, 0, Qt::AlignVCenter);
            layout->addSpacing(int(createPadding));
        }
        auto *item = new TabItem(m_shown[i]);
        const int branch = m_shown[i].branch;
        item->setAction([this, branch] { m_open(branch); });
        m_items << item;
        layout->addWidget(item, 1);
    }
}

void TabBar::placeShadow()
{
    QWidget *host = parentWidget();
    if (!host || !isVisible()) {
        if (m_shadow)
            m_shadow->hide();
        return;
    }
    if (!m_shadow || m_shadow->parentWidget() != host) {
        delete m_shadow;
        m_shadow = new BarShadow(host);
    }
    m_shadow->setGeometry(x(), y() - shadowReach, width(), shadowReach);
    m_shadow->raise();
    m_shadow->show();
}

bool TabBar::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
        placeShadow();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void TabBar::paintEvent(QPaintEvent *)
{
    const AppColors &c = AppThemeContext::colors(this);
    QPainter p(this);
    p.fillRect(rect(), c.surface);
    m_create->paintShadow(p);
}

} // namespace velmora::app_shell
