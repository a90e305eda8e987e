#pragma once

#include <QMargins>
#include <QWidget>

#include <functional>

namespace velmora {

// Content centred in a column of at most maxWidth: the content fills the whole width (so a scroll
// bar stays at the window's edge) and is handed the side gutter to apply where it needs it.
class PageWidth : public QWidget {
    Q_OBJECT
public:
    // Called with the content and the padding whenever the gutter changes; by default the
    // padding becomes the content's contents margins.
    using PaddingHandler = std::function<void(QWidget *content, const QMargins &padding)>;

    PageWidth(double maxWidth, QWidget *content, PaddingHandler onPadding = {}, QWidget *parent = nullptr);

    // max(0, (offered − maxWidth) / 2); a result that is not a number stays as it is.
    static double gutter(double offered, double maxWidth);

    double maxWidth() const { return m_maxWidth; }
    QWidget *content() const { return m_content; }
    // The current padding: the gutter left and right, nothing above and below.
    QMargins padding() const { return m_padding; }

signals:
    void paddingChanged(const QMargins &padding);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void measure();

    double m_maxWidth;
    QWidget *m_content;
    PaddingHandler m_onPadding;
    QMargins m_padding{-1, -1, -1, -1};
};

} // namespace velmora
