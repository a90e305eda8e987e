#pragma once

#include <QWidget>

namespace velmora {

// The marker the tab shell puts around its body: pages inside know that the shell's top
// navigation already carries the tools. It holds one child, filling it.
class ShellScope : public QWidget {
    Q_OBJECT
public:
    explicit ShellScope(QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }

    // Whether a ShellScope encloses view.
    static bool contains(const QWidget *view);

private:
    QWidget *m_child;
};

} // namespace velmora
