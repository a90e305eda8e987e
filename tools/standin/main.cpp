// velmora-standin: the stand-in service for the demo and for tests run as a process.
#include "standin/ports_list_demo.h"
#include "standin/standin_server.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

// The type the standard lets a signal handler write; volatile makes the loop in main read it anew
// each time.
volatile std::sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}

// Written to stderr, so stdout stays free for the address. The return value becomes the exit code.
int usage()
{
    std::cerr << "usage: velmora-standin [--port N] [--host ADDRESS] [--log FILE] [--empty] [--bench-account]\n"
                 "  --port N   listen on N (default 8765; 0 picks a free port)\n"
                 "  --host A   loopback address to bind (default 127.0.0.1)\n"
                 "  --log F    append one JSON line per request to F\n"
                 "  --empty    start without the demo data\n"
                 "  --bench-account  also the start-up benchmark's account, selin.a\n";
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    velmora::standin::StandinServer::Options options;
    options.port = 8765;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but comes last matches no branch and ends in usage().
        const bool hasValue = i + 1 < argc;
        if (arg == "--port" && hasValue)
            options.port = std::atoi(argv[++i]);
        else if (arg == "--host" && hasValue)
            options.host = argv[++i];
        else if (arg == "--log" && hasValue)
            options.logPath = argv[++i];
        else if (arg == "--empty")
            options.demoData = false;
        else if (arg == "--bench-account")
            options.benchAccount = true;
        else
            return usage();
    }

    // Installed before the server starts, so a signal during start-up is remembered and the loop
    // below ends at once.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    velmora::standin::StandinServer server(options);
    // The demo shows a long ports list; tests in-process keep the short one.
    server.withState([](velmora::standin::State &state) { velmora::standin::loadPortsListDemo(state); });
    try {
        // A failed start prints its reason and exits with 1, before any address is written.
        server.start();
    } catch (const std::exception &e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    // The first line tells a parent process where to connect.
    std::cout << server.origin() << std::endl;
    // pause() returns after a handled signal, and the flag decides whether to go on.
    while (!g_stop)
        pause();
    server.stop();
    return 0;
}
