/*
 * Names the singleton and stores the capacity without allocating a buffer.
 */
#include "framework/zueventrecorder.h"

ZuEventRecorder::ZuEventRecorder(ZuObject* owner, int capacity)
    : ZuSingleton(QStringLiteral("ZuEventRecorder"), owner)
    , m_capacity(capacity)
{
}
