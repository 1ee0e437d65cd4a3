#include "audio/zuaudiomixer.h"

namespace {

constexpr unsigned long kThreadStopWaitMs = 3000;

} // namespace

ZuAudioMixer::ZuAudioMixer(ZuObject* owner)
    : ZuSingleton(QStringLiteral("ZuAudioMixer"), owner)
{
    m_thread.setObjectName(QStringLiteral("ZuAudioMixer"));
    m_thread.start(QThread::NormalPriority);
}

ZuAudioMixer::~ZuAudioMixer()
{
    m_thread.quit();
    if (!m_thread.wait(kThreadStopWaitMs)) {
        // A QThread destroyed while running aborts the process.
        m_thread.terminate();
        m_thread.wait();
    }
}
