#pragma once

#include "core/observable.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

namespace velmora {

// A newer release of the program, as the web site publishes it.
struct AppRelease {
    QString version;
    QUrl url;
    bool operator==(const AppRelease &) const = default;
};

// True when candidate names a later version than installed; both must begin with three numbers.
bool isNewerVersion(const QString &candidate, const QString &installed);

// Reads the release manifest now and then and offers a newer release.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    using Schedule = std::function<void(std::chrono::seconds delay, std::function<void()> run)>;
    // Answers the installed version; throws when the platform cannot tell.
    using VersionSource = std::function<QString()>;

    static constexpr std::chrono::seconds afterSuccess{21600};
    static constexpr std::chrono::seconds afterFailure{900};

    explicit UpdateChecker(VersionSource version, QUrl webOrigin = {}, QObject *parent = nullptr);

    const Observable<std::optional<AppRelease>> &offer() const { return m_offer; }
    const Observable<QString> &current() const { return m_current; }

    // Reads the installed version, then checks now and on the schedule for the life of the program.
    QCoro::Task<void> start();
    // One fetch; true when the manifest came with status 200 and could be read.
    QCoro::Task<bool> check();
    void dismiss();

    // Tests replace the timer that runs the next cycle and the time allowed for one answer.
    void setSchedule(Schedule schedule) { m_schedule = std::move(schedule); }
    void setAnswerLimit(std::chrono::milliseconds limit) { m_answerLimit = limit; }

private:
    QCoro::Task<void> cycle();
    void apply(const QByteArray &body);

    VersionSource m_version;
    QUrl m_webOrigin;
    Observable<std::optional<AppRelease>> m_offer;
    Observable<QString> m_current;
    std::optional<QString> m_dismissed;
    Schedule m_schedule;
    std::chrono::milliseconds m_answerLimit{20000};
    QTimer m_next;
};

} // namespace velmora
