#pragma once

// The platform's quote proxy on loopback, for tests and demos: the REST endpoint "/v3/isProxyMode"
// over plain HTTP, and the TCP service of JSON lines: it records the session and tickers lines a
// client sends and sends quote lines for the symbols the client asked for.

#include "platform/TCPClient.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class TKELMQuote;

class TQuoteProxyStub {
public:
    TQuoteProxyStub();
    ~TQuoteProxyStub();
    TQuoteProxyStub(const TQuoteProxyStub&) = delete;
    TQuoteProxyStub& operator=(const TQuoteProxyStub&) = delete;

    // Listens on 127.0.0.1 (0: free ports).
    void Start(int RESTPort = 0, int TCPPort = 0);
    void Stop();
    int RESTPort() const { return FRESTPort; }
    int TCPPort() const { return FTCPPort; }

    // The REST answer's body; by default {"result":"OK","proxy":true,"qbxTCPServerPort":<TCP port>}.
    void SetRESTAnswer(const QByteArray& Body);
    // The request heads (request line and headers) the REST endpoint received, in order.
    QList<QByteArray> RESTRequests();

    // Lines received on the TCP service, in order, over every connection.
    QList<QByteArray> Lines();
    // TCP connections accepted so far; the newest is the one served.
    int Connections() const { return FConnections.load(); }
    // The symbols of the last tickers line.
    QStringList Tickers();
    // Writes a line to the client (CR LF added); false without a client.
    bool SendLine(const QByteArray& Line);
    // Quote lines for those quotes the client asked for; the count sent.
    int PublishQuotes(const QList<TKELMQuote>& Quotes);
    // A quote line as the service writes it (date in Unix seconds).
    static QByteArray QuoteLine(const TKELMQuote& Quote);
    // Closes the client's connection, as a service that drops it.
    void DropClient();

private:
    void RESTLoop();
    void TCPLoop();
    void ReadClient(std::shared_ptr<TTCPClient> Client);

    int FRESTFd = -1, FTCPFd = -1;
    int FRESTPort = 0, FTCPPort = 0;
    std::atomic<bool> FStopping{false};
    std::atomic<int> FConnections{0};
    std::mutex FLock; // everything below
    QByteArray FRESTAnswer;
    QList<QByteArray> FRESTRequests;
    QList<QByteArray> FLines;
    QStringList FTickers;
    std::shared_ptr<TTCPClient> FClient;
    std::mutex FWriteLock;
    std::thread FRESTThread, FTCPThread;
    std::vector<std::thread> FReaders;
};
