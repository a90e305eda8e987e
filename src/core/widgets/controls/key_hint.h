#pragma once

#include <QString>
#include <QWidget>

namespace velmora {

// A keyboard-key hint drawn as a key cap: the label on a rounded box with a hard shadow below.
class KeyHint : public QWidget {
    Q_OBJECT
public:
    static constexpr double paddingX = 6;
    static constexpr double paddingY = 2;

    explicit KeyHint(const QString &label, QWidget *parent = nullptr);

    QString label() const { return m_label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
};

} // namespace velmora
