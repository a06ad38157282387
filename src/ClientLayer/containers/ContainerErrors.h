#pragma once

#include <stdexcept>
#include <string>

// Unsupported operations ("Invalid operation", "General error").
class EContainerError : public std::runtime_error {
public:
    explicit EContainerError(const std::string& Message) : std::runtime_error(Message) {}
};

// Bad arguments: the message, the source name and the line.
class EContainerAssertion : public EContainerError {
public:
    using EContainerError::EContainerError;
};

// A stream that gives or takes fewer bytes than asked.
class EReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class EWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that cannot be created or opened. In a namespace of their own: the options tree of this
// library has file errors of the same names.
namespace Containers {
class EFileStreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class EFCreateError : public EFileStreamError {
public:
    using EFileStreamError::EFileStreamError;
};
class EFOpenError : public EFileStreamError {
public:
    using EFileStreamError::EFileStreamError;
};
} // namespace Containers

// A text that is not a number of the asked kind.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A Variant that cannot be converted to the asked type.
class EVariantTypeCastError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A Variant whose value lies outside the asked type.
class EVariantOverflowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void ContainerRaise(const char* Message);
[[noreturn]] void ContainerAssertFailed(const char* Message, int Line);

#define KELM_CASSERT(Cond, Message)                                                                \
    do {                                                                                           \
        if (!(Cond))                                                                               \
            ContainerAssertFailed(Message, __LINE__);                                              \
    } while (false)

inline constexpr const char* cInvalidOperation = "Invalid operation";
inline constexpr const char* cInvalidHandle = "Invalid handle";
inline constexpr const char* cInvalidIndex = "Invalid index";
inline constexpr const char* cAssertionFailure = "Assertion failure";
inline constexpr const char* cGeneralError = "General error";
inline constexpr const char* cInvalidCount = "Invalid count";
inline constexpr const char* cInvalidCapacity = "Invalid capacity";
