#pragma once
// A block of memory of its own for a large table, zero-filled, with
// transparent huge pages asked for: a table of tens of megabytes read at
// random costs a TLB miss per access on 4 KiB pages. Pages never touched take
// no memory. A block of at most 64 KiB comes from the heap.

#include <cstddef>

class CLargeBlock {
public:
    CLargeBlock() = default;
    // Throws std::bad_alloc when the memory cannot be had.
    explicit CLargeBlock(std::size_t bytes);
    CLargeBlock(CLargeBlock&& other) noexcept;
    CLargeBlock& operator=(CLargeBlock&& other) noexcept;
    CLargeBlock(const CLargeBlock&) = delete;
    CLargeBlock& operator=(const CLargeBlock&) = delete;
    ~CLargeBlock();

    std::size_t Bytes() const { return m_nBytes; }
    // The block as an array of trivially copyable elements.
    template <class T>
    T* As() const
    {
        return static_cast<T*>(m_pData);
    }

private:
    void Free();

    void* m_pMap = nullptr;  // null for a block from the heap
    std::size_t m_nMapped = 0;
    void* m_pData = nullptr;
    std::size_t m_nBytes = 0;
};
