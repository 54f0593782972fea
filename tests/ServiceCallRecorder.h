#pragma once
// Lets a test check which neighbouring-service stand-ins were called, and in which order.

#include <string>
#include <vector>

// Records the service calls reported while it lives, or until Stop; one recorder at a time.
class ServiceCallRecorder
{
public:
    ServiceCallRecorder();
    ~ServiceCallRecorder();
    ServiceCallRecorder(const ServiceCallRecorder&) = delete;
    ServiceCallRecorder& operator=(const ServiceCallRecorder&) = delete;

    // Stops recording and answers the calls in the order they were reported.
    std::vector<std::string> Stop();
};
