#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace velmora {

// The indeterminate circular spinner of a view that waits for its first answer, centred in its
// space, in AppColors::accent. It runs only while shown.
class LoadingSpinner : public QWidget {
    Q_OBJECT
public:
    explicit LoadingSpinner(double size = 24, double stroke = 2.4, QWidget *parent = nullptr);

    double spinnerSize() const { return m_size; }
    double stroke() const { return m_stroke; }
    bool isSpinning() const { return m_timer.isActive(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    double m_size;
    double m_stroke;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

} // namespace velmora
