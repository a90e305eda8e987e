#pragma once

#include "app/shell/app_shell_tabs.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace velmora::app_shell {

// The shell's bar on compact windows: two tabs, the create button, two tabs.
class TabBar : public QWidget {
    Q_OBJECT
public:
    static constexpr double barHeight = 64;
    static constexpr double sidePadding = 6;
    static constexpr double createPadding = 10;

    explicit TabBar(std::function<void(int branch)> open, QWidget *parent = nullptr);
    ~TabBar() override;

    void setTabs(const QList<ShellTab> &tabs, int current, const QString &createLabel);

    QList<TabItem *> items() const { return m_items; }
    CreateButton *createButton() const { return m_create; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void build();
    void placeShadow();

    std::function<void(int)> m_open;
    QList<ShellTab> m_shown;
    QList<TabItem *> m_items;
    CreateButton *m_create;
    QPointer<QWidget> m_shadow; // the soft edge over the page above the bar
};

} // namespace velmora::app_shell
