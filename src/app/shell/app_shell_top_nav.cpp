#include "app/shell/app_shell_top_nav.h"

#include "app/shell/top_bar_tools.h"
#include "app/shell/window_caption.h"
#include "core/layout/tap_area.h"
#include "core/layout/toolbar_density.h"
#include "core/theme/app_theme.h"
#include "core/widgets/views/brand_logo.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

namespace velmora::app_shell {

namespace {

struct NavMetrics {
    double logo, logoGap, tabGap;
};
constexpr NavMetrics regularNav{24, 20, 6};
constexpr NavMetrics denseNav{22, 14, 2};

// One line of text as laid out in the given direction; the layout goes at once.
double lineWidth(const QString &text, const QFont &font, Qt::LayoutDirection direction)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    double width = 0;
    if (line.isValid()) {
        line.setLineWidth(1e6);
        width = line.naturalTextWidth();
    }
    layout.endLayout();
    return width;
}

} // namespace

TopNav::TopNav(std::function<void(int)> open, QWidget *parent) : QWidget(parent), m_open(std::move(open))
{
    setObjectName(QStringLiteral("AppShellTopNav"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 1); // 1: the divider below
    m_row = new QWidget;
    m_row->setObjectName(QStringLiteral("AppShellTopNavRow"));
    // The row takes the width the caption gives it; the labels adapt to it, never the other way round.
    m_row->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_row->installEventFilter(this);
    auto *rowLayout = new QHBoxLayout(m_row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new WindowCaption(rowHeight, sidePadding, std::nullopt, m_row));
    buildRow();
}

void TopNav::setTabs(const QList<ShellTab> &tabs, int current)
{
    const auto branches = [](const QList<ShellTab> &list) {
        QList<int> out;
        for (const ShellTab &t : list)
            out << t.branch;
        return out;
    };
    const bool sameSet = branches(tabs) == branches(m_shown);
    m_shown = tabs;
    m_current = current;
    if (!sameSet) {
        buildRow();
        return;
    }
    for (int i = 0; i < m_tabs.size(); ++i) {
        m_tabs[i]->setTab(tabs[i]);
        m_tabs[i]->setCurrent(tabs[i].branch == current);
    }
    refit();
}

void TopNav::setDense(bool dense)
{
    if (dense == m_dense)
        return;
    m_dense = dense;
    buildRow();
}

bool TopNav::_labelsFit(double width) const
{
    const QFont font = tabFont();
    double needed = rowAllowance;
    for (const ShellTab &tab : m_shown)
        needed += lineWidth(tab.label, font, layoutDirection()) + tabAllowance;
    return width >= needed;
}

void TopNav::buildRow()
{
    delete m_content;
    m_tabs.clear();
    m_logo = nullptr;
    const NavMetrics &m = m_dense ? denseNav : regularNav;

    auto *content = new QWidget(m_row);
    m_content = content;
    auto *layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_labelsShown = _labelsFit(m_row->width());
    m_logo = new BrandLogo(m.logo, m_labelsShown);
    layout->addWidget(m_logo);
    layout->addSpacing(int(m.logoGap));
    for (const ShellTab &tab : m_shown) {
        auto *top = new TopTab(tab, m_dense);
        top->setLabelShown(m_labelsShown);
        top->setCurrent(tab.branch == m_current);
        const int branch = tab.branch;
        top->setAction([this, branch] { m_open(branch); });
        m_tabs << top;
        layout->addWidget(m_dense ? static_cast<QWidget *>(new TapArea(top)) : top);
        layout->addSpacing(int(m.tabGap));
    }
    layout->addStretch(1);

    auto *tools = new QWidget;
    tools->setObjectName(QStringLiteral("AppShellTools"));
    auto *toolsLayout = new QHBoxLayout(tools);
    toolsLayout->setContentsMargins(0, 0, 0, 0);
    if (m_dense)
        new ToolbarDensity(tools, ToolbarDensity::fullScreenHeight);
    toolsLayout->addWidget(new TopBarTools(false));
    layout->addWidget(tools);

    m_row->layout()->addWidget(content);
    content->show();
}

void TopNav::refit()
{
    const bool fit = _labelsFit(m_row->width());
    if (fit == m_labelsShown)
        return;
    m_labelsShown = fit;
    for (TopTab *tab : m_tabs)
        tab->setLabelShown(fit);
    // The logo shows its name only beside labelled tabs.
    auto *layout = static_cast<QHBoxLayout *>(m_content->layout());
    const NavMetrics &m = m_dense ? denseNav : regularNav;
    auto *logo = new BrandLogo(m.logo, fit);
    delete layout->replaceWidget(m_logo, logo);
    delete m_logo;
    m_logo = logo;
}

bool TopNav::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_row && event->type() == QEvent::Resize)
        refit();
    return QWidget::eventFilter(watched, event);
}

void TopNav::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange)
        refit();
    QWidget::changeEvent(event);
}

void TopNav::paintEvent(QPaintEvent *)
{
    const AppColors &c = AppThemeContext::colors(this);
    QPainter p(this);
    p.fillRect(rect(), c.surface);
    p.fillRect(QRectF(0, height() - 1, width(), 1), c.divider);
}

} // namespace velmora::app_shell
