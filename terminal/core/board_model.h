// The connected board's model as the program knows it: the model letter ('E', 'F', 'S' or '2')
// and the target text ("VornLog S v1404") the status line shows. One feature owns it (the
// configuration table); the others read it through this interface, given at construction.
#pragma once

#include <string>

class BoardModel {
public:
    virtual ~BoardModel() = default;
    virtual char modelLetter() const = 0;
    virtual std::string targetText() const = 0;
    // The saved `target` setting at start-up (an invalid text changes nothing).
    virtual void offerTarget(const std::string& target) = 0;
    // A boot-loader banner named the model (any thread).
    virtual void identityFromBanner(char modelLetter, const std::string& target) = 0;
};

// A board model that only keeps what it is told (tests, and programs without a configuration).
class FixedBoardModel : public BoardModel {
public:
    explicit FixedBoardModel(char letter = 'S', std::string target = {})
        : letter_(letter), target_(std::move(target)) {}
    char modelLetter() const override { return letter_; }
    std::string targetText() const override { return target_; }
    void offerTarget(const std::string&) override {}
    void identityFromBanner(char letter, const std::string& target) override {
        letter_ = letter;
        target_ = target;
    }

private:
    char letter_;
    std::string target_;
};
