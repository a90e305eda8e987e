// What the payment system does beside the ports area: it confirms a pending payment
// later, outside the client. Tests and the demo call the confirmation themselves.
#include "standin/ports_demo.h"
#include "standin/routes.h"
#include "standin/standin_server.h"

namespace velmora::standin {

void addPortSettingsRoutes(StandinServer &server, const std::shared_ptr<PortBook> &ports)
{
    // The payment system's confirmation of a pending payment: it is paid, the port's paid amount
    // grows by it, and a port paid in full shows "Payment verified".
    server.route("POST", R"(/ports/payments/(\d+)/confirm/)", Access::open, [ports, &server](Call &call) {
        Json *payment = nullptr;
        for (auto &p : ports->payments)
            if (p["id"] == call.matchId(1))
                payment = &p;
        if (!payment)
            throw HttpError{404, {{"detail", "No payment matches the given query."}}};
        if ((*payment)["status"] != "pending")
            throw HttpError{400, {{"code", "not_pending"}, {"detail", "This payment is not waiting for confirmation."}}};
        Json *port = call.state.port((*payment)["port"].get<long long>());
        if (!port)
            throw HttpError{404, {{"detail", "No port matches the given query."}}};
        (*payment)["status"] = "paid";
        (*payment)["paid_at"] = isoTime();
        const long long paid = centsOf((*port)["paid_amount"]).value_or(0) + centsOf((*payment)["amount"]).value_or(0);
        (*port)["paid_amount"] = centsText(paid);
        (*port)["payment_verified"] = paid >= centsOf((*port)["budget"]).value_or(0);
        call.json(200, *payment);
        server.pushEvent({{"type", "port"}, {"id", nullptr}, {"port", (*port)["id"]}, {"action", "payment_confirmed"}});
    });
}

} // namespace velmora::standin
