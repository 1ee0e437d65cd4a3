/*
 * Keeps one process-wide handler in a function-local static, which the static members read,
 * replace or call.
 */
#include "framework/zuboxresponder.h"

namespace {
ZuBoxResponder::Handler& handlerSlot()
{
    static ZuBoxResponder::Handler handler;
    return handler;
}
} // namespace

void ZuBoxResponder::setHandler(Handler handler)
{
    handlerSlot() = std::move(handler);
}

ZuBoxResponder::Handler ZuBoxResponder::handler()
{
    return handlerSlot();
}

bool ZuBoxResponder::isActive()
{
    return static_cast<bool>(handlerSlot());
}

ZuBoxAnswer ZuBoxResponder::answer(const ZuBoxRequest& request)
{
    // An empty std::function throws when called, hence the isActive() precondition.
    return handlerSlot()(request);
}
