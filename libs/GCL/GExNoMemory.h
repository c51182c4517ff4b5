// The out-of-memory exception of the foundation library.
#pragma once
#include <exception>

// Thrown when a buffer cannot be obtained (string growth, pixel maps). Carries no data.
class GExNoMemory : public std::exception {
public:
    const char* what() const noexcept override { return "GExNoMemory"; }
};
