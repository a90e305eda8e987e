/*
 * Turns calls about ports, members, documents, payments and offers into REST requests and the
 * answers into typed records. A method builds a path with a body or query, awaits the shared
 * client and puts the JSON answer behind a shared pointer, which is handed to the records made
 * from it. Single records go through recordOf, plain lists through recordsOf and paged lists
 * through _all and _allOf, and readAll runs before a record gets out. Methods that return nothing
 * drop the answer's content unread.
 */
#include "features/ports/data/ports_api.h"

#include "core/network/path_segment.h"
#include "features/ports/data/port_record_check.h"

#include <algorithm>

namespace velmora {

namespace {

// The tail carries its own closing slash and no leading one: "close/" gives "/ports/<uid>/close/",
// and the empty default leaves the path of the port itself.
QString portPath(const QString &uid, const char *tail = "")
{
    return QStringLiteral("/ports/") + pathSegmentOrNotFound(uid) + u'/' + QLatin1String(tail);
}

// Member 7 with "accept/" gives "/ports/members/7/accept/".
QString memberPath(qint64 memberId, const char *tail = "")
{
    return QStringLiteral("/ports/members/%1/").arg(memberId) + QLatin1String(tail);
}

QString hiringPath(qint64 memberId, const char *tail = "")
{
    return QStringLiteral("/ports/hiring/%1/").arg(memberId) + QLatin1String(tail);
}

// JSON strings are UTF-8, which toStdString produces. An empty text stays an empty string; only
// textOrNull can make a null, and only from a missing value.
Json text(const QString &value)
{
    return value.toStdString();
}

Json textOrNull(const std::optional<QString> &value)
{
    return value ? text(*value) : Json();
}

// The JSON keeps one address from here on, however often the pointer is copied, so references to
// elements inside it stay valid while a copy of the pointer lives.
std::shared_ptr<const Json> shared(Json answer)
{
    return std::make_shared<const Json>(std::move(answer));
}

// Every record is read whole as it is made, so a value of the wrong kind fails the request.
template <typename R> R checked(R record)
{
    readAll(record);
    return record;
}

// One record per element of an answer that must be a list of objects.
template <typename R> QList<R> recordsOf(Json answer)
{
    // One bad element throws and with it the whole list is lost; an empty list gives an empty
    // result.
    const auto root = shared(std::move(answer));
    QList<R> out;
    for (const Json &item : JsonRead::asList(*root))
        out.append(checked(R(root, item)));
    return out;
}

template <typename R> R recordOf(Json answer)
{
    const auto root = shared(std::move(answer));
    return checked(R(root, JsonRead::asObject(*root)));
}

} // namespace

// With 230 entries and full pages this makes three requests, bringing 100, 100 and 30. The cap is
// 50 pages of 100, so entries after the 5000th are left out without an error. The client pointer
// is read again for each page, so this object must outlive the task.
QCoro::Task<std::vector<PortsApi::PagedItem>> PortsApi::_all(QString path, Query query)
{
    std::erase_if(query, [](const auto &entry) { return entry.first == u"page" || entry.first == u"page_size"; });
    std::vector<PagedItem> items;
    for (int page = 1; page <= maxPages; ++page) {
        // A fresh copy for each round, because the client is given the query by move and the page
        // number differs each time.
        Query pageQuery = query;
        pageQuery.emplace_back(QStringLiteral("page"), page);
        pageQuery.emplace_back(QStringLiteral("page_size"), pageSize);
        const auto answer = shared(co_await m_api->get(path, std::move(pageQuery)));
        // The mapper returns the addresses of elements inside the answer. They are valid only
        // while that answer lives, which is why each PagedItem also carries the pointer to its
        // page.
        const auto results = Page<const Json *>::fromJson(JsonRead::asObject(*answer), [](const Json &item) { return &item; });
        for (const Json *item : results.items)
            items.push_back({answer, item});
        // A page that announces more but brings nothing would be asked for again and again.
        if (!results.hasMore || results.items.empty())
            break;
    }
    co_return items;
}

// Records are made after the last page has arrived, so the caller gets the full list or an
// exception, never the pages read so far.
template <typename R> QCoro::Task<QList<R>> PortsApi::_allOf(QString path, Query query)
{
    const std::vector<PagedItem> items = co_await _all(std::move(path), std::move(query));
    QList<R> out;
    out.reserve(qsizetype(items.size()));
    for (const PagedItem &entry : items)
        out.append(checked(R(entry.page, *entry.item)));
    co_return out;
}

template <typename R> QCoro::Task<QList<R>> PortsApi::_allOfPort(QString path, qint64 portId)
{
    Query query{{QStringLiteral("port"), portId}};
    co_return co_await _allOf<R>(std::move(path), std::move(query));
}

// --- Ports ---

QCoro::Task<Page<Port>> PortsApi::list(int page, QString role, QString search, std::optional<QString> status)
{
    Query query{{QStringLiteral("role"), text(role)},
                {QStringLiteral("status"), textOrNull(status)},
                {QStringLiteral("search"), text(search)},
                {QStringLiteral("page"), page},
                {QStringLiteral("page_size"), listPageSize}};
    const auto answer = shared(co_await m_api->get(QStringLiteral("/ports/"), std::move(query)));
    // The lambda may capture the answer by reference because it runs inside fromJson, before this
    // frame ends; each record is given its own pointer to the answer.
    co_return Page<Port>::fromJson(JsonRead::asObject(*answer), [&](const Json &item) { return checked(Port(answer, item)); });
}

QCoro::Task<Port> PortsApi::get(QString uid)
{
    const QString path = portPath(uid);
    co_return recordOf<Port>(co_await m_api->get(path));
}

QCoro::Task<Port> PortsApi::create(NewPort port)
{
    // Started as an array so that a port without roles sends [] and not null.
    Json roles = Json::array();
    for (const QString &role : port.roles)
        roles.push_back(role.toStdString());
    Json body{{"name", text(port.name)},         {"desc", text(port.desc)},
              {"visibility", text(port.visibility)}, {"budget", textOrNull(port.budget)},
              {"deadline", textOrNull(port.deadline)}, {"roles", std::move(roles)}};
    co_return recordOf<Port>(co_await m_api->post(QStringLiteral("/ports/"), std::move(body)));
}

QCoro::Task<Port> PortsApi::update(QString uid, Json fields)
{
    const QString path = portPath(uid);
    co_return recordOf<Port>(co_await m_api->patch(path, std::move(fields)));
}

QCoro::Task<void> PortsApi::del(QString uid)
{
    const QString path = portPath(uid);
    co_await m_api->del(path);
}

QCoro::Task<QList<PublicTask>> PortsApi::publicTasks(QString uid)
{
    const QString path = portPath(uid, "tasks/");
    co_return co_await _allOf<PublicTask>(path, {});
}

QCoro::Task<ClosePlan> PortsApi::closePlan(QString uid)
{
    const QString path = portPath(uid, "close/");
    co_return recordOf<ClosePlan>(co_await m_api->get(path));
}

// Posts to the same path that closePlan reads with a GET. The answer is a plain list without
// pages, so it goes through recordsOf.
QCoro::Task<QList<PortTransfer>> PortsApi::close(QString uid)
{
    const QString path = portPath(uid, "close/");
    co_return recordsOf<PortTransfer>(co_await m_api->post(path));
}

QCoro::Task<void> PortsApi::join(QString uid, JoinRequest request)
{
    const QString path = portPath(uid, "join/");
    // A missing bid or number of days is sent as null, so all four keys are present in each
    // request.
    Json body{{"role", text(request.role)},
              {"note", text(request.note)},
              {"bid", textOrNull(request.bid)},
              {"days", request.days ? Json(*request.days) : Json()}};
    co_await m_api->post(path, std::move(body));
}

// --- Members and invitations ---

QCoro::Task<QList<PortMember>> PortsApi::members(qint64 portId, std::optional<QString> status)
{
    Query query{{QStringLiteral("port"), portId}, {QStringLiteral("status"), textOrNull(status)}};
    co_return co_await _allOf<PortMember>(QStringLiteral("/ports/members/"), std::move(query));
}

QCoro::Task<QList<PortMember>> PortsApi::invitations(qint64 userId)
{
    Query query{{QStringLiteral("status"), "invited"}};
    QList<PortMember> all = co_await _allOf<PortMember>(QStringLiteral("/ports/members/"), std::move(query));
    // The request narrows the list by status only; other people's invitations are dropped here.
    // Reading the user's id cannot throw, as _allOf has already read each record whole.
    all.removeIf([userId](const PortMember &m) { return m.user().id() != userId; });
    co_return all;
}

QCoro::Task<void> PortsApi::answerInvitation(qint64 memberId, bool accept)
{
    co_await m_api->post(memberPath(memberId, accept ? "accept/" : "decline/"));
}

QCoro::Task<void> PortsApi::invite(qint64 portId, QString title, QString username)
{
    Json body{{"port", portId}, {"username", text(username)}, {"title", text(title)}};
    co_await m_api->post(QStringLiteral("/ports/members/"), std::move(body));
}

QCoro::Task<void> PortsApi::setStatus(qint64 memberId, QString status)
{
    Json body{{"status", text(status)}}; // a named body: g++ 12 fails on a braced temporary in co_await
    co_await m_api->patch(memberPath(memberId), std::move(body));
}

QCoro::Task<void> PortsApi::setAdmin(qint64 memberId, bool admin)
{
    // The patch names only the field that changes.
    Json body{{"is_admin", admin}};
    co_await m_api->patch(memberPath(memberId), std::move(body));
}

QCoro::Task<void> PortsApi::removeMember(qint64 memberId)
{
    co_await m_api->del(memberPath(memberId));
}

// --- Tasks, documents, money ---

QCoro::Task<QList<PortTaskBrief>> PortsApi::tasks(qint64 portId)
{
    // Not a coroutine itself: it passes on the inner task, whose path and id are held by value and
    // so do not depend on this call's frame.
    return _allOfPort<PortTaskBrief>(QStringLiteral("/ports/tasks/"), portId);
}

QCoro::Task<QList<PortDocument>> PortsApi::documents(qint64 portId)
{
    return _allOfPort<PortDocument>(QStringLiteral("/ports/documents/"), portId);
}

QCoro::Task<PortDocument> PortsApi::upload(qint64 portId, QString localPath)
{
    FormFields files{{QStringLiteral("file"), std::move(localPath)}};
    FormFields fields{{QStringLiteral("port"), QString::number(portId)}};
    co_return recordOf<PortDocument>(
        co_await m_api->upload(QStringLiteral("/ports/documents/"), std::move(files), std::move(fields)));
}

QCoro::Task<void> PortsApi::deleteDocument(qint64 documentId)
{
    co_await m_api->del(QStringLiteral("/ports/documents/%1/").arg(documentId));
}

QCoro::Task<QList<PortTransfer>> PortsApi::transfers(qint64 portId)
{
    return _allOfPort<PortTransfer>(QStringLiteral("/ports/transfers/"), portId);
}

QCoro::Task<QList<PortPayment>> PortsApi::payments(qint64 portId)
{
    return _allOfPort<PortPayment>(QStringLiteral("/ports/payments/"), portId);
}

QCoro::Task<void> PortsApi::startPayment(qint64 portId)
{
    Json body{{"port", portId}};
    co_await m_api->post(QStringLiteral("/ports/payments/"), std::move(body));
}

// --- Hiring and offers ---

QCoro::Task<HiringInfo> PortsApi::hiring(qint64 memberId)
{
    co_return recordOf<HiringInfo>(co_await m_api->get(hiringPath(memberId)));
}

QCoro::Task<QList<PortOffer>> PortsApi::offers(qint64 memberId)
{
    co_return recordsOf<PortOffer>(co_await m_api->get(hiringPath(memberId, "offers/")));
}

QCoro::Task<void> PortsApi::sendOffer(qint64 memberId, QString amount, QString note)
{
    // The amount travels as a JSON string, so its digits arrive as given and never pass through a
    // floating-point number.
    Json body{{"amount", text(amount)}, {"note", text(note)}};
    co_await m_api->post(hiringPath(memberId, "offer/"), std::move(body));
}

QCoro::Task<void> PortsApi::withdrawOffer(qint64 memberId)
{
    co_await m_api->post(hiringPath(memberId, "offer/withdraw/"));
}

QCoro::Task<void> PortsApi::answerOffer(qint64 memberId, bool accept)
{
    co_await m_api->post(hiringPath(memberId, accept ? "offer/accept/" : "offer/decline/"));
}

} // namespace velmora
