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
