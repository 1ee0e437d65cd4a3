#include "platform/zublockpacer.h"

void ZuBlockPacer::start(std::int64_t nowNs, std::int64_t blockNs, int allowanceBlocks)
{
    m_originNs = nowNs;
    m_blockNs = blockNs;
    m_blocks = 0;
    m_allowance = allowanceBlocks;
}

// Audio thread.
std::int64_t ZuBlockPacer::delayAfterBlock(bool devicePaced, std::int64_t nowNs)
{
    if (devicePaced || m_blockNs <= 0) {
        m_originNs = nowNs;
        m_blocks = 0;
        return 0;
    }
    ++m_blocks;
    // How far the blocks run ahead of the time since the schedule began.
    const std::int64_t lead = m_blocks * m_blockNs - (nowNs - m_originNs);
    if (lead < 0) {
        m_originNs = nowNs;
        m_blocks = 0;
        return 0;
    }
    const std::int64_t allowed = std::int64_t(m_allowance) * m_blockNs;
    return lead > allowed ? lead - allowed : 0;
}
