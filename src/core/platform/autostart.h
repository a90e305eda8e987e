#pragma once

#include <QCoroTask>
#include <optional>

namespace velmora {

namespace engine {
class BinaryMessenger;
}

// Start at login, asked of the host program over "velmora/autostart". It keeps no
// state of its own; failures are written to the debug log, never raised.
class Autostart {
public:
    static constexpr char channel[] = "velmora/autostart";

    explicit Autostart(engine::BinaryMessenger &messenger) : m_messenger(&messenger) {}

    // Whether the program starts at login; none where that cannot be offered (the host
    // cannot tell, nobody answers the channel, or the call failed).
    QCoro::Task<std::optional<bool>> isEnabled() const;
    // Asks the host to register or unregister the program; read the outcome with isEnabled.
    QCoro::Task<void> setEnabled(bool enabled) const;

private:
    engine::BinaryMessenger *m_messenger;
};

} // namespace velmora
