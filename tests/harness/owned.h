// A handle that lets go of what it holds by itself: it can be moved, not
// copied, so that each descriptor the harness opens is closed, and each game
// it starts is ended, exactly once.
#pragma once

#include <sys/types.h>

#include <utility>

namespace play {

template <typename Handle, void (*let_go)(Handle)>
class Owned {
  public:
    Owned() = default;
    explicit Owned(Handle handle) : handle_(handle) {}
    Owned(Owned&& other) noexcept : handle_(std::exchange(other.handle_, none)) {}
    Owned& operator=(Owned&& other) noexcept
    {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, none);
        }
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned()
    {
        reset();
    }

    Handle get() const
    {
        return handle_;
    }
    bool is_open() const
    {
        return handle_ != none;
    }
    // Lets go of it now.
    void reset()
    {
        if (handle_ != none) {
            let_go(std::exchange(handle_, none));
        }
    }
    // Keeps it no longer, without letting go: someone else has.
    void release()
    {
        handle_ = none;
    }

  private:
    static constexpr Handle none = -1;
    Handle handle_ = none;
};

// Closes a descriptor.
void close_descriptor(int fd);
// Kills a game that still runs, and reaps it.
void end_process(pid_t pid);

using Descriptor = Owned<int, close_descriptor>;
using Process = Owned<pid_t, end_process>;

}  // namespace play
