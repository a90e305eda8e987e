#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QWidget;

namespace velmora {

// The window-width classes on which screens switch between narrow and wide layouts.
enum class ScreenSize { compact, medium, expanded };

// "ScreenSize." followed by the member name.
QString enumText(ScreenSize size);

// What points at the screen: a mouse or trackpad, or a finger.
enum class PointerKind { precise, touch };

// What a view asks about the window it is shown in.
struct ScreenSizeContext {
    static constexpr double minTap = 44;

    // expanded from 1024, medium from 600, else compact; a width that is not a number is compact.
    static ScreenSize classify(double width);
    // The class of the width of widget's window.
    static ScreenSize screenSize(const QWidget *widget);
    // Whether the pointer is a mouse: on the desktop unless set below a view.
    static bool hasPrecisePointer(const QWidget *widget);
    // The pointer kind that root and every view below it see (none: the desktop's); the seam
    // through which tests drive the touch paths (long press, the composer's send button).
    static void setPointerKind(QWidget *root, std::optional<PointerKind> kind);
    // The hit-target size for a drawn size: the larger of the two; a size that is not a number stays as it is.
    static double tap(double size, double minimum = minTap);
};

// Tells a view when the width class of its window changes (also when it moves to another window).
class ScreenSizeWatcher : public QObject {
    Q_OBJECT
public:
    explicit ScreenSizeWatcher(QWidget *view);

    ScreenSize screenSize() const { return m_size; }

signals:
    void changed(ScreenSize size);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();
    void update();

    QPointer<QWidget> m_view;
    QPointer<QWidget> m_window;
    ScreenSize m_size = ScreenSize::compact;
};

} // namespace velmora
