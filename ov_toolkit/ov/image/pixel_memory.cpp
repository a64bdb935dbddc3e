#include "ov/image/pixel_memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace ov::detail {

namespace {

// Below this a bitmap is FreeImage's own: its clearing costs little.
constexpr std::size_t smallest_block = 4u << 20;
// Huge pages are 2 MiB on x86-64; blocks are whole multiples, so every page of one can be huge.
constexpr std::size_t huge_page = 2u << 20;
// How many released blocks wait for reuse. A load and a save of the same picture use two
// (the picture, and the copy that a JPEG is written from).
constexpr std::size_t kept_at_most = 2;

struct block {
    void* address;
    std::size_t size;
};

struct pixel_memory {
    std::mutex lock;
    std::unordered_map<FIBITMAP*, block> in_use;
    std::deque<block> kept; // most recently released first
};

pixel_memory& memory()
{
    // Never destroyed: bitmaps may be released by static destructors after this would be.
    static pixel_memory* const instance = new pixel_memory;
    return *instance;
}

block map_block(std::size_t size)
{
    void* address
        = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED)
        return { nullptr, 0 };
    // A hint: where the kernel has no huge pages to give, the block is simply made of small
    // ones.
    ::madvise(address, size, MADV_HUGEPAGE);
    return { address, size };
}

// A kept block that fits `size` without wasting more than a quarter of it, or a new one.
block take_block(std::size_t size)
{
    pixel_memory& m = memory();
    {
        const std::lock_guard<std::mutex> guard(m.lock);
        for (auto it = m.kept.begin(); it != m.kept.end(); ++it)
            if (it->size >= size && it->size - size <= size / 4 + huge_page) {
                const block found = *it;
                m.kept.erase(it);
                return found;
            }
    }
    return map_block(size);
}

void give_back(const block& b)
{
    pixel_memory& m = memory();
    block dropped { nullptr, 0 };
    {
        const std::lock_guard<std::mutex> guard(m.lock);
        m.kept.push_front(b);
        if (m.kept.size() > kept_at_most) {
            dropped = m.kept.back();
            m.kept.pop_back();
        }
    }
    if (dropped.address)
        ::munmap(dropped.address, dropped.size);
}

} // namespace

FIBITMAP* allocate_bitmap(FREE_IMAGE_TYPE type, int width, int height, int bpp, unsigned red_mask,
    unsigned green_mask, unsigned blue_mask)
{
    if (width <= 0 || height <= 0 || bpp <= 0)
        return nullptr;
    // FreeImage's own pitch: rows padded to whole 32-bit words.
    const std::size_t pitch = (std::size_t(width) * std::size_t(bpp) + 31) / 32 * 4;
    const std::size_t bytes = pitch * std::size_t(height);
    // Palettes and masks of the small depths live in FreeImage's header; only plain bitmaps
    // of 24 bits and more, and the wide types, are made here.
    const bool plain = type != FIT_BITMAP || bpp >= 24;
    if (bytes < smallest_block || !plain || pitch > 0xFFFFFFFFu)
        return FreeImage_AllocateT(type, width, height, bpp, red_mask, green_mask, blue_mask);

    const block b = take_block((bytes + huge_page - 1) / huge_page * huge_page);
    if (!b.address)
        return nullptr;
    FIBITMAP* bitmap = FreeImage_ConvertFromRawBitsEx(FALSE, static_cast<BYTE*>(b.address), type,
        width, height, int(pitch), unsigned(bpp), red_mask, green_mask, blue_mask, FALSE);
    if (!bitmap) {
        give_back(b);
        return nullptr;
    }
    pixel_memory& m = memory();
    const std::lock_guard<std::mutex> guard(m.lock);
    m.in_use.emplace(bitmap, b);
    return bitmap;
}

void unload_bitmap(FIBITMAP* bitmap)
{
    if (!bitmap)
        return;
    block b { nullptr, 0 };
    {
        pixel_memory& m = memory();
        const std::lock_guard<std::mutex> guard(m.lock);
        const auto it = m.in_use.find(bitmap);
        if (it != m.in_use.end()) {
            b = it->second;
            m.in_use.erase(it);
        }
    }
    FreeImage_Unload(bitmap);
    if (b.address)
        give_back(b);
}

std::size_t kept_blocks()
{
    pixel_memory& m = memory();
    const std::lock_guard<std::mutex> guard(m.lock);
    return m.kept.size();
}

std::size_t kept_bytes()
{
    pixel_memory& m = memory();
    const std::lock_guard<std::mutex> guard(m.lock);
    std::size_t total = 0;
    for (const block& b : m.kept)
        total += b.size;
    return total;
}

} // namespace ov::detail
