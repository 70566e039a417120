// Reader of Motorola S-record images: the whole file is read when it opens; the data records go,
// still as hexadecimal text, into segments of contiguous addresses that lookups then search.
#pragma once

#include "qxAnalysisImageFile.h"

#include <memory>
#include <vector>

class qxAnalysisSRecord : public qxAnalysisImageFile
{
public:
    static constexpr int MaxSegments = 32000;
    static constexpr int LineBufferSize = 550;

    explicit qxAnalysisSRecord(CqxAnalysisAddInBase2* addIn);
    ~qxAnalysisSRecord() override;

    LONG GetOpcode(DWORD address, DWORD& value) override;
    DWORD GetImageBase() override;
    bool CheckFormat() override;
    bool Prepare() override;

    // 1 when the file was read to its end, 0 when it stopped at a corrupt line.
    DWORD Load();
    // True when the count bytes of hexadecimal text from text on sum to the ones' complement of
    // checksum.
    static bool VerifyChecksum(const char* text, int count, DWORD checksum);
    bool FindWord(DWORD address, DWORD& value);

    // Segments searched by lookups (for tests and diagnostics).
    int GetSegmentCount() const { return m_loaded ? m_lastSegment + 1 : 0; }

private:
    struct Segment
    {
        std::unique_ptr<char[]> text; // two hexadecimal digits per byte, no terminator
        DWORD start = 0;
        LONG length = 0;   // digits held
        LONG capacity = 0; // characters in text
    };

    // One line of the file, at most LineBufferSize - 1 characters kept; false at the end.
    bool ReadLine(char* line, size_t& kept, size_t& total, bool& overlong);
    // Adds one record's digits; false when every segment is in use.
    bool Place(DWORD address, const char* digits, LONG count, LONG& current);
    static int ProgressStep(DWORD fileSize);

    std::vector<Segment> m_segments;
    LONG m_lastSegment = 0;
};
