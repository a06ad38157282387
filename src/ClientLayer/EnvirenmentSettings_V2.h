#pragma once

#include "ClientLayer/SettingsCipher.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <stdexcept>
#include <vector>

// The options tree behind every persisted setting: sections holding sections and options, saved as
// nested object text ("profile.ini"). Main thread only; the tree has no lock.

class EEnvirenmentSettingsException : public std::runtime_error {
public:
    explicit EEnvirenmentSettingsException(const QString& Message)
        : std::runtime_error(Message.toStdString()), FMessage(Message) {}
    const QString& Message() const { return FMessage; }

private:
    QString FMessage;
};

// A file that cannot be created for writing / opened for reading.
class EFCreateError : public EEnvirenmentSettingsException {
public:
    using EEnvirenmentSettingsException::EEnvirenmentSettingsException;
};
class EFOpenError : public EEnvirenmentSettingsException {
public:
    using EEnvirenmentSettingsException::EEnvirenmentSettingsException;
};

class TOption;
class TOptionsSection;

// The key of the enciphered save and load.
using TFourDigitKey = TSettingsCipherKey;

// A node: owns its children in insertion order; its name is unique among its owner's children.
// Deleting a node removes it from its owner.
class TSimpleOption {
public:
    explicit TSimpleOption(TSimpleOption* AOwner = nullptr);
    virtual ~TSimpleOption();
    TSimpleOption(const TSimpleOption&) = delete;
    TSimpleOption& operator=(const TSimpleOption&) = delete;

    const QString& Name() const { return FName; }
    // Throws when the name is not an identifier or another child of the owner has it.
    void SetName(const QString& AName);
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& ACaption) { FCaption = ACaption; }
    virtual bool IsSection() const { return false; }
    virtual const char* ClassName() const { return "TSimpleOption"; }

    TSimpleOption* Owner() const { return FOwner; }
    int ChildCount() const { return int(FChildren.size()); }
    TSimpleOption* Child(int Index) const { return FChildren[std::size_t(Index)]; }

    // The first child that is a T (or derived from it); nullptr when none.
    template <class T> T* GetFirstChildOption() const {
        for (TSimpleOption* C : FChildren)
            if (auto* R = dynamic_cast<T*>(C))
                return R;
        return nullptr;
    }
    // The next node after this one among its owner's children that is of this node's class.
    TSimpleOption* GetNextSiblingOption() const;

    // "C" and the 32 upper-case hexadecimal digits of a new GUID.
    static QString GenerateName();

protected:
    // True when Candidate is an instance of this node's class or of a class derived from it.
    virtual bool IsOfMyClass(const TSimpleOption* Candidate) const { return Candidate != nullptr; }
    // Takes ownership; detaches Node from a previous owner. Throws on a duplicate name or a cycle.
    void InsertChild(TSimpleOption* Node);

private:
    friend class TOptionsTextReader;
    void RemoveChild(TSimpleOption* Node);

    QString FName;
    QString FCaption;
    TSimpleOption* FOwner = nullptr;
    std::vector<TSimpleOption*> FChildren;
    QHash<QString, TSimpleOption*> FChildByName; // case-folded names of the children
};

class TOption : public TSimpleOption {
public:
    explicit TOption(TSimpleOption* AOwner = nullptr) : TSimpleOption(AOwner) {}
    const char* ClassName() const override { return "TOption"; }

    // Text, integers and Booleans; Null() for a null value; an invalid QVariant is "empty".
    const QVariant& Value() const { return FValue; }
    void SetValue(const QVariant& AValue) { FValue = AValue; }
    static QVariant Null() { return QVariant::fromValue(nullptr); }
    static bool IsNull(const QVariant& V) { return V.metaType().id() == QMetaType::Nullptr; }

    TOption* GetNextSiblingOption() const {
        return static_cast<TOption*>(TSimpleOption::GetNextSiblingOption());
    }

protected:
    bool IsOfMyClass(const TSimpleOption* Candidate) const override {
        return dynamic_cast<const TOption*>(Candidate) != nullptr;
    }

private:
    QVariant FValue;
};

class TOptionsSection : public TSimpleOption {
public:
    explicit TOptionsSection(TSimpleOption* AOwner = nullptr) : TSimpleOption(AOwner) {}
    bool IsSection() const override { return true; }
    const char* ClassName() const override { return "TOptionsSection"; }

    TOption* AddOption(const QString& ACaption, const QVariant& AValue);
    TOptionsSection* AddOptionsSection(const QString& ACaption);
    // Appends an existing node (taking it from its previous owner); nullptr gives nullptr.
    TSimpleOption* Add(TSimpleOption* SimpleOption);

    TOption* FindOption(const QString& ACaption) const;
    TOptionsSection* FindOptionsSection(const QString& ACaption) const;
    // Value becomes the integer -1, then the option's value when the first child with the caption is
    // an option.
    bool TryToGetOption(const QString& ACaption, QVariant& Value) const;
    // The last option child whose value equals Value.
    TOption* FindOptionByValue(const QVariant& Value) const;
    // A new root with the same caption and copies of every child; every copy gets a new name.
    TOptionsSection* Clone() const;
    // The child at Iterator (Iterator then moves past it) when it is a section captioned
    // SectionName; nullptr otherwise.
    static TOptionsSection* GetNextOptionWithSectionName(const TOptionsSection* Root, int& Iterator,
                                                         const QString& SectionName);

    TOptionsSection* GetNextSiblingOption() const {
        return static_cast<TOptionsSection*>(TSimpleOption::GetNextSiblingOption());
    }

    // Writes this section and its subtree as text: a temporary file renamed over FileName. After a
    // load of the same file that failed part-way, the original is first copied to a backup
    // ("<file>.bak", or "<file>.<n>.bak" when that exists). A text above MaxOptionsFileSize is not
    // written. Throws EFCreateError on failure. Only the text form exists: Binary must be false.
    void SaveToFile(const QString& FileName, bool Binary = false);
    // Reads the file into this section (after the children it has). A missing file shows the
    // "file not found" notice and changes nothing. From a malformed file it keeps every part it can
    // read and returns false. Throws EFOpenError when the file cannot be opened.
    bool LoadFromFile(const QString& FileName, bool Binary = false);
    // The same text form passed through the settings-file cipher on its way to or from the file.
    void DecryptSaveToFile(const QString& FileName, const TFourDigitKey& Key);
    bool DecryptLoadFromFile(const QString& FileName, const TFourDigitKey& Key);
    // The reason of the last failed load; empty after a good one.
    const QString& LastLoadError() const { return FLastLoadError; }
    // After a load that failed or skipped parts: copies the file to its backup now (see SaveToFile)
    // and returns the backup's name; empty when there is nothing to keep. Throws EFCreateError.
    QString KeepFaultyFile();
    // Files saved from here on are readable by their owner only (the profile holds passwords).
    void SetOwnerOnly(bool Value) { FOwnerOnly = Value; }

protected:
    bool IsOfMyClass(const TSimpleOption* Candidate) const override {
        return dynamic_cast<const TOptionsSection*>(Candidate) != nullptr;
    }

private:
    TSimpleOption* FirstWithCaption(const QString& ACaption) const;

    QString FLastLoadError;
    QString FFaultyLoadFile; // absolute path of a file whose load failed part-way, until backed up
    bool FOwnerOnly = false;

    void WriteFile(const QString& FileName, const QByteArray& Bytes);
    bool ReadText(const QString& FileName, const QByteArray& Text);
};

// Writing settings into a tree read from a file. Such a tree may hold, under a caption the console
// writes, a node of the other kind (an option where a section belongs, or the reverse: a damaged or
// hand-edited profile); a write drops what stands in its place rather than refuse, so that the
// rest of the settings are still saved.
// Removes every child captioned Caption and appends a new empty section.
TOptionsSection* ReplaceSection(TOptionsSection& Parent, const QString& Caption);
// The child section captioned Caption; a new one appended in place of what else stands there.
TOptionsSection* FindOrAddOptionsSection(TOptionsSection& Parent, const QString& Caption);
// Sets the value of the option captioned Caption; one appended in place of what else stands there.
void SetOrAddOption(TOptionsSection& Parent, const QString& Caption, const QVariant& Value);
// Removes every child captioned Caption and appends the option.
TOption* ReplaceOption(TOptionsSection& Parent, const QString& Caption, const QVariant& Value);

// Text form of a tree: CR LF lines, two-blank indentation, strings in quoted runs and #codes.
QByteArray OptionsToText(const TSimpleOption& Root);
// Reads Text into Into (root name and caption replace Into's, nodes are appended to its children).
// A part it cannot read is skipped (an object with what it holds, an option whose value is damaged)
// and reading goes on at the next object; false when anything was skipped, with the first reason
// in Error.
bool OptionsFromText(QByteArrayView Text, TOptionsSection& Into, QString* Error = nullptr);

// The message window, as the options tree needs it: a notice without buttons that closes itself
// after HideDelay ms. Set by the main window; without one the notice goes to the log.
using TOptionsNoticeHandler = std::function<void(const QString& MessageText, int HideDelay)>;
void SetOptionsNoticeHandler(TOptionsNoticeHandler Handler);

// Largest options file read or written, in bytes.
constexpr qint64 MaxOptionsFileSize = 64 * 1024 * 1024;

// Test seam: runs after an options file's temporary copy is written and before it is renamed over
// the file; a hook that throws stands for the program stopped at that point.
void SetOptionsBeforeCommitHook(std::function<void(const QString& FileName)> Hook);
