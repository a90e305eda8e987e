#pragma once

#include <QCoroTask>
#include <QUrl>

#include <memory>

namespace velmora {

namespace engine {
class UrlOpener;
}

// The one way the program opens an address outside itself, with the desktop's handler.
// It takes web addresses with a host over https; plain http only to a loopback host and only
// in a build whose service origins are loopback (the stand-in); an "otpauth" address only for
// the authenticator set-up; a local file only for opening a downloaded file. Anything else is
// refused in the call and logged.
class AddressOpener {
public:
    enum class Purpose { web, authenticator, localFile };

    AddressOpener(std::shared_ptr<engine::UrlOpener> platform, bool loopbackOrigins);

    // True once the desktop took the address; false when it was refused here or by the desktop.
    QCoro::Task<bool> open(QUrl url, Purpose purpose = Purpose::web) const;

    bool allows(const QUrl &url, Purpose purpose = Purpose::web) const { return allows(url, purpose, m_loopback); }
    static bool allows(const QUrl &url, Purpose purpose, bool loopbackOrigins);
    static bool isLoopbackHost(const QString &host);

private:
    std::shared_ptr<engine::UrlOpener> m_platform;
    bool m_loopback;
};

} // namespace velmora
