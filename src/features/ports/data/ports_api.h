#pragma once

#include "core/network/api_client.h"
#include "features/ports/data/port_models.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace velmora {

// What a new port starts with; none values are sent as JSON null.
struct NewPort {
    QString name;
    QString desc;
    QString visibility;
    std::optional<QString> budget;   // whole units without spaces
    std::optional<QString> deadline; // a date-only text
    QStringList roles;
};

// What a visitor sends with a join request.
struct JoinRequest {
    QString role;
    QString note;
    std::optional<QString> bid; // a money text
    std::optional<qint64> days;
};

// The client of the ports endpoints: one method per endpoint, no caching, no
// retries, no state but the shared REST client, so every screen makes its own.
// Failures are the client's ApiException, passed on unchanged; answers of the
// wrong shape are JsonTypeError.
class PortsApi {
public:
    explicit PortsApi(ApiClient &api) : m_api(&api) {}

    static constexpr int listPageSize = 20;
    // Whole lists are read in pages of this size, up to maxPages of them.
    static constexpr int pageSize = 100;
    static constexpr int maxPages = 50;

    // Ports. A uid is one path segment; "", "." and ".." fail as not found, unsent.
    QCoro::Task<Page<Port>> list(int page, QString role, QString search, std::optional<QString> status);
    QCoro::Task<Port> get(QString uid);
    QCoro::Task<Port> create(NewPort port);
    // `fields` is sent unchanged.
    QCoro::Task<Port> update(QString uid, Json fields);
    QCoro::Task<void> del(QString uid);
    QCoro::Task<QList<PublicTask>> publicTasks(QString uid);
    QCoro::Task<ClosePlan> closePlan(QString uid);
    QCoro::Task<QList<PortTransfer>> close(QString uid);
    QCoro::Task<void> join(QString uid, JoinRequest request);

    // Members and invitations.
    QCoro::Task<QList<PortMember>> members(qint64 portId, std::optional<QString> status = std::nullopt);
    // The open invitations addressed to the user, in the order received.
    QCoro::Task<QList<PortMember>> invitations(qint64 userId);
    QCoro::Task<void> answerInvitation(qint64 memberId, bool accept);
    QCoro::Task<void> invite(qint64 portId, QString title, QString username);
    QCoro::Task<void> setStatus(qint64 memberId, QString status);
    QCoro::Task<void> setAdmin(qint64 memberId, bool admin);
    QCoro::Task<void> removeMember(qint64 memberId);

    // Tasks, documents, money.
    QCoro::Task<QList<PortTaskBrief>> tasks(qint64 portId);
    QCoro::Task<QList<PortDocument>> documents(qint64 portId);
    // Sends the local file as the part "file" beside the field "port".
    QCoro::Task<PortDocument> upload(qint64 portId, QString localPath);
    QCoro::Task<void> deleteDocument(qint64 documentId);
    QCoro::Task<QList<PortTransfer>> transfers(qint64 portId);
    QCoro::Task<QList<PortPayment>> payments(qint64 portId);
    QCoro::Task<void> startPayment(qint64 portId);

    // Hiring and offers; the member id is the candidate's membership record.
    QCoro::Task<HiringInfo> hiring(qint64 memberId);
    QCoro::Task<QList<PortOffer>> offers(qint64 memberId);
    QCoro::Task<void> sendOffer(qint64 memberId, QString amount, QString note);
    QCoro::Task<void> withdrawOffer(qint64 memberId);
    QCoro::Task<void> answerOffer(qint64 memberId, bool accept);

    // One item of a whole list, inside the page answer that it came in.
    struct PagedItem {
        std::shared_ptr<const Json> page;
        const Json *item;
    };
    // The "results" of every page, one page after the other: "page" and "page_size"
    // replace the caller's own; the walk ends at a page without "next", at an empty
    // page (even one that announces more) and after maxPages pages.
    QCoro::Task<std::vector<PagedItem>> _all(QString path, Query query = {});

private:
    template <typename R> QCoro::Task<QList<R>> _allOf(QString path, Query query);
    // Every record of one port's list.
    template <typename R> QCoro::Task<QList<R>> _allOfPort(QString path, qint64 portId);

    ApiClient *m_api;
};

} // namespace velmora
