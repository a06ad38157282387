/*
 * Runs two loopback listeners, each on its own thread: one answers HTTP requests with a canned
 * body, the other accepts line-based connections and gives each client a reader thread. The
 * readers record lines and keep the symbol list, from which PublishQuotes picks the quotes it
 * writes to the newest client. FLock guards what the threads share with the caller, and FWriteLock
 * keeps written lines whole. Start comes first; Stop, which the destructor also calls, joins the
 * threads and then closes the listening sockets.
 */
#include "testpeer/lib/QuoteProxyStub.h"

#include "model/Quote.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <stdexcept>

namespace {

int Listen(int Port, int& Bound) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(Port));
    socklen_t len = sizeof a;
    // getsockname overwrites a with the bound address. With Port 0 the system has picked the port
    // by then, and Bound gets it from here.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(Port));
    }
    Bound = ntohs(a.sin_port);
    return fd;
}

// The next connection, or -1 after 100 ms.
int AcceptSome(int Fd) {
    // The short wait brings the accept loops back to FStopping about ten times a second. A failed
    // poll gives -1 as well.
    pollfd p{Fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0)
        return -1;
    return ::accept4(Fd, nullptr, nullptr, SOCK_CLOEXEC);
}

} // namespace

TQuoteProxyStub::TQuoteProxyStub() = default;

TQuoteProxyStub::~TQuoteProxyStub() {
    Stop();
}

void TQuoteProxyStub::Start(int RESTPort, int TCPPort) {
    // Both ports are known before either thread runs, because the default REST answer contains
    // FTCPPort. If the second Listen throws, the first socket stays in FRESTFd for Stop to close.
    FRESTFd = Listen(RESTPort, FRESTPort);
    FTCPFd = Listen(TCPPort, FTCPPort);
    FRESTThread = std::thread([this] { RESTLoop(); });
    FTCPThread = std::thread([this] { TCPLoop(); });
}

void TQuoteProxyStub::Stop() {
    if (FStopping.exchange(true))
        return;
    std::shared_ptr<TTCPClient> client;
    {
        std::lock_guard<std::mutex> hold(FLock);
        client = FClient;
    }
    if (client)
        client->Shutdown();
    // The accept threads are joined first: TCPLoop adds to FReaders without a lock, so the vector
    // can be walked once that thread has ended. The listening sockets are closed last because the
    // loops poll them.
    if (FRESTThread.joinable())
        FRESTThread.join();
    if (FTCPThread.joinable())
        FTCPThread.join();
    for (std::thread& t : FReaders)
        t.join();
    FReaders.clear();
    if (FRESTFd >= 0)
        ::close(FRESTFd);
    if (FTCPFd >= 0)
        ::close(FTCPFd);
    FRESTFd = FTCPFd = -1;
}

void TQuoteProxyStub::SetRESTAnswer(const QByteArray& Body) {
    std::lock_guard<std::mutex> hold(FLock);
    FRESTAnswer = Body;
}

QList<QByteArray> TQuoteProxyStub::RESTRequests() {
    std::lock_guard<std::mutex> hold(FLock);
    return FRESTRequests;
}

QList<QByteArray> TQuoteProxyStub::Lines() {
    std::lock_guard<std::mutex> hold(FLock);
    return FLines;
}

QStringList TQuoteProxyStub::Tickers() {
    std::lock_guard<std::mutex> hold(FLock);
    return FTickers;
}

void TQuoteProxyStub::RESTLoop() {
    while (!FStopping) {
        const int fd = AcceptSome(FRESTFd);
        if (fd < 0)
            continue;
        TTCPClient c;
        c.AttachSocket(fd);
        c.SetReadTimeout(2000);
        try {
            QByteArray head;
            for (int i = 0; i < 100; ++i) {
                const QByteArray line = c.ReadLn(8192);
                if (line.isEmpty())
                    break;
                head += line + "\r\n";
            }
            QByteArray body;
            {
                // The head is recorded before its path is checked, so requests answered with 404
                // are listed too. An empty FRESTAnswer selects the default body.
                std::lock_guard<std::mutex> hold(FLock);
                FRESTRequests << head;
                body = FRESTAnswer.isEmpty() ? QByteArray(R"({"result":"OK","proxy":true,"qbxTCPServerPort":)") +
                                                   QByteArray::number(FTCPPort) + '}'
                                             : FRESTAnswer;
            }
            const bool found = head.startsWith("GET /v3/isProxyMode");
            c.WriteBytes(QByteArray(found ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found") +
                         "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                         QByteArray::number(found ? body.size() : 0) + "\r\n\r\n" + (found ? body : QByteArray()));
        } catch (const ETCPError&) {
        }
        c.Disconnect();
    }
}

void TQuoteProxyStub::TCPLoop() {
    while (!FStopping) {
        const int fd = AcceptSome(FTCPFd);
        if (fd < 0)
            continue;
        auto client = std::make_shared<TTCPClient>();
        client->AttachSocket(fd);
        client->SetReadTimeout(200);
        std::shared_ptr<TTCPClient> old;
        {
            // Replacing the client and clearing the symbols under one lock keeps the old client's
            // list from being applied to the new client.
            std::lock_guard<std::mutex> hold(FLock);
            old = FClient;
            FClient = client;
            FTickers.clear();
        }
        if (old)
            old->Shutdown();
        ++FConnections;
        FReaders.emplace_back([this, client] { ReadClient(client); });
    }
}

void TQuoteProxyStub::ReadClient(std::shared_ptr<TTCPClient> Client) {
    while (!FStopping) {
        QByteArray line;
        try {
            line = Client->ReadLn(1 << 20);
        } catch (const ETCPReadTimeout&) {
            continue;
        } catch (const ETCPError&) {
            break;
        }
        std::lock_guard<std::mutex> hold(FLock);
        FLines << line;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        // Late lines of a replaced client are recorded but must not change the new client's
        // symbols. Text that is no JSON object becomes an empty object and does not match.
        if (o.value(QStringLiteral("requestType")).toString() == QLatin1String("tickers") && Client == FClient) {
            FTickers.clear();
            for (const QJsonValue v : o.value(QStringLiteral("symbols")).toArray())
                FTickers << v.toString();
        }
    }
    // Lets a SendLine in progress finish before the shutdown. FClient stays set, so a non-null
    // FClient does not prove a live connection.
    std::lock_guard<std::mutex> hold(FWriteLock);
    Client->Shutdown();
}

bool TQuoteProxyStub::SendLine(const QByteArray& Line) {
    std::shared_ptr<TTCPClient> client;
    {
        std::lock_guard<std::mutex> hold(FLock);
        client = FClient;
    }
    if (!client)
        return false;
    // Written outside FLock, so a slow client does not hold up the getters or the readers'
    // recording.
    std::lock_guard<std::mutex> hold(FWriteLock);
    try {
        client->WriteLn(Line);
        return true;
    } catch (const ETCPError&) {
        return false;
    }
}

QByteArray TQuoteProxyStub::QuoteLine(const TKELMQuote& Quote) {
    // 25569 is the day number of 1970-01-01 counted from 1899-12-30. QuoteTime 45351.5 gives
    // 19782.5 * 86400 = 1709208000, noon on 2024-02-29. Rounding absorbs the error of day
    // fractions that a double cannot hold exactly.
    const qint64 date = qint64(std::llround((Quote.QuoteTime - 25569.0) * 86400.0));
    QJsonObject details{{QStringLiteral("symbol"), Quote.SymbolName},
                        {QStringLiteral("bid"), Quote.FBid},
                        {QStringLiteral("ask"), Quote.FAsk},
                        {QStringLiteral("date"), date}};
    return QJsonDocument(QJsonObject{{QStringLiteral("quoteDetails"), details}}).toJson(QJsonDocument::Compact);
}

int TQuoteProxyStub::PublishQuotes(const QList<TKELMQuote>& Quotes) {
    // One copy of the symbols serves the whole call; a tickers line arriving meanwhile counts from
    // the next call on.
    QStringList wanted = Tickers();
    int sent = 0;
    for (const TKELMQuote& q : Quotes)
        if (wanted.contains(q.SymbolName) && SendLine(QuoteLine(q)))
            ++sent;
    return sent;
}

void TQuoteProxyStub::DropClient() {
    std::shared_ptr<TTCPClient> client;
    {
        std::lock_guard<std::mutex> hold(FLock);
        client = FClient;
    }
    if (client)
        client->Shutdown();
}
