#pragma once

class QNetworkAccessManager;

namespace velmora {

// The service signs in with tokens: a client keeps no cookie it is given and sends none.
void refuseCookies(QNetworkAccessManager &http);

} // namespace velmora
