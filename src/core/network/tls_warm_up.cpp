#include "core/network/tls_warm_up.h"

#include <QSslConfiguration>

#include <future>
#include <mutex>

namespace velmora {

namespace {

std::once_flag started;
std::future<void> warming;

} // namespace

void warmUpTls()
{
    std::call_once(started, [] {
        // Qt's TLS set-up is guarded for use from any thread.
        warming = std::async(std::launch::async, [] { (void)QSslConfiguration::defaultConfiguration(); });
    });
}

void finishTlsWarmUp()
{
    if (warming.valid())
        warming.wait();
}

} // namespace velmora
