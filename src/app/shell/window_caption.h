#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

namespace velmora {

class WindowControls;

// How the top strip of a page acts as the window's caption. `macos` keeps room for window
// buttons that the system draws over the content; `none` is a plain strip. On Linux the system
// draws the window's own title bar, so every caption is plain.
enum class CaptionStyle { macos, none };

// The window controls of the services above view; null without services above it.
WindowControls *windowControlsOf(const QWidget *view);

// The caption style of view's window.
CaptionStyle captionStyleOf(const QWidget *view);

// The strip at the top of a page that doubles as the window's caption: the content at the given
// height, the start inset (or the side padding) before it and the side padding after it, both
// in the reading direction. Without content it takes no space. The caption takes the content over.
class WindowCaption : public QWidget {
    Q_OBJECT
public:
    WindowCaption(double height, double sidePadding, std::optional<double> startInset = std::nullopt,
                  QWidget *content = nullptr, QWidget *parent = nullptr);

    CaptionStyle style() const { return captionStyleOf(this); }
    double captionHeight() const { return m_height; }
    double sidePadding() const { return m_sidePadding; }
    std::optional<double> startInset() const { return m_startInset; }
    QWidget *content() const { return m_content; }

    void setCaptionHeight(double height);
    void setSidePadding(double padding);
    void setStartInset(std::optional<double> inset);

    // Where the content sits, in the caption's coordinates.
    QRect contentRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void relayout();
    double leading() const { return m_startInset.value_or(m_sidePadding); }

    double m_height;
    double m_sidePadding;
    std::optional<double> m_startInset;
    QPointer<QWidget> m_content;
};

// The empty parts of a caption, through which the window is moved: press and move drags the
// window, a double click maximises or restores it, a secondary click asks for the system menu.
class WindowDragArea : public QWidget {
    Q_OBJECT
public:
    explicit WindowDragArea(WindowControls *controls, QWidget *parent = nullptr);

    WindowControls *controls() const { return m_controls; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    WindowControls *m_controls;
    bool m_pressed = false;
};

// The frame the root view puts around every page; it adds nothing where the system resizes the window.
struct WindowResizeFrame {
    static QWidget *wrap(QWidget *child) { return child; }
};

} // namespace velmora
