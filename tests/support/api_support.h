#pragma once

// Helpers of the tests that talk to the stand-in through the REST client.
#include "core/network/api_auth.h"
#include "core/network/api_exception.h"
#include "support/coro.h"

#include <QCoroTimer>
#include <QStringList>
#include <chrono>
#include <optional>

namespace velmora::test {

// The session as the client sees it. With a delay, storing and clearing take that long,
// as the credential store does, so a client that did not wait for them would be caught.
class FakeAuth final : public ApiAuth {
public:
    std::optional<QString> access, refresh;
    int saves = 0, clears = 0;
    std::chrono::milliseconds delay{0};

    std::optional<QString> accessToken() const override { return access; }
    std::optional<QString> refreshToken() const override { return refresh; }
    QCoro::Task<void> saveTokens(QString a, std::optional<QString> r) override
    {
        if (delay.count())
            co_await QCoro::sleepFor(delay);
        access = a;
        if (r)
            refresh = r;
        ++saves;
    }
    QCoro::Task<void> clear() override
    {
        if (delay.count())
            co_await QCoro::sleepFor(delay);
        access.reset();
        refresh.reset();
        ++clears;
    }
};

// The ApiException a call ends with, none when it succeeds.
template <typename T> std::optional<ApiException> failureOf(QCoro::Task<T> task)
{
    try {
        await(std::move(task));
    } catch (const ApiException &e) {
        return e;
    }
    return std::nullopt;
}

// A text as it stands, any other value as its JSON.
inline QString str(const Json &j)
{
    return QString::fromStdString(j.is_string() ? j.get<std::string>() : j.dump());
}

// The query of a request in the stand-in's log as "key=value" items in order.
inline QStringList queryOf(const Json &entry)
{
    QStringList items;
    for (const auto &pair : entry["query"])
        items << str(pair[0]) + "=" + str(pair[1]);
    return items;
}

} // namespace velmora::test
