// Reader of 32-bit ELF images: answers a word by reading the allocated section that holds its
// address straight from the open file, through a small cache of recently read words.
#pragma once

#include "qxAnalysisImageFile.h"

#include <cstdint>

struct qxAnalysisElfCacheBlock
{
    DWORD start;  // target address of the block's first byte
    DWORD length; // bytes held, 0 when empty
    uint8_t* data;
    qxAnalysisElfCacheBlock* next;
};

class qxAnalysisElfFile : public qxAnalysisImageFile
{
public:
    static constexpr int CacheBlocks = 20;
    static constexpr int CacheBlockSize = 256;

    explicit qxAnalysisElfFile(CqxAnalysisAddInBase2* addIn);
    ~qxAnalysisElfFile() override;

    LONG GetOpcode(DWORD address, DWORD& value) override;
    bool CheckFormat() override;
    bool Prepare() override;

    void SelectCacheBlock(DWORD address);
    // Bytes of the section holding the address, at most count, into destination; 0 or a negative
    // code when there are none.
    LONG ReadFromFile(FILE* stream, DWORD address, int count, uint8_t* destination);
    // Bytes available at the address through the cache; bytes points at them.
    LONG Read(DWORD address, int count, const uint8_t*& bytes);
    static void SwapBytes(bool swap, uint8_t* buffer, int count);

    // How many times the file itself was read for data (tests see cache hits by it).
    unsigned long GetFileReadCount() const { return m_fileReads; }

private:
    static constexpr int WindowSize = 4096;

    static bool Holds(const qxAnalysisElfCacheBlock& block, DWORD address);
    // Exactly size bytes at the offset: 0, or 1 when the stream cannot seek there and 2 when the
    // file ends first.
    int ReadAt(FILE* stream, uint64_t offset, size_t size, uint8_t* destination);

    qxAnalysisElfCacheBlock* m_cacheList = nullptr;
    qxAnalysisElfCacheBlock m_blocks[CacheBlocks] = {};
    uint8_t m_cacheBuffer[CacheBlocks * CacheBlockSize] = {};
    unsigned long m_fileReads = 0;
    // The open file's bytes last read, as a stdio buffer would hold them, but without the seek
    // that every fseek makes even inside its buffer: a miss costs one read of the file at most.
    FILE* m_windowStream = nullptr;
    uint64_t m_windowStart = 0;
    size_t m_windowLength = 0;
    uint8_t m_window[WindowSize] = {};
};
