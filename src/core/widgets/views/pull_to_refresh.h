#pragma once

#include <QCoroTask>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QAbstractScrollArea;
class QWheelEvent;

namespace velmora {

// Pull to refresh around a view that scrolls: scrolling on upwards while the outermost scroll
// area of the content is at its top pulls the indicator down, and a pull past the threshold runs
// the refresh. The indicator, in
// AppColors::accent, spins until the refresh completes. Content without a scroll area inside
// does not pull.
class PullToRefresh : public QWidget {
    Q_OBJECT
public:
    using Refresh = std::function<QCoro::Task<void>()>;

    static constexpr double indicatorSize = 40;
    static constexpr double stroke = 2.5;
    // Where the spinning indicator rests, from the top.
    static constexpr double restingOffset = 40;

    explicit PullToRefresh(QWidget *parent = nullptr);
    ~PullToRefresh() override;

    // Takes the content; the old one is hidden and deleted later. Null leaves it empty.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    void setOnRefresh(Refresh refresh) { m_onRefresh = std::move(refresh); }

    // The distance of a pull that starts the refresh.
    double threshold() const;
    // The pull so far, in pixels; 0 when none is under way.
    double pull() const { return m_pull; }
    bool isRefreshing() const { return m_refreshing; }
    // Starts a refresh as a completed pull does; nothing while one runs.
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class Indicator;
    QCoro::Task<void> _run();
    void _place();
    // A wheel event on the scroll area's viewport; true when it went into the pull.
    bool _wheel(QWheelEvent *event);

    QPointer<QWidget> m_content;
    QPointer<QAbstractScrollArea> m_area;
    Indicator *m_indicator;
    Refresh m_onRefresh;
    double m_pull = 0;
    bool m_refreshing = false;
    QTimer m_settle; // a pull that stops short goes back
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
