#include "base/large_block.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// A block this small gains nothing from a mapping of its own, which costs
// system calls to make and to unmap: it comes from the heap.
constexpr std::size_t kMaxHeapBlock = 64 * 1024;
}

CLargeBlock::CLargeBlock(std::size_t bytes) : m_nBytes(bytes)
{
    if (bytes == 0)
        return;
    if (bytes <= kMaxHeapBlock) {
        m_pData = std::calloc(1, bytes);
        if (m_pData == nullptr)
            throw std::bad_alloc();
        return;
    }
    // Room to start on a huge-page boundary; the slack is never touched.
    m_nMapped = bytes + kHugePage;
    m_pMap = ::mmap(nullptr, m_nMapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m_pMap == MAP_FAILED) {
        m_pMap = nullptr;
        throw std::bad_alloc();
    }
    const auto base = reinterpret_cast<std::uintptr_t>(m_pMap);
    m_pData = reinterpret_cast<void*>((base + kHugePage - 1) & ~(kHugePage - 1));
    // Only advice: without huge pages the block works the same, more slowly.
    ::madvise(m_pData, (bytes + kHugePage - 1) & ~(kHugePage - 1), MADV_HUGEPAGE);
}

CLargeBlock::CLargeBlock(CLargeBlock&& other) noexcept { *this = std::move(other); }

CLargeBlock& CLargeBlock::operator=(CLargeBlock&& other) noexcept
{
    if (this != &other) {
        Free();
        m_pMap = std::exchange(other.m_pMap, nullptr);
        m_nMapped = std::exchange(other.m_nMapped, 0);
        m_pData = std::exchange(other.m_pData, nullptr);
        m_nBytes = std::exchange(other.m_nBytes, 0);
    }
    return *this;
}

CLargeBlock::~CLargeBlock() { Free(); }

void CLargeBlock::Free()
{
    if (m_pMap != nullptr)
        ::munmap(m_pMap, m_nMapped);
    else
        std::free(m_pData);
    m_pMap = nullptr;
    m_nMapped = 0;
    m_pData = nullptr;
    m_nBytes = 0;
}
