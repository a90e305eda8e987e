#include "standin/routes.h"
#include "standin/standin_server.h"

#include <httplib.h>

namespace velmora::standin {

void addAuthRoutes(StandinServer &server)
{
    // Rotates the pair: the old refresh token is spent.
    server.route("POST", "/auth/refresh/", Access::open, [](Call &call) {
        const Json body = call.jsonBody();
        const auto it = body.find("refresh");
        if (it == body.end() || !it->is_string() || it->get<std::string>().empty())
            throw HttpError{400, {{"refresh", {"This field is required."}}}};
        auto &tokens = call.state.refreshTokens;
        const auto known = tokens.find(it->get<std::string>());
        if (known == tokens.end())
            throw HttpError{401, {{"detail", "Token is invalid or expired"}, {"code", "token_not_valid"}}};
        const int userId = known->second;
        tokens.erase(known);
        const TokenPair pair = call.state.issueTokens(userId);
        call.json(200, {{"access", pair.access}, {"refresh", pair.refresh}});
    });
}

} // namespace velmora::standin
