#include "audio/zusampleblocks.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ZU_SAMPLE_BLOCKS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZU_SAMPLE_BLOCKS_ASAN 1
#endif
#endif

#ifdef ZU_SAMPLE_BLOCKS_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

constexpr size_t kLineBytes = 64;
constexpr size_t kPageBytes = 4096;
constexpr size_t kSlabBytes = 256 * 1024;
// Larger blocks get an allocation of their own.
constexpr size_t kLargestSlabBlock = kSlabBytes / 8;
#ifdef ZU_SAMPLE_BLOCKS_ASAN
// Under the address sanitizer a poisoned line follows every block, so a
// render that runs past its block is caught as it would be on the heap.
constexpr size_t kGuardBytes = kLineBytes;
#else
constexpr size_t kGuardBytes = 0;
#endif

void poison(void* at, size_t bytes)
{
#ifdef ZU_SAMPLE_BLOCKS_ASAN
    ASAN_POISON_MEMORY_REGION(at, bytes);
#else
    (void)at;
    (void)bytes;
#endif
}

void unpoison(void* at, size_t bytes)
{
#ifdef ZU_SAMPLE_BLOCKS_ASAN
    ASAN_UNPOISON_MEMORY_REGION(at, bytes);
#else
    (void)at;
    (void)bytes;
#endif
}

size_t bytesOf(size_t count)
{
    return count * sizeof(float);
}

// Blocks of one stride: cut in order from the untouched end, or reused
// from the ones given back.
struct Slab
{
    char* base = nullptr;
    size_t stride = 0;
    size_t capacity = 0;
    size_t cut = 0;
    size_t inUse = 0;
    std::vector<char*> given;
};

class Pool
{
public:
    float* take(size_t count)
    {
        const size_t bytes = bytesOf(count);
        const size_t stride = (bytes + kLineBytes - 1) / kLineBytes * kLineBytes + kGuardBytes;
        std::lock_guard<std::mutex> hold(m_mutex);
        const auto cutting = m_cutting.find(stride);
        Slab* slab = cutting != m_cutting.end() ? cutting->second : nullptr;
        char* block = nullptr;
        if (slab && slab->cut < slab->capacity) {
            block = slab->base + slab->cut++ * slab->stride;
        } else if ((slab = slabWithGivenBlock(stride))) {
            block = slab->given.back();
            slab->given.pop_back();
        } else {
            slab = newSlab(stride);
            block = slab->base + slab->cut++ * slab->stride;
        }
        ++slab->inUse;
        unpoison(block, bytes);
        return reinterpret_cast<float*>(block);
    }

    void give(float* samples, size_t count)
    {
        char* block = reinterpret_cast<char*>(samples);
        std::lock_guard<std::mutex> hold(m_mutex);
        auto it = m_slabs.upper_bound(reinterpret_cast<std::uintptr_t>(block));
        if (it == m_slabs.begin())
            return;
        --it;
        Slab* slab = it->second.get();
        poison(block, bytesOf(count));
        if (--slab->inUse > 0) {
            slab->given.push_back(block);
            return;
        }
        // An empty slab is freed, so the memory held follows the graphs.
        const auto cutting = m_cutting.find(slab->stride);
        if (cutting != m_cutting.end() && cutting->second == slab)
            m_cutting.erase(cutting);
        unpoison(slab->base, kSlabBytes);
        ::operator delete(slab->base, std::align_val_t(kPageBytes));
        m_slabs.erase(it);
    }

    int slabCount()
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        return int(m_slabs.size());
    }

private:
    Slab* slabWithGivenBlock(size_t stride)
    {
        for (auto& entry : m_slabs) {
            if (entry.second->stride == stride && !entry.second->given.empty())
                return entry.second.get();
        }
        return nullptr;
    }

    Slab* newSlab(size_t stride)
    {
        auto slab = std::make_unique<Slab>();
        slab->base = static_cast<char*>(::operator new(kSlabBytes, std::align_val_t(kPageBytes)));
        slab->stride = stride;
        slab->capacity = kSlabBytes / stride;
        poison(slab->base, kSlabBytes);
        Slab* raw = slab.get();
        m_slabs[reinterpret_cast<std::uintptr_t>(raw->base)] = std::move(slab);
        m_cutting[stride] = raw;
        return raw;
    }

    std::mutex m_mutex;
    // By base address, to find a given block's slab.
    std::map<std::uintptr_t, std::unique_ptr<Slab>> m_slabs;
    // The slab each stride cuts new blocks from.
    std::map<size_t, Slab*> m_cutting;
};

// Never destroyed: buffers of static objects may be freed after it would be.
Pool& pool()
{
    static Pool* instance = new Pool;
    return *instance;
}

} // namespace

float* ZuSampleBlocks::take(size_t count)
{
    count = std::max<size_t>(count, 1);
    if (bytesOf(count) > kLargestSlabBlock)
        return static_cast<float*>(::operator new(bytesOf(count), std::align_val_t(kLineBytes)));
    return pool().take(count);
}

void ZuSampleBlocks::give(float* block, size_t count)
{
    if (!block)
        return;
    count = std::max<size_t>(count, 1);
    if (bytesOf(count) > kLargestSlabBlock) {
        ::operator delete(block, std::align_val_t(kLineBytes));
        return;
    }
    pool().give(block, count);
}

int ZuSampleBlocks::slabCount()
{
    return pool().slabCount();
}
