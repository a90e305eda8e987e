#pragma once

#include "app/shell/app_shell_tabs.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace velmora {

class BrandLogo;

namespace app_shell {

// The shell's bar on wide windows: the logo, the section tabs and the top-bar tools, in the
// window's caption. Tabs show their labels only while all of them fit the row.
class TopNav : public QWidget {
    Q_OBJECT
public:
    static constexpr double rowHeight = 52;
    static constexpr double sidePadding = 16;
    // What a labelled tab needs beside its label, and what the logo and tools keep.
    static constexpr double tabAllowance = 56;
    static constexpr double rowAllowance = 360;

    explicit TopNav(std::function<void(int branch)> open, QWidget *parent = nullptr);

    void setTabs(const QList<ShellTab> &tabs, int current);
    // Full screen: smaller tabs, logo and gaps, and the tools in a 30-high toolbar.
    void setDense(bool dense);
    bool dense() const { return m_dense; }

    // Whether the labels of the tabs fit a row of this width, measured in the tab font and
    // the bar's text direction.
    bool _labelsFit(double width) const;
    bool labelsShown() const { return m_labelsShown; }

    QList<TopTab *> tabs() const { return m_tabs; }
    BrandLogo *logo() const { return m_logo; }
    // The row that the labels have to fit.
    QWidget *row() const { return m_row; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildRow();
    void refit();

    std::function<void(int)> m_open;
    QList<ShellTab> m_shown;
    int m_current = -1;
    bool m_dense = false;
    bool m_labelsShown = false;

    QWidget *m_row;
    QPointer<QWidget> m_content; // logo, tabs and tools; rebuilt when the set of tabs or the density changes
    BrandLogo *m_logo = nullptr;
    QList<TopTab *> m_tabs;
};

} // namespace app_shell

} // namespace velmora
