/*
 * Checks how saved passwords are enciphered: a pass phrase comes from the identity of a disk, or
 * from a fixed fallback when none can be read, and InitPasswordCipherKey turns it into the
 * cipher's key. Fake disks stand in for hardware, so the key tests give the same result on any
 * machine. The key has to stay the same from one start to the next, or passwords saved earlier
 * become unreadable. The remaining tests cover damaged, overlong and non-ANSI passwords, and a
 * stored text that must keep its meaning.
 */
#include "connections/PasswordKey.h"

#include "NetworkLayer/cipher/CipherClasses.h"
#include "platform/CodePage.h"
#include "platform/DiskIdentity.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Fills the three fields at their fixed widths of 20, 8 and 40, or fails without touching them.
class TFakeDisk : public IDiskIdentitySource {
public:
    explicit TFakeDisk(bool Readable) : FReadable(Readable) {}
    bool ReadDiskIdentify(TDiskIdentity& Identity) override {
        if (!FReadable)
            return false;
        Identity.Serial = PadIdentityField("WD-1234", 20);
        Identity.Firmware = PadIdentityField("01.01A01", 8);
        Identity.Model = PadIdentityField("FAKE DISK 512GB", 40);
        return true;
    }

private:
    bool FReadable;
};

TEST(PasswordKey, PassPhraseFromTheDiskOrTheFallback) {
    TFakeDisk Disk(true), Broken(false);
    const QByteArray Phrase = PasswordPassPhrase(&Disk);
    // 20 + 8 + 40 = 68. The padding stays in the phrase: WD-1234 is followed by 13 spaces, while
    // the firmware fills its 8 places and the model follows directly.
    EXPECT_EQ(Phrase.size(), 68);
    EXPECT_TRUE(Phrase.startsWith("WD-1234             01.01A01FAKE DISK"));
    EXPECT_EQ(PasswordPassPhrase(&Broken), FallbackPasswordPassPhrase);
    EXPECT_EQ(PasswordPassPhrase(nullptr), FallbackPasswordPassPhrase);
    EXPECT_EQ(FallbackPasswordPassPhrase.size(), 9);
}

// Reads the disk only when its folder exists, as the identity of the disk under a path does.
class TFolderDisk : public IDiskIdentitySource {
public:
    explicit TFolderDisk(QString Folder) : FFolder(std::move(Folder)) {}
    bool ReadDiskIdentify(TDiskIdentity& Identity) override {
        // Looked up at each read, not at construction, so the folder must exist by the time the
        // key is set up.
        if (!QFileInfo(FFolder).isDir())
            return false;
        Identity.Serial = PadIdentityField("HOME-DISK", 20);
        Identity.Firmware = PadIdentityField("1", 8);
        Identity.Model = PadIdentityField("DISK", 40);
        return true;
    }

private:
    QString FFolder;
};

TEST(PasswordKey, TheKeyIsTheSameOnTheFirstStartAndEveryLaterOne) {
    QTemporaryDir Home;
    ASSERT_TRUE(Home.isValid());
    const QString Profile = Home.path() + QStringLiteral("/KELM Manager/Config/profile.ini");
    // First start: no profile folder yet; the key comes from the home folder's disk.
    EXPECT_EQ(PasswordKeyFolder(Profile), QDir::cleanPath(Home.path()));
    // Must happen before the profile folder is created below, as the answer depends on which
    // folders exist at the moment of the call.
    TFolderDisk FirstDisk(PasswordKeyFolder(Profile));
    TKelmRijndael First;
    InitPasswordCipherKey(First, &FirstDisk);
    const QString Saved = EncipherSavedPassword(First, QStringLiteral("Secret-1"));
    // The profile is saved; the next start finds its folder on the same disk.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(Profile).absolutePath()));
    // The folder now differs from the one used at the first start, yet the key must not.
    EXPECT_EQ(PasswordKeyFolder(Profile), QDir::cleanPath(QFileInfo(Profile).absolutePath()));
    // Both folders report the same identity, as two folders on one disk would; a start that missed
    // its folder would fall back and get another key.
    TFolderDisk NextDisk(PasswordKeyFolder(Profile));
    TKelmRijndael Next;
    InitPasswordCipherKey(Next, &NextDisk);
    EXPECT_EQ(First.GetKey(), Next.GetKey());
    bool Ok = false;
    EXPECT_EQ(DecipherSavedPassword(Next, Saved, &Ok), QStringLiteral("Secret-1"));
    EXPECT_TRUE(Ok);
    TKelmRijndael Fallback;
    InitPasswordCipherKey(Fallback, nullptr);
    EXPECT_NE(First.GetKey(), Fallback.GetKey()); // the disk's key, not the fallback
}

TEST(PasswordKey, SavedPasswordsDecipherOnlyUnderTheirKey) {
    TFakeDisk Disk(true), Broken(false);
    TKelmRijndael ByDisk, ByFallback;
    InitPasswordCipherKey(ByDisk, &Disk);
    InitPasswordCipherKey(ByFallback, &Broken);
    // The key has 32 bytes although the two phrases are 68 and 9 bytes long.
    EXPECT_EQ(ByDisk.KeySizeBytes(), 32);
    EXPECT_NE(ByDisk.GetKey(), ByFallback.GetKey());

    const QString Stored = EncipherSavedPassword(ByFallback, QStringLiteral("Secret-1"));
    // With this flag one bad character empties the whole result, so a result that is not empty
    // proves the stored text is valid base64.
    EXPECT_EQ(QByteArray::fromBase64(Stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors).isEmpty(),
              false);
    bool Ok = false;
    EXPECT_EQ(DecipherSavedPassword(ByFallback, Stored, &Ok), "Secret-1");
    EXPECT_TRUE(Ok);
    const QString Other = DecipherSavedPassword(ByDisk, Stored, &Ok);
    EXPECT_NE(Other, "Secret-1"); // the other key gives nothing or garbage, never a crash

    // "AAAA" is valid base64 but holds just three bytes, so correct encoding alone is not enough.
    // Each bad text must give an empty password and a cleared flag.
    for (const char* Bad : {"", "not base64!", "AAAA", "\xd0\x96\xd0\x96\xd0\x96\xd0\x96"}) {
        EXPECT_TRUE(DecipherSavedPassword(ByFallback, QString::fromUtf8(Bad), &Ok).isEmpty()) << Bad;
        EXPECT_FALSE(Ok) << Bad;
    }
}

// A saved password longer than the login dialog takes is not sent at auto-login: it counts as not
// saved, however it got into the profile.
TEST(PasswordKey, ASavedPasswordIsBoundedByWhatTheDialogTakes) {
    TKelmRijndael Cypher;
    InitPasswordCipherKey(Cypher, nullptr);
    const struct {
        int Length;
        bool Kept;
    } Cases[] = {{1, true}, {MaxPasswordLength, true}, {MaxPasswordLength + 1, false}, {800 * 1024, false}};
    for (const auto& C : Cases) {
        const QString Password(C.Length, QLatin1Char('p'));
        // Starts at the opposite of the expected value, so a call that never sets the flag fails
        // the check.
        bool Ok = !C.Kept;
        // Enciphering takes any of these lengths; the bound applies on reading, where one
        // character over MaxPasswordLength gives an empty password instead of a shortened one.
        EXPECT_EQ(DecipherSavedPassword(Cypher, EncipherSavedPassword(Cypher, Password), &Ok),
                  C.Kept ? Password : QString())
            << C.Length;
        EXPECT_EQ(Ok, C.Kept) << C.Length;
    }
}

TEST(PasswordKey, KnownVectorUnderTheFallbackKey) {
    TKelmRijndael Cypher;
    InitPasswordCipherKey(Cypher, nullptr);
    // Written by an earlier build: saved profiles must keep deciphering.
    const QString Stored = QStringLiteral("KKp2QAHRexiqzjIsLGsdlQ==");
    EXPECT_EQ(DecipherSavedPassword(Cypher, Stored), "Manager#2024");
    // Enciphering gives the same text each time, so this direction can be compared exactly too.
    EXPECT_EQ(EncipherSavedPassword(Cypher, QStringLiteral("Manager#2024")), Stored);
}

TEST(PasswordKey, PasswordsGoThroughTheAnsiCodePage) {
    TKelmRijndael Cypher;
    InitPasswordCipherKey(Cypher, nullptr);
    // The last character may have no place in the ANSI code page. The expected text goes through
    // the same conversion, so the check holds whichever page is in use.
    const QString Typed = QStringLiteral("pass\u4E2D");
    EXPECT_EQ(DecipherSavedPassword(Cypher, EncipherSavedPassword(Cypher, Typed)),
              AnsiToUnicode(UnicodeToAnsi(Typed)));
}

TEST(DiskIdentity, ReadsOrFailsWithoutThrowing) {
    TSysfsDiskIdentitySource Home(QDir::homePath());
    TDiskIdentity Identity;
    // Not every machine lets the disk be identified, so failure is accepted here and the widths
    // are checked after a successful read.
    if (Home.ReadDiskIdentify(Identity)) {
        EXPECT_EQ(Identity.Serial.size(), 20);
        EXPECT_EQ(Identity.Firmware.size(), 8);
        EXPECT_EQ(Identity.Model.size(), 40);
    }
    TSysfsDiskIdentitySource Missing(QStringLiteral("/no/such/path"));
    EXPECT_FALSE(Missing.ReadDiskIdentify(Identity));
}

} // namespace
