// A shared block that carries one request from one program to another: made zeroed by whoever
// comes first, read and cleared by its reader.
#pragma once
#include "libs/GCL/GSharedMemory.h"

#include <cstring>

class GSharedRequest : public GSharedMemory {
public:
    // Opens the block or creates it, zeroed (throws GExSharedMemory when it cannot be had).
    GSharedRequest(const GString& name, std::uint32_t size) : GSharedMemory(name, size)
    {
        if (created)
            (void)clear();
    }

    // Whether this object made the block: nobody had put a request there then.
    bool wasCreated() const { return created; }

    // Under the lock: every data byte zero. False when the lock was not had.
    bool clear()
    {
        void* data = lock();
        if (!data)
            return false;
        std::memset(data, 0, dataSize);
        unlock();
        return true;
    }
};
