// A local-bus add-in connected to the recording fake host.
#pragma once

#include "FakeHost.h"

#include <CLocalBusInverseAssembler.h>

#include <gtest/gtest.h>

namespace qxtest
{
// Sets up a local-bus add-in against a FakeHost: the function offers the three labels it attaches
// to, with adjustable channel counts, and GPCMConnection then connects or restores it and undoes
// that when it goes out of scope. The labels must be offered before the connection is constructed.
inline void OfferGPCMLabels(FakeHost& host, DWORD addrChannels = 32, DWORD dataChannels = 32,
                            DWORD statChannels = 21)
{
    host.attachable[u"ADDR"] = {1, addrChannels};
    host.attachable[u"DATA"] = {2, dataChannels};
    host.attachable[u"STAT"] = {3, statChannels};
}

class GPCMConnection
{
public:
    explicit GPCMConnection(FakeHost& host, bool restore = false)
        : m_connection(new CqxAnalysisSystemConnection2())
    {
        m_connection->AddRef();
        hr = restore ? m_connection->ConnectAndRestore(&result, host.Unknown())
                     : m_connection->Connect(&result, host.Unknown());
        // Read straight after connecting, before another connection can replace the pointer.
        m_object = LastCreated();
    }
    ~GPCMConnection()
    {
        // Disconnecting comes first, since the release may destroy the connection.
        m_connection->Disconnect();
        m_connection->Release();
    }
    GPCMConnection(const GPCMConnection&) = delete;
    GPCMConnection& operator=(const GPCMConnection&) = delete;

    IqxAnalysisAddIn* AddIn() { return m_connection; }
    IqxAnalysisAddIn2* AddIn2() { return m_connection; }
    CLocalBusInverseAssembler& Object() { return *m_object; }
    static CLocalBusInverseAssembler*& LastCreated();

    LONG result = 0;
    HRESULT hr = S_OK;

private:
    CqxAnalysisSystemConnection2* m_connection;
    CLocalBusInverseAssembler* m_object = nullptr;
};
} // namespace qxtest
