// The transfers' view of the connected board's identity: its model letter and target text.
//
// The identity is owned by the board configuration (it is set when the board prints its identity
// line); the firmware download reads it to refuse an image for another board, and banner recognition
// sets it when a boot loader announces itself. BoardIdentityAccess is that narrow window; the
// feature install connects it to the configuration's identity, and LocalBoardIdentity keeps its own
// copy (tests, and programs without the configuration). Every method may be called from any thread.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

class BoardIdentityAccess {
public:
    virtual ~BoardIdentityAccess() = default;
    virtual char modelLetter() const = 0;  // 0 when not known yet
    virtual std::string targetText() const = 0;
    // A boot-loader banner named the model; target is "<product> <model> download".
    virtual void setFromBanner(char model, const std::string& target) = 0;
};

class LocalBoardIdentity : public BoardIdentityAccess {
public:
    char modelLetter() const override { return model_.load(); }
    std::string targetText() const override {
        std::lock_guard lock(mutex_);
        return target_;
    }
    void setFromBanner(char model, const std::string& target) override { set(model, target); }
    void set(char model, const std::string& target) {
        std::lock_guard lock(mutex_);
        model_.store(model);
        target_ = target;
    }

private:
    std::atomic<char> model_{0};
    mutable std::mutex mutex_;
    std::string target_;
};
