#include "NetworkLayer/Unit_Crypt.h"
#include "NetworkLayer/cipher/CipherClasses.h"
#include "NetworkLayer/unit_Messaging.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// A connection's cipher serves its listen thread and its request thread at once, and both ask the
// enciphered-code set; neither may keep state between calls.
TEST(CipherThreads, OneComponentServesSeveralThreads) {
    TKelmRijndael Cipher;
    Cipher.SetKeySize(ks128);
    Cipher.SetKey(QByteArray(16, 5));
    std::atomic<int> Failures{0};
    std::vector<std::thread> Threads;
    for (int T = 0; T < 4; ++T)
        Threads.emplace_back([&, T] {
            for (int I = 0; I < 200; ++I) {
                TBaseMessage M(34, {QVariant(T), QVariant(I), QVariant(QStringLiteral("thread"))});
                int64_t Length = 0;
                QByteArray Body = M.GenerateMessage(Length, IsEncryptedMessageCode(34) ? &Cipher : nullptr);
                DecompressStream(Body);
                TBaseMessage Back(34, Body, &Cipher);
                if (Back.IsWrong() || Back.ListParameters.size() != 3 ||
                    Back.ListParameters[0].Value.toInt() != T || Back.ListParameters[1].Value.toInt() != I)
                    ++Failures;
            }
        });
    for (auto& T : Threads)
        T.join();
    EXPECT_EQ(Failures.load(), 0);
}
