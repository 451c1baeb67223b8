#pragma once

#include <functional>

// Owns one open descriptor of a link (a socket) and closes it with the link's own close
// function when the owner goes out of scope: on every path out, an exception included,
// unless it has been handed on with release().
class DescriptorOwner
{
public:
    using Close = std::function<void(int)>;

    // none is the value that stands for no descriptor, which is never closed.
    DescriptorOwner(int descriptor, int none, Close close)
        : descriptor_(descriptor)
        , none_(none)
        , close_(std::move(close))
    {
    }
    ~DescriptorOwner()
    {
        if (descriptor_ == none_)
            return;
        try {
            close_(descriptor_);
        } catch (...) {
            // The close functions release the descriptor before anything that can throw.
        }
    }
    DescriptorOwner(const DescriptorOwner&) = delete;
    DescriptorOwner& operator=(const DescriptorOwner&) = delete;

    int get() const { return descriptor_; }

    // Hands the descriptor to the caller, who closes it from now on.
    int release()
    {
        const int descriptor = descriptor_;
        descriptor_ = none_;
        return descriptor;
    }

private:
    int descriptor_;
    int none_;
    Close close_;
};
