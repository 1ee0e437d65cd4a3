/*
 * Stores two borrowed pointers for the getters, so both must stay valid for as long as callers use
 * them.
 */
#include "host/zumox3componentaudiostream.h"

ZuMox3ComponentAudioStream::ZuMox3ComponentAudioStream(ZuMox3ComponentInstance* instance,
                                                       Tarvik::IHostServices* services)
    : m_instance(instance)
    , m_services(services)
{
}
