#pragma once

#include "core/icons/app_icons.h"
#include "core/widgets/paint/animation.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;

namespace velmora {

struct AppColors;
class AppIcon;

enum class ToastTone { success, error };
// "ToastTone." followed by the member name.
QString enumText(ToastTone tone);
AppIcons iconOf(ToastTone tone);
// The tone's icon colour: the tone colour, mixed 35 % toward white in the light theme.
QColor toastIconColor(ToastTone tone, const AppColors &colors, bool dark);
// 380 from a window width of 640, else the window's width less the margins.
double toastWidth(double windowWidth);

// A short message floating above the bottom of the window; it leaves by itself.
class Toast : public QWidget {
    Q_OBJECT
public:
    static constexpr int displayMs = 4000;
    static constexpr int marginX = 15;
    static constexpr int marginBottom = 10;

    Toast(const QString &message, ToastTone tone, QWidget *window);

    QString message() const;
    ToastTone tone() const { return m_tone; }
    QColor iconColor() const;
    bool isLeaving() const { return m_leaving; }
    // Fades out and deletes itself; `gone` follows.
    void leave();

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void gone();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void place();
    void restyle();
    void finish();

    ToastTone m_tone;
    QGraphicsOpacityEffect *m_fade = nullptr;
    AppIcon *m_icon;
    QLabel *m_label;
    QTimer m_timer;
    AnimatedValue m_opacity;
    bool m_leaving = false;
    bool m_gone = false;
};

// Shows message in the window of context, one toast at a time: the one on screen leaves first.
void showToast(QWidget *context, const QString &message, ToastTone tone);

// The toast shown now in the window of context (or waiting for the previous one to leave).
Toast *currentToast(const QWidget *context);

} // namespace velmora
