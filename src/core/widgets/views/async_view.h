#pragma once

#include "core/observable.h"

#include <QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QStackedLayout;

namespace velmora {

class ErrorState;
class LoadingSpinner;
class PullToRefresh;

// An event source that an AsyncView follows. Two streams with equal identities are the same
// stream, so handing the view the same one again keeps its subscription.
class RefreshStream {
public:
    using Follow = std::function<Subscription(std::function<void()> onEvent)>;

    RefreshStream(QVariant identity, Follow follow) : m_identity(std::move(identity)), m_follow(std::move(follow)) {}

    // Any stream with listen(callback) answering a Subscription (LiveEventStream, Observable, ...);
    // what an event carries does not matter here.
    template <typename Stream> static RefreshStream of(QVariant identity, Stream stream)
    {
        return RefreshStream(std::move(identity), [stream = std::move(stream)](std::function<void()> onEvent) {
            return stream.listen([onEvent = std::move(onEvent)](const auto &...) { onEvent(); });
        });
    }

    const QVariant &identity() const { return m_identity; }
    Subscription follow(std::function<void()> onEvent) const { return m_follow(std::move(onEvent)); }

    bool operator==(const RefreshStream &other) const { return m_identity == other.m_identity; }

private:
    QVariant m_identity;
    Follow m_follow;
};

// What AsyncView does without knowing the data's type: the spinner, the error placeholder, the
// content with pull to refresh, and the triggers of a load.
class AsyncViewBase : public QWidget {
    Q_OBJECT
public:
    // Completes when the load it started has been applied; never fails.
    using Reload = std::function<QCoro::Task<void>()>;

    ~AsyncViewBase() override;

    // Another stream (by identity) is followed instead of the old one; no load by itself.
    void setRefreshStream(std::optional<RefreshStream> stream);
    // A key that is not equal to the current one starts a load; what is shown stays until it answers.
    void setReloadKey(const QVariant &key);
    const QVariant &reloadKey() const { return m_key; }

    // Starts a load and completes once it has been applied (the builder's reload function).
    QCoro::Task<void> reload();
    // The error placeholder's action: back to the spinner, then a load.
    void retry();

    // False until the first load has finished, either way.
    bool isLoaded() const { return m_loaded; }
    // The error of the last load, none after a success.
    std::exception_ptr error() const { return m_error; }
    // What is shown: the spinner, the error placeholder, or the builder's content (null otherwise).
    bool showsSpinner() const;
    ErrorState *errorState() const;
    QWidget *content() const { return m_content; }
    // Whether a pull-to-refresh reload is under way.
    bool isRefreshing() const;

    QSize sizeHint() const override;

signals:
    // The outcome of a load is in front: the content, or the error placeholder.
    void settled();

protected:
    AsyncViewBase(QWidget *parent, QVariant reloadKey);

    // Subscribes the stream, then starts the first load; the subclass calls it once constructed.
    void start(std::optional<RefreshStream> stream);
    // How one load ended: no error on success.
    struct Outcome {
        std::exception_ptr error;
    };
    // Runs the load function once and keeps its data on success.
    virtual QCoro::Task<Outcome> _loadOnce() = 0;
    virtual bool _hasData() const = 0;
    // The builder for the current data; current is what it built before (null the first time).
    virtual QWidget *_build(QWidget *current) = 0;
    Reload _reloadFunction();
    // False once the view is being destroyed: answers that arrive then are dropped.
    std::shared_ptr<const bool> _aliveFlag() const { return m_alive; }
    // The most derived destructor calls it first, before its data goes.
    void _retire() { *m_alive = false; }

private:
    void _follow();
    void _show();
    void _place(QWidget *content);

    std::optional<RefreshStream> m_stream;
    Subscription m_subscription;
    QVariant m_key;
    bool m_started = false;
    bool m_loaded = false;
    std::exception_ptr m_error;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    QStackedLayout *m_stack;
    LoadingSpinner *m_spinner;
    QPointer<ErrorState> m_errorState;
    PullToRefresh *m_pull;
    QPointer<QWidget> m_content;
};

// Loads data and shows a spinner until the first answer, an error placeholder with retry when
// nothing could be loaded, and otherwise the builder's content with pull to refresh. A reload
// that fails after a success keeps the content and shows no error. Loads are not numbered: of
// overlapping loads the one that finishes last is shown; an answer after the view is gone is dropped.
template <typename T> class AsyncView : public AsyncViewBase {
public:
    using Load = std::function<QCoro::Task<T>()>;
    // Builds the content for data, or updates current (what it built before, null the first time)
    // and returns it. reload starts a load and completes when it has been applied.
    using Builder = std::function<QWidget *(QWidget *current, const T &data, const Reload &reload)>;

    AsyncView(Load load, Builder builder, QWidget *parent = nullptr, QVariant reloadKey = {},
              std::optional<RefreshStream> stream = std::nullopt)
        : AsyncViewBase(parent, std::move(reloadKey)), m_load(std::move(load)), m_builder(std::move(builder))
    {
        start(std::move(stream));
    }
    ~AsyncView() override { _retire(); }

    // The data of the last successful load.
    const std::optional<T> &data() const { return m_data; }

private:
    QCoro::Task<Outcome> _loadOnce() override
    {
        auto alive = _aliveFlag();
        std::optional<T> result;
        std::exception_ptr error;
        try {
            auto task = m_load();
            result.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
        if (*alive && result)
            m_data = std::move(result);
        co_return Outcome{error};
    }
    bool _hasData() const override { return m_data.has_value(); }
    QWidget *_build(QWidget *current) override { return m_builder(current, *m_data, _reloadFunction()); }

    Load m_load;
    Builder m_builder;
    std::optional<T> m_data;
};

} // namespace velmora
