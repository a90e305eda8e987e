/*
 * Reads a sign-in answer into a step, where only a "step" of "done" finishes it and a missing or
 * null "methods" leaves the list empty.
 */
#include "features/auth/data/auth_step.h"

namespace velmora {

AuthStep AuthStep::fromJson(const Json &answer)
{
    AuthStep step;
    step.done = JsonRead::string(answer, "step") == QLatin1String("done");
    const auto methods = answer.find("methods");
    if (methods == answer.end() || methods->is_null())
        return step;
    // An entry that is not a string is kept as its JSON text: 5 becomes "5".
    for (const Json &method : JsonRead::asList(*methods))
        step.methods << QString::fromStdString(method.is_string() ? method.get<std::string>() : method.dump());
    return step;
}

} // namespace velmora
