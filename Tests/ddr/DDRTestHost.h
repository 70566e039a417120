// A memory-bus add-in connected to the recording fake host, with the capture's six labels.
#pragma once

#include "FakeHost.h"

#include <CMemoryBusInverseAssembler.h>

#include <gtest/gtest.h>

#include <memory>

namespace qxtest
{
inline void OfferDDRLabels(FakeHost& host, DWORD addrChannels = 14, DWORD statChannels = 19)
{
    host.attachable[u"ADDR"] = {1, addrChannels};
    host.attachable[u"R_DATA_LS"] = {2, 32};
    host.attachable[u"R_DATA_MS"] = {3, 32};
    host.attachable[u"W_DATA_LS"] = {4, 32};
    host.attachable[u"W_DATA_MS"] = {5, 32};
    host.attachable[u"STAT"] = {6, statChannels};
}

// Owns a connection whose add-in is the memory-bus add-in.
class DDRConnection
{
public:
    explicit DDRConnection(FakeHost& host, bool restore = false)
        : m_connection(new CqxAnalysisSystemConnection2())
    {
        m_connection->AddRef();
        result = 0;
        hr = restore ? m_connection->ConnectAndRestore(&result, host.Unknown())
                     : m_connection->Connect(&result, host.Unknown());
        m_object = LastCreated();
    }
    ~DDRConnection()
    {
        m_connection->Disconnect();
        m_connection->Release();
    }
    DDRConnection(const DDRConnection&) = delete;
    DDRConnection& operator=(const DDRConnection&) = delete;

    IqxAnalysisAddIn* AddIn() { return m_connection; }
    IqxAnalysisAddIn2* AddIn2() { return m_connection; }
    // The add-in object that this connection created.
    CMemoryBusInverseAssembler& Object() { return *m_object; }

    LONG result;
    HRESULT hr;

    // The add-in that the test executable's CreateAddInObject made last.
    static CMemoryBusInverseAssembler*& LastCreated();

private:
    CqxAnalysisSystemConnection2* m_connection;
    CMemoryBusInverseAssembler* m_object = nullptr;
};
} // namespace qxtest
