/*
 * Asks a context for its host application interface and turns the UTF-16 name into ASCII for the
 * log, releasing the interface afterwards.
 */
#include "moxhostname.h"

#include "plugins/host/ihostapplication.h"

std::string moxHostName(Tarvik::FUnknown* context)
{
    if (!context)
        return "none";
    void* answer = nullptr;
    if (context->queryInterface(Tarvik::Mox::IHostApplication::iid, &answer) != Tarvik::kResultOk || !answer)
        return "unknown";
    auto* host = static_cast<Tarvik::Mox::IHostApplication*>(answer);
    char16_t buffer[Tarvik::Mox::IHostApplication::kNameSize] = {};
    std::string name;
    // A failed call leaves the name empty. Units from 0x80 up become '?', so a surrogate pair
    // gives two.
    if (host->name(buffer) == Tarvik::kResultOk) {
        for (int i = 0; i < Tarvik::Mox::IHostApplication::kNameSize && buffer[i]; ++i)
            name += buffer[i] < 0x80 ? static_cast<char>(buffer[i]) : '?';
    }
    host->release();
    return name;
}
