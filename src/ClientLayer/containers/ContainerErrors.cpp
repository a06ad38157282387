/*
 * Throws the containers' exceptions; an assertion's text is the message followed by directory and
 * line.
 */
#include "ClientLayer/containers/ContainerErrors.h"

void ContainerRaise(const char* Message) {
    throw EContainerError(Message);
}

void ContainerAssertFailed(const char* Message, int Line) {
    throw EContainerAssertion(std::string(Message) + " (ClientLayer/containers, " + std::to_string(Line) +
                              ")");
}
