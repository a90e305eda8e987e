#pragma once

#include <QString>
#include <QWidget>

namespace velmora {

// A small count pill: at least as wide as high, accent with white text while active.
class CountBadge : public QWidget {
    Q_OBJECT
public:
    static constexpr double paddingX = 5;

    CountBadge(const QString &text, double size = 20, bool active = false, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    bool isActive() const { return m_active; }
    void setActive(bool active);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont font() const;

    QString m_text;
    double m_size;
    bool m_active;
};

} // namespace velmora
