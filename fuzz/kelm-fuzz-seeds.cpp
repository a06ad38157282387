// kelm-fuzz-seeds <folder>: writes the seeds of the fuzz targets that read what the server sends
// (or what the console stored), each made by the test peer or the code that writes it.
#include "ClientLayer/SettingsCipher.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "NetworkLayer/cipher/CipherClasses.h"
#include "NetworkLayer/cipher/CipherRSA.h"
#include "NetworkLayer/unit_Messaging.h"
#include "model/Quote.h"
#include "connections/Connections.h"
#include "connections/PasswordKey.h"
#include "connections/ProfileFilters.h"
#include "connections/UserProfile.h"
#include "testpeer/lib/KelmTestServer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>

namespace {

// Set once by main from the command line before the first Write, which puts its target folders
// below it.
QString Root;

// Makes the target's folder when it isn't there and truncates an existing seed, so a second run
// replaces the files. A failed open or a short write is reported on stderr and the run goes on
// with the next seed.
void Write(const char* Target, const char* Name, const QByteArray& Bytes) {
    const QString Folder = Root + QLatin1Char('/') + QLatin1String(Target);
    QDir().mkpath(Folder);
    QFile F(Folder + QLatin1Char('/') + QLatin1String(Name));
    if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate) || F.write(Bytes) != Bytes.size())
        std::fprintf(stderr, "cannot write %s/%s\n", Target, Name);
}

// Most significant byte first whatever the host's order: 128 becomes 00 00 00 80.
QByteArray BE32(int32_t V) {
    QByteArray b(4, '\0');
    qToBigEndian<qint32>(V, b.data());
    return b;
}

// One selector byte put ahead of a seed. A target that reads it takes the way from this byte and
// its input from the bytes after it.
QByteArray Mode(int M) {
    return QByteArray(1, char(M));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    Root = QString::fromLocal8Bit(argv[1]);

    // The key exchange as the peer writes it.
    const TPeerRSAKey Key = TPeerRSAKey::Generate();
    // The block goes into the seed behind its own length, so the length written by BE32 has to be
    // taken from this same array.
    const QByteArray Block = Key.EncipherKey(QByteArray::fromHex("00112233445566778899aabbccddeeff"));
    Write("fuzz_connection_key", "peer",
          Key.ModulusLine() + "\r\n" + Key.ExponentLine() + "\r\n" + BE32(int32_t(Block.size())) + Block);

    // The query socket after each kind of request: frames met while waiting, the result, the answer.
    TPeerSession Plain(false); // the all-zero key of a link without the exchange
    // Kept in a variable because three seeds share it: two query seeds put it ahead of the result,
    // and the listen burst has it in the middle.
    const QByteArray Pushed =
        Plain.MessageFrame(1006, {QVariant(qint32(1)), QVariant(QStringLiteral("EURUSD"))});
    Write("fuzz_query_frames", "result", Mode(0) + Plain.ResultFrame(2001, 162));
    // Differs from the seed above only in the second number, 167 in place of 162.
    Write("fuzz_query_frames", "refused", Mode(0) + Plain.ResultFrame(2001, 167));
    Write("fuzz_query_frames", "waiting",
          Mode(0) + Pushed + Plain.MessageFrame(20, {QVariant(1.5)}) + Plain.ResultFrame(2001, 162));
    Write("fuzz_query_frames", "enciphered_answer",
          Mode(1) + Plain.ResultFrame(16, 162) +
              Plain.MessageFrame(16, {QVariant(QStringLiteral("group")), QVariant(qint64(42))}));
    Write("fuzz_query_frames", "ping", Mode(2) + Plain.ResultFrame(2025, 162));
    Write("fuzz_query_frames", "initial_data",
          Mode(3) + Pushed + Plain.ResultFrame(2095, 162) + Plain.MessageFrame(147, {}));

    // A burst on the receive socket: every frame kind in a row.
    const TKELMQuote Quote(QStringLiteral("EURUSD"), 1.08512, 1.08527, 45000.5, 5, false);
    Write("fuzz_listen_frames", "burst",
          TPeerSession::QuoteFrame(Quote) + Pushed + TPeerSession::PingAnswerFrame() +
              TPeerSession::JournalFrame("server.log", "line one\nline two\n") +
              Plain.MessageFrame(16, {QVariant(qint32(5))}));

    // Proxy replies, first byte: 0 SOCKS4, 1 SOCKS4A, 2 SOCKS5, 3 HTTP CONNECT; +4 with a user name.
    Write("fuzz_proxy_reply", "socks4", Mode(0) + QByteArray::fromHex("005a000000000000"));
    // The last six bytes are the port and the address: 1325 hex is 4901, and 7f000001 is
    // 127.0.0.1.
    Write("fuzz_proxy_reply", "socks4a", Mode(1) + QByteArray::fromHex("005a13257f000001"));
    // Two replies back to back: 05 00 answers the choice of method, and the rest answers the
    // connect request with an IPv4 address and port 4901.
    Write("fuzz_proxy_reply", "socks5_ipv4",
          Mode(2) + QByteArray::fromHex("0500"
                                        "050000017f0000011325"));
    // Address type 03 carries a length byte, so the 09 must stay equal to the nine letters of
    // "localhost"; the port follows the name.
    Write("fuzz_proxy_reply", "socks5_name",
          Mode(2) +
              QByteArray::fromHex("0500"
                                  "0500000309") +
              "localhost" + QByteArray::fromHex("1325"));
    // Mode 6 is SOCKS5 (2) plus a user name (4). The method reply 05 02 asks for the login, 01 00
    // accepts it, and the connect reply then carries the 16-byte IPv6 address ::1.
    Write("fuzz_proxy_reply", "socks5_auth",
          Mode(6) + QByteArray::fromHex("0502"
                                        "0100"
                                        "0500000400000000000000000000000000000001"
                                        "1325"));
    Write("fuzz_proxy_reply", "http",
          Mode(3) + "HTTP/1.1 200 Connection established\r\nProxy-Agent: test\r\n\r\n");
    Write("fuzz_proxy_reply", "http_refused", Mode(7) + "HTTP/1.0 407 Proxy Authentication Required\r\n\r\n");

    Write("fuzz_ip_answer", "object", R"({"ip":"203.0.113.7","country":"NL"})");
    // A number where the other answers hold a text, and a nested object beside it.
    Write("fuzz_ip_answer", "number", R"({"ip":12345,"nested":{"a":[1,2,3]}})");
    Write("fuzz_ip_answer", "array", R"(["203.0.113.7"])");

    // Key records as stored, plain and with a pass phrase (first byte: size * 2 + phrase).
    for (int Size = 0; Size < 5; Size += 2) {
        // Size takes the values 0, 2 and 4, so the remainder leaves it unchanged. With the phrase
        // flag the first bytes are 0, 1, 4, 5, 8 and 9; size 2 with a phrase gives 2 * 2 + 1 = 5.
        TKelmRSAKey Rsa(TKelmAsymKeySize(Size % 5));
        Rsa.Modulus().CopyBuffer(Key.Modulus.constData(), int(Key.Modulus.size()));
        Rsa.Modulus().Trim();
        // The private exponent goes in here, while the key exchange seed above carries the peer's
        // exponent line.
        Rsa.Exponent().CopyBuffer(Key.Private.constData(), int(Key.Private.size()));
        Rsa.Exponent().Trim();
        for (const bool Phrase : {false, true}) {
            Rsa.SetPassphrase(Phrase ? QByteArray("pass phrase") : QByteArray());
            QBuffer Out;
            Out.open(QIODevice::WriteOnly);
            Rsa.StoreToStream(Out);
            Write("fuzz_key_records",
                  (QByteArray("size") + QByteArray::number(Size) + (Phrase ? "_phrase" : "")).constData(),
                  Mode(Size * 2 + Phrase) + Out.data());
        }
    }

    // Saved passwords and files as the console enciphers them (first byte: way + 4 for chaining).
    TKelmRijndael Saved;
    // Key size and phrase must stay those of Cipher() in fuzz/fuzz_saved_password.cpp, or that
    // target could not decipher these seeds.
    Saved.SetKeySize(ks256);
    Saved.GenerateKey("saved passwords");
    for (const TKelmCipherMode M : {cmECB, cmCBC}) {
        Saved.SetCipherMode(M);
        // The target tests bit 2 for the mode and bits 0-1 for the way: 1 + 4 = 5 is the UTF-16
        // string in the chaining mode.
        const int Chain = M == cmCBC ? 4 : 0;
        const char* Suffix = M == cmCBC ? "_cbc" : "";
        Write("fuzz_saved_password", (QByteArray("string") + Suffix).constData(),
              Mode(0 + Chain) + Saved.EncryptStringA("s3cret-Pa55"));
        const QString Wide = Saved.EncryptStringW(QStringLiteral("пароль"));
        // The raw UTF-16 units in the host's byte order, two bytes each, as the target casts them
        // back and halves the byte count.
        Write("fuzz_saved_password", (QByteArray("wide") + Suffix).constData(),
              Mode(1 + Chain) + QByteArray(reinterpret_cast<const char*>(Wide.utf16()), Wide.size() * 2));
        QByteArray Stream;
        Saved.EncryptStream(QByteArray("a longer text of several blocks, to decipher whole"), Stream);
        Write("fuzz_saved_password", (QByteArray("stream") + Suffix).constData(), Mode(2 + Chain) + Stream);
        // The same bytes serve as the file seed, because the target writes its input to a file
        // itself before it deciphers it.
        Write("fuzz_saved_password", (QByteArray("file") + Suffix).constData(), Mode(3 + Chain) + Stream);
    }

    // Profiles as the program reads them: the options-text golden file, and one written by the
    // profile code with a saved login and every section.
    QFile Golden(QStringLiteral(KELM_SOURCE_DIR "/fuzz/seeds/fuzz_options_text/golden.ini"));
    // Without the golden file this one seed is left out and the others are still written.
    if (Golden.open(QIODevice::ReadOnly))
        Write("fuzz_settings_file", "golden", Golden.readAll());
    {
        TKelmRijndael Cypher;
        // The same call as in fuzz/fuzz_settings_file.cpp, so both sides use one key for the saved
        // password.
        InitPasswordCipherKey(Cypher, nullptr);
        TConnections Connections(&Cypher);
        Connections.CurrentConnectingSettings = Connections.GetConnectingSettings("10.0.0.1:8901", "5", true, "pw");
        Connections.AfterReceivingServerName(QStringLiteral("Main"));
        TProfileFilters Filters;
        TUserProfileState State;
        State.Connections = &Connections;
        State.UseAutoTrading = true;
        State.AutoTradingAccounts = {{7, QStringLiteral("/tmp/positions.csv"), 2}};
        // The lambda holds Filters by reference; Filters lives to the end of this block, past the
        // SaveProfile call.
        State.SaveFilters = [&](TOptionsSection& Root) { SaveFilters(Root, Filters); };
        QTemporaryDir Dir;
        const QString Name = Dir.filePath(QStringLiteral("profile.ini"));
        TOptionsSection Profile;
        // Goes into the tree before SaveProfile, which writes the tree to the file.
        SaveLastParamsNewOrder(Profile, QStringLiteral("1.5"), QStringLiteral("EURUSD"), false);
        SaveProfile(Profile, Name, State);
        // Hides the cipher of the same name inside this block only.
        QFile Saved(Name);
        if (Saved.open(QIODevice::ReadOnly))
            Write("fuzz_settings_file", "profile", Saved.readAll());
    }

    // Texts: first byte picks the parser.
    const struct {
        // The target takes this byte modulo 7, so 0 to 6 reach their parsers directly.
        int Parser;
        const char* Name;
        QByteArray Text;
    } Texts[] = {{0, "date_us", "12/31/2024"},
                 {0, "date_de", "31.12.24"},
                 {1, "integer", "-2147483648"},
                 {2, "ip", "192.168.0.1"},
                 {2, "host", "trade.example.com"},
                 {3, "port", "4901"},
                 {4, "ip_pair", "10.0.0.210.0.0.3"},
                 {5, "cp1251", "\xcf\xf0\xe8\xe2\xe5\xf2"},
                 {6, "cp1252",
                  "Gr\xfc\xdf"
                  "e \x80"}};
    for (const auto& T : Texts)
        Write("fuzz_text_parsers", T.Name, Mode(T.Parser) + T.Text);
    return 0;
}
