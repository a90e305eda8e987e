#pragma once

namespace velmora {

// Loads the TLS backend and initialises it on a worker thread, so that the first https
// request of the UI thread finds it ready instead of loading it before the first frame.
// Once per process; a request that comes first simply waits for it.
void warmUpTls();
// Waits for that set-up, if one was started. The worker uses the application's globals, so
// it must be done before the application object goes.
void finishTlsWarmUp();

} // namespace velmora
